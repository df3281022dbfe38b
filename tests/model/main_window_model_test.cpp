/*
 * Checks the window's state without a window: what the controls hold when the model is new, how
 * listeners are told of changes, and that texts survive byte for byte and under several writing
 * threads. Listeners run inside the setter that made the change, on the thread that called it, and
 * may call back into the model. Texts are kept in GBK, so the tests turn them into UTF-8 where
 * they compare them with literals of this source. The last test covers the snapshot helper on two
 * fresh models.
 */
#include "model/main_window_model.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/edge_encoding.h"
#include "model/settings.h"
#include "support/model_snapshot.h"

namespace lansong {
namespace {

// Expected texts stand here in UTF-8 and the model holds GBK; without the conversion no Chinese
// caption would compare equal.
std::string textOf(const MainWindowModel& model, Control control) {
    return utf8OfText(model.text(control));
}

TEST(MainWindowModelTest, OptionsOpenAllCheckedWithTheCombinedPackageSelected) {
    const MainWindowModel model;
    for (Control box :
         {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption,
          Control::sortedSaveOption, Control::packageExportOption, Control::stripLinksOption}) {
        // The control name is printed because the loop runs over several boxes and the line number
        // alone would not tell which one failed.
        EXPECT_TRUE(model.checked(box)) << controlName(box);
        EXPECT_TRUE(model.enabled(box)) << controlName(box);
    }
    EXPECT_TRUE(model.checked(Control::combinedPackageChoice));
    EXPECT_FALSE(model.checked(Control::separatePackageChoice));
    EXPECT_TRUE(model.enabled(Control::combinedPackageChoice));
    EXPECT_TRUE(model.enabled(Control::separatePackageChoice));
}

TEST(MainWindowModelTest, TextsAndStatesWhenTheWindowOpens) {
    const MainWindowModel model;
    const std::vector<std::pair<Control, std::string>> texts = {
        {Control::itemUrlBox, "复制淘宝、天猫、阿里的商品连接地址粘贴到此文本框里，每行一个。"},
        {Control::mainImagesOption, "下载主图"},
        {Control::detailImagesOption, "下载细节图"},
        {Control::otherImagesOption, "下载其他图"},
        {Control::sortedSaveOption, "智能分类保存"},
        {Control::packageExportOption, "导出CSV数据包"},
        {Control::separatePackageChoice, "独立包"},
        {Control::combinedPackageChoice, "复合包"},
        {Control::stripLinksOption, "自动删除超链接"},
        {Control::saveFolderBox, ""},
        {Control::browseButton, "浏览"},
        {Control::openFolderButton, "打开文件夹"},
        {Control::cssUrlBox, ""},
        {Control::downloadLogBox, ""},
        {Control::startButton, "立即下载"},
        {Control::counterLabel, settings::contactLine},
        {Control::statusLabel, "欢迎使用《岚松采集器》，快速打造您的网络商城！"},
    };
    for (const auto& [control, text] : texts) {
        EXPECT_EQ(textOf(model, control), text) << controlName(control);
    }
    // The tips as the window shows them: CR LF between paragraphs, full-width indents.
    const std::string tips = textOf(model, Control::tipsLabel);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the heading, a blank line and the indented first tip.
    EXPECT_EQ(tips.rfind("您知道吗？\r\n\r\n　　1、", 0), 0u) << tips;
    EXPECT_NE(tips.find("直接拖进来。\r\n\r\n　　4、"), std::string::npos) << tips;

    EXPECT_TRUE(model.enabled(Control::itemUrlBox));
    EXPECT_TRUE(model.enabled(Control::startButton));
    // The folder box opens disabled, unlike the item box and the start button above.
    EXPECT_FALSE(model.enabled(Control::saveFolderBox));
    EXPECT_EQ(model.number(Control::progressBar), 0);
}

TEST(MainWindowModelTest, ListenersHearEveryChangeWithItsControlAndProperty) {
    MainWindowModel model;
    std::vector<std::pair<Control, Property>> heard;
    const int id = model.subscribe([&](Control c, Property p) { heard.emplace_back(c, p); });

    model.setText(Control::statusLabel, "a");
    model.appendText(Control::downloadLogBox, "b");
    model.setChecked(Control::mainImagesOption, false);
    model.setEnabled(Control::startButton, false);
    model.setNumber(Control::progressBar, 50);
    // From here on the list must stay as it is; the text set next would show up as a sixth entry.
    model.unsubscribe(id);
    model.setText(Control::statusLabel, "not heard");

    const std::vector<std::pair<Control, Property>> expected = {
        {Control::statusLabel, Property::text},         {Control::downloadLogBox, Property::text},
        {Control::mainImagesOption, Property::checked}, {Control::startButton, Property::enabled},
        {Control::progressBar, Property::number},
    };
    EXPECT_EQ(heard, expected);
}

TEST(MainWindowModelTest, AListenerReadsTheNewValueAndMayUnsubscribeItself) {
    // Views read the model from inside their listener; that must neither deadlock nor see the
    // old value.
    MainWindowModel model;
    std::vector<int> seen;
    int id = 0;
    // id is captured by reference because subscribe returns it only after the lambda has been
    // made. By the time a change calls the listener, the variable holds the real id, so it can
    // take itself out.
    id = model.subscribe([&](Control control, Property) {
        // Needed for the nested change: setting siteLabel below tells the listeners again while
        // this one is still subscribed. Without the check it would enter itself again before
        // reaching unsubscribe.
        if (control != Control::progressBar) return;
        seen.push_back(model.number(control));
        model.setText(Control::siteLabel, "changed by a listener");
        model.unsubscribe(id);
    });
    int others = 0;
    model.subscribe([&](Control, Property) { ++others; });

    // On 100 the first listener reads the new value, sets the text and leaves, so it does not hear
    // the 0. The second listener stays and must miss nothing, even though the list of listeners
    // changed while they were being told.
    model.setNumber(Control::progressBar, 100);
    model.setNumber(Control::progressBar, 0);

    EXPECT_EQ(seen, std::vector<int>{100});
    EXPECT_EQ(others, 3);  // two numbers and the listener's own text
}

TEST(MainWindowModelTest, ListenersAreToldOnTheThreadThatMadeTheChange) {
    MainWindowModel model;
    std::thread::id heardOn;
    model.subscribe([&](Control, Property) { heardOn = std::this_thread::get_id(); });
    std::thread::id writer;
    // join ends the thread before the two ids are compared, so both are written by then and
    // reading them here is no race.
    std::thread([&] {
        writer = std::this_thread::get_id();
        model.setNumber(Control::progressBar, 50);
    }).join();
    EXPECT_EQ(heardOn, writer);
}

TEST(MainWindowModelTest, BoxesKeepTheirBytesExactly) {
    MainWindowModel model;
    // GBK with CR LF and a lone LF, a trail byte that is a backslash (0x5C), high bytes.
    const Text description = "\xC3\xE8\xCA\xF6\r\n<p>\x95\x5C</p>\n\r\n\xFE\xFE\r\n";
    model.setText(Control::cssUrlBox, description);
    EXPECT_EQ(model.text(Control::cssUrlBox), description);

    // Appending must join the bytes with nothing added or converted: the line break and the
    // two-byte character come out right behind the old text.
    model.appendText(Control::cssUrlBox, "\r\n");
    model.appendText(Control::cssUrlBox, "\xB0\xA1");
    EXPECT_EQ(model.text(Control::cssUrlBox), description + "\r\n\xB0\xA1");

    model.setText(Control::cssUrlBox, "");
    EXPECT_EQ(model.text(Control::cssUrlBox), "");
}

TEST(MainWindowModelTest, AppendsFromSeveralThreadsAreAllKept) {
    MainWindowModel model;
    constexpr int kThreads = 4;
    // 4 threads with 200 lines each make 800 lines. The log drops its oldest lines past
    // kLogLineCap, so the product must not go above that cap or the counts below would fall short.
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&model, t] {
            for (int i = 0; i < kLines; ++i) {
                model.appendText(Control::downloadLogBox, std::to_string(t) + "\r\n");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    const Text log = model.text(Control::downloadLogBox);
    for (int t = 0; t < kThreads; ++t) {
        int count = 0;
        // Each line is one digit and a line break, so searching for "1\r\n" counts exactly the
        // lines of thread 1. With more than ten threads it would also match the end of "11\r\n"
        // and count too many.
        for (std::size_t at = log.find(std::to_string(t) + "\r\n"); at != Text::npos;
             at = log.find(std::to_string(t) + "\r\n", at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, kLines) << "thread " << t;
    }
    // 800 lines of 3 bytes are 2400. Together with the counts this shows that no line was torn
    // apart and nothing else got in between.
    EXPECT_EQ(log.size(), static_cast<std::size_t>(kThreads * kLines * 3));
}

// The snapshot that the job and window suites compare models with.
TEST(MainWindowModelTest, SnapshotsOfTwoFreshModelsAgreeAndNameEachDifference) {
    const MainWindowModel first;
    MainWindowModel second;
    const testing::ModelSnapshot fresh = testing::snapshotOf(first);
    EXPECT_EQ(testing::differences(fresh, testing::snapshotOf(second)), "");

    // One changed box must give one line, with the control, the property and the values before and
    // after; a setter that touched another control as well would add a line.
    second.setChecked(Control::stripLinksOption, false);
    EXPECT_EQ(testing::differences(fresh, testing::snapshotOf(second)),
              "stripLinksOption.checked: 1 -> 0\n");
}

}  // namespace
}  // namespace lansong
