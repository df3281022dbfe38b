#include "model/input_box_rules.h"

#include <gtest/gtest.h>

#include "foundation/edge_encoding.h"
#include "model/initial_texts.h"
#include "model/main_window_model.h"

namespace lansong {
namespace {

// Counts the writes of itemUrlBox: the blank-line collapse writes the box once per pass.
class BoxWrites {
public:
    explicit BoxWrites(MainWindowModel& model) : model_(model) {
        id_ = model_.subscribe([this](Control control, Property property) {
            if (control == Control::itemUrlBox && property == Property::text) ++count;
        });
    }
    ~BoxWrites() { model_.unsubscribe(id_); }
    int count = 0;

private:
    MainWindowModel& model_;
    int id_;
};

Text repeated(const Text& piece, int times) {
    Text text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(ItemBoxFocusIn, EmptiesThePlaceholderAndKeepsAnyOtherText) {
    MainWindowModel model;
    onItemBoxFocusIn(model);
    EXPECT_EQ(model.text(Control::itemUrlBox), "");

    // Text that only starts like the placeholder is the user's.
    for (const Text& text : {Text("http://a.cn/1.jpg"), placeholderText() + " ", Text(" ")}) {
        model.setText(Control::itemUrlBox, text);
        onItemBoxFocusIn(model);
        EXPECT_EQ(model.text(Control::itemUrlBox), text);
    }
}

TEST(ItemBoxFocusOut, AnEmptyBoxShowsThePlaceholderAgain) {
    MainWindowModel model;
    model.setText(Control::itemUrlBox, "");
    onItemBoxFocusOut(model);
    EXPECT_EQ(model.text(Control::itemUrlBox), placeholderText());
}

TEST(ItemBoxFocusOut, CollapsesBlankLinesPassByPass) {
    const struct {
        Text before;
        Text after;
        int passes;
    } cases[] = {
        {"a\r\n\r\n\r\n\r\nb", "a\r\nb", 2},
        {"a\r\n\r\nb\r\n\r\n\r\nc", "a\r\nb\r\nc", 2},
        {"a\r\n" + std::string(16, 'x'), "a\r\n" + std::string(16, 'x'), 1},
        // A single line break at either end holds no blank line and stays.
        {"\r\na\r\nb\r\n", "\r\na\r\nb\r\n", 1},
        {"\r\n\r\n\r\na\r\n\r\n", "\r\na\r\n", 2},
        // Eight line breaks: 8, 4, 2, 1.
        {"a\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nb", "a\r\nb", 3},
        // Each pass halves a run: 1024 line breaks take ten passes.
        {"a" + repeated("\r\n", 1024) + "b", "a\r\nb", 10},
        // A lone LF is no line break of the box and is left alone.
        {"a\n\nb", "a\n\nb", 1},
    };
    for (const auto& c : cases) {
        MainWindowModel model;
        model.setText(Control::itemUrlBox, c.before);
        BoxWrites writes(model);
        onItemBoxFocusOut(model);
        EXPECT_EQ(model.text(Control::itemUrlBox), c.after) << c.before;
        EXPECT_EQ(writes.count, c.passes) << c.before;
    }
}

TEST(ItemBoxDoubleClick, ClearsWhateverTheBoxHolds) {
    for (const Text& text : {placeholderText(), Text("a\r\nb"), Text()}) {
        MainWindowModel model;
        model.setText(Control::itemUrlBox, text);
        onItemBoxDoubleClick(model);
        EXPECT_EQ(model.text(Control::itemUrlBox), "");
    }
}

}  // namespace
}  // namespace lansong
