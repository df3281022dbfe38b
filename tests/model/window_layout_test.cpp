#include "model/window_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace lansong {
namespace {

TEST(ControlPlaces, DrawEveryControlOnceInsideTheWindow) {
    std::set<Control> drawn;
    for (const ControlPlace& place : controlPlaces()) {
        EXPECT_TRUE(drawn.insert(place.control).second) << controlName(place.control);
        EXPECT_EQ(placeOf(place.control), &place);
        EXPECT_GE(place.x, 0);
        EXPECT_GE(place.y, 0);
        EXPECT_LE(place.x + place.width, kWindowWidth) << controlName(place.control);
        EXPECT_LE(place.y + place.height, kWindowHeight) << controlName(place.control);
    }
    // All but the window itself.
    EXPECT_EQ(drawn.size(), kControlCount - 1);
    EXPECT_EQ(placeOf(Control::mainWindow), nullptr);
}

TEST(AppendedEnd, IsTheNewEndOnlyWhenTheShownTextStartsTheNewOne) {
    const struct {
        Text shown;
        Text text;
        std::optional<Text> end;
    } cases[] = {
        {"a\r\n", "a\r\nb\r\n", Text("b\r\n")},
        {"", "a\r\n", std::nullopt},            // nothing shown yet: shown whole
        {"a\r", "a\r\nb", std::nullopt},        // the end would split a CR LF
        {"a\r\n", "x\r\nb\r\n", std::nullopt},  // the start changed
        {"a\r\nb", "a\r\n", std::nullopt},      // shorter
        {"a", "a", std::nullopt},               // the same
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appendedEnd(c.shown, c.text), c.end) << c.shown << " -> " << c.text;
    }
}

TEST(NamedSkinColours, NameEachColourOfThePaletteOnce) {
    std::set<std::string> names;
    for (const auto& [name, colour] : namedSkinColours()) {
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    // Treats the palette as nothing but Rgb members: with n names, n times the size of one colour
    // must fill the struct exactly.
    EXPECT_EQ(names.size() * sizeof(Rgb), sizeof(SkinColours));
}

}  // namespace
}  // namespace lansong
