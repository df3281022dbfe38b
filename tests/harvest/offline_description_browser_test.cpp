// The offline description in real browsers: an item's description plants a script, handlers
// that fire by themselves, a javascript: link, a frame, an object, an embed, a refresh, a base,
// a form, a style sheet and a remote picture, each of which would ask the fixture server for a
// /beacon/ address. Headless Chromium and Firefox, with fresh profiles, open the job's 详情.html
// from disk: the server hears nothing and the picture shows. The same description written
// without the offline copy's care is opened first, to prove that the beacons would be heard.
// Skipped where a browser is not installed.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harvest/item_page_fixture.h"
#include "support/hostile_description.h"
#include "support/program_on_path.h"
#include "support/temp_folder.h"

namespace lansong::testing {
namespace {

std::string quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A solid red picture of `side` pixels, as PNG.
std::string redPicture(int side) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(static_cast<std::size_t>(side) * side * 3, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 255;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// How many pixels of a screenshot are the picture's red.
long redPixelsOf(const std::string& pngPath) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, pngPath.c_str())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
    long red = 0;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
        red += pixels[i] > 200 && pixels[i + 1] < 60 && pixels[i + 2] < 60 ? 1 : 0;
    }
    return red;
}

constexpr int kSide = 160;

// Every address that is not on the loopback goes to a port where nothing listens: a fresh
// profile's own traffic (updates, telemetry, safe browsing) never leaves the machine.
const char* const kFirefoxPrefs =
    "user_pref(\"network.proxy.type\", 1);\n"
    "user_pref(\"network.proxy.http\", \"127.0.0.1\");\n"
    "user_pref(\"network.proxy.http_port\", 9);\n"
    "user_pref(\"network.proxy.share_proxy_settings\", true);\n"
    "user_pref(\"network.captive-portal-service.enabled\", false);\n"
    "user_pref(\"network.connectivity-service.enabled\", false);\n"
    "user_pref(\"app.update.enabled\", false);\n"
    "user_pref(\"app.normandy.enabled\", false);\n"
    "user_pref(\"toolkit.telemetry.enabled\", false);\n"
    "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
    "user_pref(\"browser.safebrowsing.malware.enabled\", false);\n"
    "user_pref(\"browser.safebrowsing.phishing.enabled\", false);\n"
    "user_pref(\"extensions.update.enabled\", false);\n"
    "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n";

class OfflineDescriptionBrowserTest : public ItemPageJobTest {
protected:
    // The description as the shop wrote it: `picture` is where its picture is.
    std::string description(const std::string& picture) const {
        return hostileDescription(picture, url("/beacon/"));
    }

    // The job's offline description of an item whose description holds all of the above.
    std::string savedDescription() {
        server.serve("/img/red.png", redPicture(kSide), "image/png");
        server.serve("/desc.js", gbk("var desc='" + description(url("/img/red.png")) + "';"),
                     "application/javascript");
        const std::string page =
            servePage("/item.htm",
                      "<html><head><title>描述</title></head><body><script>var g = "
                      "{\"descUrl\":\"" +
                          url("/desc.js") + "\"};</script></body></html>");
        choose(PictureKinds{false, true, false, true});
        runJob({page + "?id=5"});
        return inJob("5_岚松集萃_描述/宝贝描述/详情.html");
    }

    std::vector<std::string> beaconsHeard() const {
        std::vector<std::string> heard;
        for (const std::string& path : requestedPaths()) {
            if (path.rfind("/beacon/", 0) == 0) heard.push_back(path);
        }
        return heard;
    }

    // Opens `page` in the browser and waits until it has drawn it into `shot`.
    void open(const std::string& browser, const std::string& page, const std::string& shot) {
        const std::string home = scratch.native("home-" + std::to_string(++runs));
        ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
        const std::string address = "file://" + page;
        std::string command = "env HOME=" + quoted(home) + " MOZ_CRASHREPORTER_DISABLE=1 ";
        if (browser.find("firefox") != std::string::npos) {
            std::ofstream(home + "/user.js") << kFirefoxPrefs;
            command += "timeout 120 " + quoted(browser) + " --headless --no-remote --profile " +
                       quoted(home) + " --window-size=800,1200 --screenshot " + quoted(shot) + " " +
                       quoted(address);
        } else {
            command += "timeout 120 " + quoted(browser) +
                       " --headless --disable-gpu --no-first-run --disable-background-networking "
                       "--disable-component-update --disable-sync --proxy-server=127.0.0.1:9 "
                       "--window-size=800,1200 --virtual-time-budget=3000 --user-data-dir=" +
                       quoted(home + "/profile") + " --screenshot=" + quoted(shot) + " ";
            if (::geteuid() == 0) command += "--no-sandbox ";
            command += quoted(address);
        }
        command += " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    void expectInertIn(const std::vector<std::string>& names) {
        const std::string browser = programOnPath(names);
        if (browser.empty()) GTEST_SKIP() << names[0] << " is not installed";
        const std::string saved = savedDescription();
        const std::string folder = saved.substr(0, saved.rfind('/') + 1);

        // The shop's markup as it stands beside it: the beacons are heard.
        const std::string raw = folder + "shop.html";
        std::ofstream(raw, std::ios::binary) << gbk(description("A0.png"));
        server.clearRequests();
        open(browser, raw, scratch.native("raw.png"));
        const std::vector<std::string> heard = beaconsHeard();
        EXPECT_NE(std::find(heard.begin(), heard.end(), "/beacon/script"), heard.end())
            << "the probe hears no script";

        server.clearRequests();
        const std::string shot = scratch.native("offline.png");
        open(browser, saved, shot);
        EXPECT_EQ(beaconsHeard(), std::vector<std::string>{});
        EXPECT_EQ(requestedPaths(), std::vector<std::string>{});
        EXPECT_GE(redPixelsOf(shot), kSide * kSide * 9 / 10) << "the picture does not show";
    }

    TempFolder scratch;
    int runs = 0;
};

TEST_F(OfflineDescriptionBrowserTest, ChromiumRunsAndFetchesNothingOfTheShop) {
    expectInertIn({"chromium", "chromium-browser"});
}

TEST_F(OfflineDescriptionBrowserTest, FirefoxRunsAndFetchesNothingOfTheShop) {
    expectInertIn({"firefox-esr", "firefox"});
}

}  // namespace
}  // namespace lansong::testing
