// lansong-native-host as the browsers run it, one message on its standard input and the answer
// on its output: a page becomes an MHTML file in the window's private folder and one line, the
// links of a page lines of their own; a caller that is not the extension, a message of another
// form and one too large are refused with nothing read, saved or handed over; a page the window
// does not take is not kept.
#include "app/native_host/native_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/native_host/extension_request.h"
#include "app/native_host/mhtml_page.h"
#include "foundation/mime_parts.h"
#include "model/browser_pages.h"
#include "support/environment_override.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using Json = nlohmann::json;

const std::vector<std::string> kChromium = {"chrome-extension://" LANSONG_CHROMIUM_EXTENSION_ID
                                            "/"};
const std::vector<std::string> kFirefox = {"/home/u/.mozilla/native-messaging-hosts/x.json",
                                           LANSONG_FIREFOX_EXTENSION_ID};

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

MimeDocument mimeOf(const std::string& path) {
    const std::optional<MimeDocument> document = readMimeDocument(testing::readNativeFile(path));
    EXPECT_TRUE(document.has_value()) << path;
    return document.value_or(MimeDocument());
}

std::string framed(const std::string& message) {
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string frame(4, '\0');
    std::memcpy(frame.data(), &length, 4);
    return frame + message;
}

// Today's shape, with its description document named in the data.
const char kPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>夏季新款连衣裙-淘宝网</title>"
    "</head><body><script>window.__ICE_APP_CONTEXT__={\"loaderData\":{\"home\":{\"data\":{"
    "\"res\":{\"item\":{\"itemId\":\"738001\",\"title\":\"夏季新款连衣裙\",\"images\":["
    "\"//img.example/i1/O1CN01a_!!0-item_pic.jpg\"],\"pcADescUrl\":\"//desc.example/d?id=738001\""
    "}}}}}};</script><div class=\"desc-root\"><img src=\"//img.example/d/1.jpg\"></div>"
    "</body></html>";
const char kPageAddress[] = "https://item.taobao.com/item.htm?id=738001&spm=a1z10";

class NativeHostTest : public ::testing::Test {
protected:
    struct Run {
        int status = -1;
        Json answer;
        std::string err;
        long readBytes = 0;  // of the input
    };

    Run run(const std::vector<std::string>& arguments, const std::string& input) {
        std::string in = input;
        std::FILE* inFile = ::fmemopen(in.data(), in.size() + 1, "rb");
        char* outBytes = nullptr;
        std::size_t outSize = 0;
        std::FILE* outFile = ::open_memstream(&outBytes, &outSize);
        char* errBytes = nullptr;
        std::size_t errSize = 0;
        std::FILE* errFile = ::open_memstream(&errBytes, &errSize);
        Run done;
        done.status = runNativeHost(arguments, inFile, outFile, errFile,
                                    [this](const std::string& message, std::string& error) {
                                        handed.push_back(message);
                                        if (!windowAnswer) error = "没有窗口。";
                                        return windowAnswer;
                                    });
        done.readBytes = std::ftell(inFile);
        std::fclose(inFile);
        std::fclose(outFile);
        std::fclose(errFile);
        const std::string out(outBytes, outSize);
        done.err.assign(errBytes, errSize);
        std::free(outBytes);
        std::free(errBytes);
        if (out.size() >= 4) {
            std::uint32_t length = 0;
            std::memcpy(&length, out.data(), 4);
            EXPECT_EQ(length, out.size() - 4) << "one frame, whole";
            done.answer = Json::parse(out.substr(4), nullptr, false);
        }
        return done;
    }

    std::vector<std::string> savedPages() const {
        return testing::listNativeFolder(browserPagesFolder());
    }

    static int modeOf(const std::string& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
    }

    testing::TempFolder data;
    testing::EnvironmentOverride dataHome{"XDG_DATA_HOME", data.path().c_str()};
    std::optional<IntakeAnswer> windowAnswer = IntakeAnswer::started;
    std::vector<std::string> handed;
};

