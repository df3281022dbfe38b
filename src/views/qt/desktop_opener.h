// Opens addresses and files with the desktop's registered handlers.
#pragma once

#include "model/opener.h"

namespace lansong::qt {

class DesktopOpener : public Opener {
public:
    void openAddress(const Text& address) override;
    void shellOpen(const Text& path) override;
};

}  // namespace lansong::qt
