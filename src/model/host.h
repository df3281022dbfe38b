// What the engine asks of the program that hosts it (the window, the command line, a test).
#pragma once

#include "foundation/text.h"

namespace lansong {

// The buttons of the box a job stopped at a wall shows.
enum class WallAnswer { openInBrowser, goOn, stop };

class Host {
public:
    virtual ~Host() = default;
    // A message box with an OK button; returns when the user has closed it. Main thread only.
    virtual void showMessage(const Text& message, const Text& title) = 0;
    // A message box with the buttons 在浏览器中打开, 继续 and 停止; the one pressed (停止 when
    // the box is closed otherwise). Main thread only.
    virtual WallAnswer askAtWall(const Text& message, const Text& title) {
        showMessage(message, title);
        return WallAnswer::stop;
    }
};

}  // namespace lansong