TEST_F(NativeHostTest, APageBecomesAnMhtmlFileOfItsOwnHandedOverAsALine) {
    const Json request = {{"kind", "page"},
                          {"url", kPageAddress},
                          {"html", kPage},
                          {"description", "<img src=\"//img.example/d/1.jpg\"> 描述"}};
    const Run done = run(kChromium, framed(request.dump()));

    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.answer, (Json{{"ok", true}, {"state", "started"}}));
    const std::vector<std::string> pages = savedPages();
    ASSERT_EQ(pages.size(), 1u);
    const std::string path = browserPagesFolder() + "/" + pages[0];
    EXPECT_TRUE(isBrowserPagePath(path)) << path;
    ASSERT_EQ(handed, std::vector<std::string>{linesMessage({path})});
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(browserPagesFolder()), 0700);

    const MimeDocument saved = mimeOf(path);
    EXPECT_EQ(saved.header("snapshot-content-location"), kPageAddress);
    EXPECT_EQ(saved.header("content-type").rfind("multipart/related;", 0), 0u);
    ASSERT_EQ(saved.parts.size(), 2u);
    EXPECT_EQ(saved.parts[0].header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(saved.parts[0].header("content-location"), kPageAddress);
    EXPECT_EQ(textOf(saved.parts[0].body), kPage);
    // Filed under the address a job would fetch the description from.
    EXPECT_EQ(saved.parts[1].header("content-location"), "https://desc.example/d?id=738001");
    EXPECT_EQ(textOf(saved.parts[1].body), "<img src=\"//img.example/d/1.jpg\"> 描述");
}

TEST_F(NativeHostTest, WithoutADescriptionOrAPlaceToFileItThePageStandsAlone) {
    for (const Json& request : {Json{{"kind", "page"}, {"url", kPageAddress}, {"html", kPage}},
                                Json{{"kind", "page"},
                                     {"url", "http://127.0.0.1:8080/item.htm?id=5"},
                                     {"html", "<html><title>无描述</title></html>"},
                                     {"description", "<p>shown</p>"}}}) {
        const Run done = run(kFirefox, framed(request.dump()));
        EXPECT_EQ(done.status, 0) << done.err;
        ASSERT_EQ(handed.size(), 1u);
        const std::string path =
            handed[0].substr(handed[0].find('\n') + 1, handed[0].size() - handed[0].find('\n') - 2);
        const MimeDocument saved = mimeOf(path);
        ASSERT_EQ(saved.parts.size(), 1u);
        EXPECT_EQ(textOf(saved.parts[0].body), request["html"].get<std::string>());
        handed.clear();
    }
}

TEST_F(NativeHostTest, TheLinksOfAPageAreHandedOverAsLines) {
    const Json request = {
        {"kind", "links"},
        {"url", "https://shop1.taobao.com/search.htm"},
        {"items",
         {"https://item.taobao.com/item.htm?id=1", "https://detail.tmall.com/item.htm?id=2",
          "https://detail.1688.com/offer/3.html"}}};
    windowAnswer = IntakeAnswer::queued;
    const Run done = run(kChromium, framed(request.dump()));

    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.answer, (Json{{"ok", true}, {"state", "queued"}}));
    EXPECT_EQ(handed,
              std::vector<std::string>{linesMessage({"https://item.taobao.com/item.htm?id=1",
                                                     "https://detail.tmall.com/item.htm?id=2",
                                                     "https://detail.1688.com/offer/3.html"})});
    EXPECT_EQ(savedPages(), std::vector<std::string>{});
}

TEST_F(NativeHostTest, AnotherCallerIsRefusedWithNothingOfItsMessageRead) {
    const std::string message = framed(Json{{"kind", "links"},
                                            {"url", "https://a.example/"},
                                            {"items", {"https://item.taobao.com/item.htm?id=1"}}}
                                           .dump());
    for (const std::vector<std::string>& caller :
         {std::vector<std::string>{"chrome-extension://aaaabbbbccccddddeeeeffffgggghhhh/"},
          std::vector<std::string>{"/x/lansong.collector.json", "other@example.org"},
          std::vector<std::string>{"chrome-extension://" LANSONG_CHROMIUM_EXTENSION_ID "x/"}}) {
        const Run done = run(caller, message);
        EXPECT_EQ(done.status, 1);
        EXPECT_EQ(done.answer["ok"], false);
        EXPECT_EQ(done.answer["reason"], "foreign-caller");
        EXPECT_EQ(done.readBytes, 0);
    }
    EXPECT_TRUE(handed.empty());

    // Started by hand: it says what it is for, and answers nothing.
    const Run byHand = run({}, message);
    EXPECT_EQ(byHand.status, 2);
    EXPECT_TRUE(byHand.answer.is_null());
    EXPECT_NE(byHand.err.find("browser"), std::string::npos);
}

TEST_F(NativeHostTest, AMessageOverTheLimitIsRefusedUnread) {
    const std::uint32_t length = (16u << 20) + 1;
    std::string frame(4, '\0');
    std::memcpy(frame.data(), &length, 4);
    const Run done = run(kChromium, frame + std::string(1000, 'x'));

    EXPECT_EQ(done.status, 1);
    EXPECT_EQ(done.answer["reason"], "too-large");
    EXPECT_EQ(done.readBytes, 4);
    EXPECT_TRUE(handed.empty());
}

struct BadRequest {
    const char* what;
    std::string json;
};

