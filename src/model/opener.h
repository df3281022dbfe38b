// Opening an address or a file with the desktop's own handler. The window passes one in, so
// tests can record what would be opened instead of starting a browser.
#pragma once

#include "foundation/text.h"

namespace lansong {

class Opener {
public:
    virtual ~Opener() = default;
    // A web or chat address; the browser or chat program the system registered takes it.
    virtual void openAddress(const Text& address) = 0;
    // A file or folder path in the logic's form; the system opens it as a double click would.
    virtual void shellOpen(const Text& path) = 0;
};

}  // namespace lansong
