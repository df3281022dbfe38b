// Opens addresses and files with the desktop's registered handlers.
#pragma once

#include <QUrl>
#include <functional>

#include "model/host.h"
#include "model/opener.h"

namespace lansong::qt {

class DesktopOpener : public Opener {
public:
    // `open` hands a URL to the desktop; true when some program took it.
    using OpenUrl = std::function<bool(const QUrl&)>;

    explicit DesktopOpener(Host& host, OpenUrl open = nullptr);
    // When no program takes it (no browser, no file manager), a message says where it is, so
    // the user can open it by hand.
    void openAddress(const Text& address) override;
    void shellOpen(const Text& path) override;

private:
    void open(const QUrl& url, const Text& shown);

    Host& host_;
    OpenUrl open_;
};

}  // namespace lansong::qt