class NativeHostRefusalTest : public NativeHostTest,
                              public ::testing::WithParamInterface<BadRequest> {};

TEST_P(NativeHostRefusalTest, IsRefusedWithNothingSavedOrHandedOver) {
    const Run done = run(kChromium, framed(GetParam().json));

    EXPECT_EQ(done.status, 1);
    EXPECT_EQ(done.answer["ok"], false);
    EXPECT_EQ(done.answer["reason"], "bad-message");
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(savedPages(), std::vector<std::string>{});
}

const BadRequest kBadRequests[] = {
    {"not JSON", "page"},
    {"not an object", R"(["page"])"},
    {"no kind", R"({"url":"https://a.example/","html":"x"})"},
    {"another kind", R"({"kind":"run","url":"https://a.example/","html":"x"})"},
    {"a key of its own", R"({"kind":"page","url":"https://a.example/","html":"x","run":"y"})"},
    {"no HTML", R"({"kind":"page","url":"https://a.example/"})"},
    {"empty HTML", R"({"kind":"page","url":"https://a.example/","html":""})"},
    {"HTML as a number", R"({"kind":"page","url":"https://a.example/","html":1})"},
    {"a description as an object",
     R"({"kind":"page","url":"https://a.example/","html":"x","description":{}})"},
    {"an address of a file", R"({"kind":"page","url":"file:///etc/passwd","html":"x"})"},
    {"an address with a space", R"({"kind":"page","url":"https://a.example/ x","html":"x"})"},
    {"an address with a line break",
     R"({"kind":"links","url":"https://a.example/","items":["https://a.example/\nX: y"]})"},
    {"no items", R"({"kind":"links","url":"https://a.example/","items":[]})"},
    {"an item that is no address",
     R"({"kind":"links","url":"https://a.example/","items":["/etc/passwd"]})"},
    {"an item in an array", R"({"kind":"links","url":"https://a.example/","items":[["x"]]})"},
    {"a deep nest", "{\"kind\":\"links\",\"items\":" + std::string(10000, '[') + "}"},
    {"bytes that are not UTF-8",
     "{\"kind\":\"page\",\"url\":\"https://a.example/\",\"html\":\"\xB0\xA1\"}"},
};

std::string caseName(const ::testing::TestParamInfo<BadRequest>& bad) {
    std::string name;
    for (const char c : std::string(bad.param.what)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Forms, NativeHostRefusalTest, ::testing::ValuesIn(kBadRequests), caseName);

TEST_F(NativeHostTest, APageTheWindowDoesNotTakeIsNotKept) {
    const Json request = {{"kind", "page"}, {"url", kPageAddress}, {"html", kPage}};
    struct Case {
        std::optional<IntakeAnswer> window;
        const char* reason;
    };
    for (const Case& c :
         {Case{IntakeAnswer::noPictureKinds, "no-picture-kinds"},
          Case{IntakeAnswer::badLine, "bad-line"}, Case{std::nullopt, "no-window"}}) {
        windowAnswer = c.window;
        const Run done = run(kChromium, framed(request.dump()));
        EXPECT_EQ(done.status, 1);
        EXPECT_EQ(done.answer["ok"], false);
        EXPECT_EQ(done.answer["reason"], c.reason);
        EXPECT_FALSE(done.answer["error"].get<std::string>().empty());
        EXPECT_EQ(handed.size(), 1u);
        EXPECT_EQ(savedPages(), std::vector<std::string>{}) << c.reason;
        handed.clear();
    }
}

TEST(QuotedPrintableTest, KeepsEveryByteAndNoLineIsLongerThanSeventySix) {
    const std::string texts[] = {
        "",
        "plain words",
        std::string(300, 'a'),
        "a=b ==> =3D",
        "trailing space \nand tab\t\r\nend ",
        "中文的描述，" + std::string(100, '-') + "每个字三个字节",
        std::string("\x00\x01\x7F\xFF", 4),
        "=" + std::string(80, '='),
    };
    for (const std::string& text : texts) {
        const std::string encoded = quotedPrintable(text);
        std::size_t start = 0;
        for (std::size_t end; (end = encoded.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            EXPECT_LE(end - start, 76u) << text;
        }
        EXPECT_LE(encoded.size() - start, 76u);
        std::string expected;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            expected += text[i] == '\n' ? std::string("\r\n") : std::string(1, text[i]);
        }
        EXPECT_EQ(textOf(decodeQuotedPrintable(encoded)), expected) << text;
        for (const char c : encoded) {
            EXPECT_TRUE(c == '\r' || c == '\n' || (c >= ' ' && c <= '~')) << text;
        }
    }
}

}  // namespace
}  // namespace lansong
