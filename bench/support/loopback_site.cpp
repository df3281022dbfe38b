#include "support/loopback_site.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "support/linked_texts.h"
#include "support/sample_page.h"

namespace lansong {
namespace {

// FNV-1a: the same seed for the same address in every build.
std::uint64_t seedOf(const std::string& text) {
    // The cast keeps bytes from 0x80 up from being sign-extended. The remainder keeps the seed to
    // five digits at most, so two addresses can share one.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash % 100000;
}

}  // namespace

struct LoopbackSite::Server {
    httplib::Server http;
    std::thread thread;
    std::string base;
    std::string page;
    std::string description;
    std::string picture;
    std::atomic<std::size_t> requests{0};
    std::mutex styleSheetsMutex;
    std::map<std::string, std::string> styleSheets;  // by request target, made on first ask

    // The reference outlives the lock: map entries stay where they are when others are added, and
    // none is changed or erased.
    const std::string& styleSheet(const std::string& target) {
        const std::lock_guard<std::mutex> lock(styleSheetsMutex);
        auto found = styleSheets.find(target);
        if (found == styleSheets.end()) {
            found = styleSheets.emplace(target, sampleStyleSheet(base, seedOf(target))).first;
        }
        return found->second;
    }
};

LoopbackSite::LoopbackSite(std::size_t pictureBytes) : server_(std::make_unique<Server>()) {
    Server& s = *server_;
    const int port = s.http.bind_to_any_port("127.0.0.1");
    s.base = "http://127.0.0.1:" + std::to_string(port);
    Text text = samplePage();
    text = replaceText(text, "https://", "http://");
    text = replaceText(text, "http://", s.base + "/");
    text = replaceText(text, "\"//desc.alicdn.com", "\"" + s.base + "/desc.alicdn.com");
    s.page = text;
    s.description = sampleDescription(s.base);
    s.picture.assign(pictureBytes, 'p');
    s.http.Get(R"([\s\S]*)", [&s](const httplib::Request& request, httplib::Response& response) {
        ++s.requests;
        if (request.path == "/item.htm") {
            response.set_content(s.page, "text/html; charset=gbk");
        } else if (request.path.rfind("/desc.alicdn.com", 0) == 0) {
            response.set_content(s.description, "text/html; charset=gbk");
        } else if (request.path.rfind("/g.alicdn.com/", 0) == 0) {
            response.set_content(s.styleSheet(request.target), "text/css");
        } else if (request.path.rfind("/moved/", 0) == 0) {
            response.set_redirect(request.path.substr(6));
        } else {
            response.set_content(s.picture, "image/jpeg");
        }
    });
    s.thread = std::thread([&s] { s.http.listen_after_bind(); });
    while (!s.http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackSite::~LoopbackSite() {
    // Stopping makes the listen call return, so the join can finish before the server's members
    // are destroyed.
    server_->http.stop();
    server_->thread.join();
}

Text LoopbackSite::itemAddress() const {
    return server_->base + "/item.htm?id=612345678901";
}

const std::string& LoopbackSite::base() const {
    return server_->base;
}

std::size_t LoopbackSite::requests() const {
    return server_->requests.load();
}

}  // namespace lansong
