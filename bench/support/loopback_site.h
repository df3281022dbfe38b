// A small web site on 127.0.0.1 for the item benchmarks: the sample item page with every
// absolute address pointed at the site itself, the description the page names, a style sheet
// for each style sheet address, a redirect for "/moved/" and the path after it, and a picture
// body for anything else.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "foundation/text.h"

namespace lansong {

class LoopbackSite {
public:
    // Every picture answered is `pictureBytes` long.
    explicit LoopbackSite(std::size_t pictureBytes);
    ~LoopbackSite();
    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    // The item page's address, with an id= so that sorted saving names the folder by it.
    Text itemAddress() const;
    // "http://127.0.0.1:port", where every picture of the page now lives.
    const std::string& base() const;
    // Requests answered so far, of any kind.
    std::size_t requests() const;

private:
    struct Server;
    std::unique_ptr<Server> server_;
};

}  // namespace lansong
