#include "model/drop_intake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "model/initial_texts.h"
#include "model/main_window_model.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::TempFolder;
using testing::writeNativeFile;

// Never touches the model, so a placeholder that disappears during a drop was cleared by the code
// under test and not by this fake. moves counts the calls, including one made while the box
// already has the focus.
class FakeFocus : public ItemBoxFocus {
public:
    bool itemBoxHasFocus() const override { return has; }
    void focusItemBox() override {
        has = true;
        ++moves;
    }
    bool has = false;
    int moves = 0;
};

class DropIntakeTest : public ::testing::Test {
protected:
    // A file in the temporary folder; returns its path as the drop text names it.
    Text file(const std::string& name, const std::string& content) {
        writeNativeFile(folder.native(name), content);
        return textOfUtf8(folder.native(name));
    }
    void drop(const Text& dropText) { takeDroppedFiles(model, focus, dropText); }
    Text box() const { return model.text(Control::itemUrlBox); }

    TempFolder folder;
    MainWindowModel model;
    FakeFocus focus;
};

// The .lansong-job file inside makes a folder a job, and only when that folder is dropped alone.
// The path comes back just as it was given, a trailing backslash included; an empty Text means
// there is no job to continue.
TEST_F(DropIntakeTest, OneFolderHoldingAJobRecordIsAJobToContinue) {
    ASSERT_TRUE(testing::makeNativeFolder(folder.native("job")));
    ASSERT_TRUE(testing::makeNativeFolder(folder.native("plain")));
    writeNativeFile(folder.native("job/.lansong-job"), "record");
    const Text job = textOfNativePath(folder.native("job"));

    EXPECT_EQ(droppedJobFolder({job}), job);
    EXPECT_EQ(droppedJobFolder({job + "\\"}), job + "\\");
    EXPECT_EQ(droppedJobFolder({textOfNativePath(folder.native("plain"))}), Text());
    EXPECT_EQ(droppedJobFolder({job, textOfNativePath(folder.native("plain"))}), Text());
    EXPECT_EQ(droppedJobFolder({file("list.txt", "a.jpg")}), Text());
}

TEST(DropTextOf, OnePathStandsAloneSeveralEachEndInALineBreak) {
    EXPECT_EQ(dropTextOf({"/a/1.txt"}), "/a/1.txt");
    EXPECT_EQ(dropTextOf({"/a/1.csv", "/a/2.csv"}), "/a/1.csv\r\n/a/2.csv\r\n");
}

TEST_F(DropIntakeTest, ATextFileReplacesTheBoxUpToItsFirstZeroByte) {
    model.setText(Control::itemUrlBox, "old line");
    // The length is given because a std::string built from the bare literal would stop at the zero
    // byte. The two lines take 30 bytes, the zero one, "tail" four, and the literal's own
    // terminator makes 36.
    drop(file("list.txt", std::string("http://a.cn/1\r\nhttp://a.cn/2\r\n\0tail", 36)));
    EXPECT_EQ(box(), "http://a.cn/1\r\nhttp://a.cn/2\r\n");
    EXPECT_EQ(focus.moves, 1);
}

// LF, CR LF and CR alone each end a line, as the box's CR LF does.
TEST_F(DropIntakeTest, ATextFileReplacesThePlaceholderWithItsLinesEachEndedAsTheBoxEndsThem) {
    ASSERT_EQ(box(), placeholderText());
    drop(file("ends.txt", "a\nb\r\nc\rd\r\re"));
    EXPECT_EQ(box(), "a\r\nb\r\nc\r\nd\r\n\r\ne");
}

TEST_F(DropIntakeTest, ATextFileInUtf8BecomesGbkAndOneInGbkStaysAsItIs) {
    drop(file("utf8.txt", "宝贝\r\n"));
    EXPECT_EQ(box(), GBK_TEXT("宝贝\r\n"));
    const Text gbk = GBK_TEXT("宝贝");
    // The file holds the GBK bytes as they are, so a conversion that took them for UTF-8 would
    // change the box here.
    drop(file("gbk.txt", gbk));
    EXPECT_EQ(box(), gbk);
}

