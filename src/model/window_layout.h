// The main window as drawn: where each control sits, what kind of control it is, the static
// captions, the fonts and colours, and the few texts the window shows outside the model. Both
// views build the window from these tables, so it looks and reads the same on every platform.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/text.h"
#include "model/control.h"

namespace lansong {

inline constexpr int kWindowX = 50;
inline constexpr int kWindowY = 50;
// The inside of the window, which the positions below are measured in.
inline constexpr int kWindowWidth = 1068;
inline constexpr int kWindowHeight = 648;

enum class ControlKind {
    itemBox,  // multi-line edit box with both scroll bars
    logBox,   // read-only grey multi-line box, outside the tab order
    checkBox,
    radioButton,
    lineBox,  // single-line edit box
    button,
    label,       // plain text
    clickLabel,  // plain text that answers a mouse press
    linkLabel,   // a link that opens its own address
    picture,
    progressBar,  // 0 to 100
};

struct ControlPlace {
    Control control;
    ControlKind kind;
    int x, y, width, height;
};

// Every control that is drawn, in the order they are made (later ones lie on top).
const std::vector<ControlPlace>& controlPlaces();
// The place of a drawn control; null for the model-only ones.
const ControlPlace* placeOf(Control control);

struct CaptionPlace {
    const char* caption;  // UTF-8
    int x, y, width, height;
};
// The static captions; they are made before the controls so the boxes lie on top of them.
const std::vector<CaptionPlace>& staticCaptions();

struct Rgb {
    std::uint8_t red, green, blue;
};

// The skin. Colours the controls must keep whatever the skin (the grey logs) are separate.
struct SkinColours {
    Rgb logBackground;
    Rgb windowTop, windowBottom;  // the window's vertical gradient
    Rgb caption;                  // the static captions
    Rgb text, disabledText;
    Rgb border, focusBorder;
    Rgb buttonTop, buttonBottom;
    Rgb startTop, startBottom, startBorder, startText, startDisabled;
    Rgb progress;
    Rgb site, counter, tips, status;
    Rgb menuSelection;
};
const SkinColours& skinColours();
// Each colour by the name a style sheet may use for it ("@startTop@" and so on).
std::vector<std::pair<const char*, Rgb>> namedSkinColours();

// The window's font: the first of these families the system has, at 12 pixels; the start
// button's caption and the site name are larger and bold.
const std::vector<const char*>& windowFontFamilies();
inline constexpr int kWindowFontPixels = 12;
inline constexpr int kStartFontPixels = 16;
inline constexpr int kSiteFontPixels = 14;

// The popup menu opens this far right and down of the mouse; from the tray, this far left and up.
inline constexpr int kMenuOffset = 3;
inline constexpr int kTrayMenuOffset = 5;

// Calls `apply` for every property of every control: a view showing the whole model.
void forEveryProperty(const std::function<void(Control, Property)>& apply);

// Workers only ever append to the logs, so the usual change is a longer text with the shown one
// as its start: then the new end, which a view adds to what it shows; otherwise nothing, and the
// view shows the text whole. An end that would split a CR LF is not taken.
std::optional<Text> appendedEnd(const Text& shown, const Text& text);

const Text& trayTip();
const Text& folderChooserTitle();
// The folder chooser's title when a job folder is chosen to continue its job.
const Text& continueChooserTitle();
// Shown by a second start before it gives way to the running window.
const Text& secondStartMessage();
const Text& secondStartTitle();
// An address or folder the system can't open: the user is shown it to open by hand.
Text cannotOpenMessage(const Text& shown);

}  // namespace lansong
