// What the engine asks of the program that hosts it (the window, the command line, a test).
#pragma once

#include "foundation/text.h"

namespace lansong {

class Host {
public:
    virtual ~Host() = default;
    // A message box with an OK button; returns when the user has closed it. Main thread only.
    virtual void showMessage(const Text& message, const Text& title) = 0;
};

}  // namespace lansong