TEST_F(DropIntakeTest, AnUnreadableTextFileLeavesTheBoxAndSaysWhyInChinese) {
    model.setText(Control::itemUrlBox, "http://a.cn/1");
    const Text missing = textOfUtf8(folder.native("missing.txt"));
    drop(missing);
    EXPECT_EQ(box(), "http://a.cn/1");
    EXPECT_EQ(model.text(Control::statusLabel),
              GBK_TEXT("无法读取拖入的文件：") + displayPath(missing) + GBK_TEXT("（文件不存在）"));
    // Nothing was taken in, so the focus stays where it was.
    EXPECT_EQ(focus.moves, 0);

    // A folder that only looks like a list file is no file of lines either.
    std::filesystem::create_directory(folder.native("folder.txt"));
    drop(textOfUtf8(folder.native("folder.txt")));
    EXPECT_NE(utf8OfText(model.text(Control::statusLabel)).find("不是普通文件"), std::string::npos);
    EXPECT_EQ(box(), "http://a.cn/1");
}

TEST_F(DropIntakeTest, AnEmptyTextFileEmptiesTheBox) {
    model.setText(Control::itemUrlBox, "http://a.cn/1");
    drop(file("empty.txt", ""));
    EXPECT_EQ(box(), "");
    EXPECT_TRUE(focus.has);
}

TEST_F(DropIntakeTest, ADataPackageIsAddedAsOneMoreLine) {
    const Text first = file("one.csv", "x");
    const Text second = file("two.csv", "y");
    drop(first);
    EXPECT_EQ(box(), first);  // the placeholder was cleared by the focus first
    drop(second);
    EXPECT_EQ(box(), first + "\r\n" + second);
}

TEST_F(DropIntakeTest, ADataPackageGoesAfterTheUsersText) {
    model.setText(Control::itemUrlBox, "http://a.cn/1");
    // With the focus already in the box, the drop must not ask for it again, which is why moves
    // stays 0 below.
    focus.has = true;
    const Text path = file("p.csv", "x");
    drop(path);
    EXPECT_EQ(box(), "http://a.cn/1\r\n" + path);
    EXPECT_EQ(focus.moves, 0);
}

TEST_F(DropIntakeTest, SeveralFilesOtherKindsAndUpperCaseSuffixesChangeNothing) {
    const Text txt = file("a.txt", "line");
    const Text csv = file("b.csv", "x");
    // The drop text has to end in the exact suffix. Two files end in a line break, and so does the
    // single .csv once "\r\n" is added to it; the others end in an upper-case suffix, another kind
    // or a blank.
    const Text drops[] = {
        dropTextOf({txt, csv}), dropTextOf({csv}) + "\r\n", file("c.TXT", "line"),
        file("d.CSV", "x"),     file("e.jpg", "x"),         file("f.txt ", "line"),
    };
    for (const Text& dropText : drops) {
        drop(dropText);
        EXPECT_EQ(box(), placeholderText()) << utf8OfText(dropText);
    }
    EXPECT_EQ(focus.moves, 0);
}

}  // namespace
}  // namespace lansong

namespace lansong {
namespace {

// Links and text dragged from a browser: their lines go at the end of the box, one a line.
TEST(DroppedText, AddsItsLinesAtTheEndOfTheBoxOneALine) {
    const struct {
        const char* why;
        Text box;
        Text dropped;
        Text after;
    } cases[] = {
        {"over the placeholder", placeholderText(), "http://a.cn/item.htm?id=1",
         "http://a.cn/item.htm?id=1"},
        {"after a line", "http://a.cn/1.jpg", "http://a.cn/2.jpg",
         "http://a.cn/1.jpg\r\nhttp://a.cn/2.jpg"},
        {"after a line end", "http://a.cn/1.jpg\r\n", "http://a.cn/2.jpg",
         "http://a.cn/1.jpg\r\nhttp://a.cn/2.jpg"},
        {"any line end, blank lines and spaces", "",
         "  http://a.cn/1.jpg \n\nhttp://a.cn/2.jpg\r\rhttp://a.cn/3.jpg\r\n\t",
         "http://a.cn/1.jpg\r\nhttp://a.cn/2.jpg\r\nhttp://a.cn/3.jpg"},
        {"only blank lines", "http://a.cn/1.jpg", " \r\n\n", "http://a.cn/1.jpg"},
    };
    for (const auto& c : cases) {
        MainWindowModel model;
        FakeFocus focus;
        model.setText(Control::itemUrlBox, c.box);
        takeDroppedText(model, focus, c.dropped);
        EXPECT_EQ(model.text(Control::itemUrlBox), c.after) << c.why;
    }
}

}  // namespace
}  // namespace lansong
