// Pages a browser saved, as lines: saved by the real Chromium (headless, from the loopback
// fixture) as MHTML, as HTML only and as a complete page with its "_files" folder, each gives the
// tree that fetching the page gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "harvest/item_page_fixture.h"
#include "sites/saved_page.h"
#include "sites/site_fixtures.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::readNativeFile;
using testing::TempFolder;
using testing::utf8;
using testing::writeNativeFile;
using Tree = std::map<std::string, std::string>;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class SavedPagesTest : public testing::SitePageJobTest {
protected:
    SavedPagesTest() { options.package = true; }

    void serveTaobao() {
        serveTaobaoItem();
        server.redirect("/video/3001.mp4", "/cdn/3001.mp4");
        server.serve("/cdn/3001.mp4", "VIDEO", "video/mp4");
    }
    void serveClassic() {
        serveFixture("/old.htm", "classic/utf8_item.html");
        server.serve(
            "/desc/c1",
            "var desc='<p>" + textOfUtf8("说明") + "<img src=\"" + url("/img/d1.jpg") + "\"></p>';",
            "text/html; charset=gbk");
        servePicture("/img/m1.jpg");
        servePicture("/img/d1.jpg");
    }

    // The job's tree, its own save folder written SAVE where a file names it.
    Tree jobTree() const {
        Tree tree;
        const std::string save = saveFolder.empty() ? std::string() : utf8(saveFolder);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(jobFolder())) {
            if (testing::isJobRecord(entry.path())) continue;
            std::string bytes =
                entry.is_regular_file() ? readNativeFile(entry.path()) : std::string("<dir>");
            for (std::size_t at = bytes.find(save); !save.empty() && at != std::string::npos;
                 at = bytes.find(save)) {
                bytes.replace(at, save.size(), "SAVE");
            }
            tree[std::filesystem::relative(entry.path(), jobFolder()).string()] = bytes;
        }
        return tree;
    }
};

TEST_F(SavedPagesTest, APageSavedByChromiumGivesTheTreeOfFetchingIt) {
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "Chromium is not installed";
    }
    serveTaobao();
    serveClassic();
    for (const std::string& page : {url("/item.htm?id=738001"), url("/old.htm?id=5")}) {
        SCOPED_TRACE(page);
        TempFolder fetched;
        saveFolder = fetched.text();
        runJob({page});
        const Tree expected = jobTree();
        ASSERT_GE(expected.size(), 6u);

        TempFolder saved;
        const std::string mhtml = saved.native("宝贝.mhtml");
        const std::string html = saved.native("宝贝.html");
        const std::string command =
            "python3 " +
            quoted(std::string(LANSONG_SITE_FIXTURES) + "/saved/save_with_chromium.py") + " " +
            quoted(page) + " " + quoted(mhtml) + " " + quoted(html);
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Saved complete: the page with the folder of what it loaded beside it.
        const std::string complete = saved.native("complete/宝贝.html");
        ASSERT_TRUE(testing::makeNativeFolder(saved.native("complete/宝贝_files")));
        writeNativeFile(complete, readNativeFile(html));
        writeNativeFile(saved.native("complete/宝贝_files/1.jpg"), "a picture the browser kept");

        for (const std::string& file : {mhtml, html, complete}) {
            SCOPED_TRACE(file);
            TempFolder save;
            saveFolder = save.text();
            runJob({file});
            EXPECT_EQ(job->tally().failedLines, 0);
            EXPECT_EQ(jobTree(), expected);
        }
    }
}

// What the browser extension hands over: the page with its scripts, and the description it
// loaded as a part of its own, which is the description (its address is not asked).
TEST_F(SavedPagesTest, AnMhtmlPartIsTheDocumentOfItsAddress) {
    serveTaobao();
    const std::string host = testing::hostOf(server);
    server.serve("/desc/738001", "", "text/html");  // the site would not give it
    const std::string page = url("/item.htm?id=738001");
    const std::string mhtml =
        "Snapshot-Content-Location: " + page +
        "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; "
        "boundary=\"part\"\r\n\r\n--part\r\nContent-Type: text/html; charset=utf-8\r\n"
        "Content-Location: " +
        page + "\r\n\r\n" + testing::withHost(testing::siteFixture("taobao/item.html"), host) +
        "\r\n--part\r\nContent-Type: text/html; charset=utf-8\r\nContent-Location: http://" + host +
        "/desc/738001?type=pc\r\n\r\n" +
        testing::withHost(testing::siteFixture("taobao/description.html"), host) +
        "\r\n--part--\r\n";
    TempFolder saved;
    writeNativeFile(saved.native("item.mhtml"), mhtml);
    server.clearRequests();

    runJob({saved.native("item.mhtml")});

    EXPECT_EQ(job->tally().failedLines, 0);
    EXPECT_EQ(job->tally().failedDownloads, 0);
    const std::string item = "738001_岚松集萃_夏季新款连衣裙 2024 夏/";
    EXPECT_EQ(readNativeFile(inJob(item + "宝贝描述/A0.jpg")), pictureBody("/desc/d1.jpg"));
    EXPECT_EQ(readNativeFile(inJob(item + "主图及属性图/1.jpg")),
              pictureBody("/img/O1CN01a_!!0-item_pic.jpg"));
    EXPECT_EQ(server.requestCount("/desc/738001"), 0);
    EXPECT_EQ(server.requestCount("/item.htm"), 0);
}

TEST(SavedPageTest, TheAddressAPageWasSavedFromAndTheDocumentsItHolds) {
    const std::string mark = "<!-- saved from url=(0037)https://item.taobao.com/item.htm?id=7 -->";
    const struct {
        const char* what;
        std::string file;
        const char* address;
    } cases[] = {
        {"the browser's mark", "<!DOCTYPE html>\n" + mark + "\n<html><title>t</title></html>",
         "https://item.taobao.com/item.htm?id=7"},
        {"the canonical link",
         "<html><head><link href=\"https://detail.tmall.com/item.htm?id=8\" rel=\"canonical\">",
         "https://detail.tmall.com/item.htm?id=8"},
        {"no address", "<html><title>t</title></html>", ""},
        {"a local address only", "<link rel=canonical href=\"file:///home/u/a.html\">", ""},
    };
    for (const auto& c : cases) {
        const SavedPage saved = readSavedPage(Bytes(c.file.begin(), c.file.end()));
        EXPECT_EQ(saved.address, c.address) << c.what;
        EXPECT_TRUE(saved.documents.empty());
    }

    // MHTML: the page and, in its parts, the documents it loaded (quoted-printable, base64).
    const std::string mhtml =
        "From: <Saved by Blink>\r\n"
        "Snapshot-Content-Location: https://detail.1688.com/offer/9.html\r\n"
        "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n"
        "\tboundary=\"----B\"\r\n\r\n"
        "------B\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n"
        "Content-Location: https://detail.1688.com/offer/9.html\r\n\r\n"
        "<html><head><meta charset=3D\"utf-8\"><title>=E4=BF=9D=E6=B8=A9=E6=9D=AF</title>=\r\n"
        "</head></html>\r\n"
        "------B\r\nContent-Type: application/javascript\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Location: https://desc.example/9.js\r\n\r\n"
        "dmFyIG9mZmVyX2RldGFpbHM9eyJjb250ZW50IjoiPHA+eDwvcD4ifTs=\r\n"
        "------B--\r\n";
    const SavedPage saved = readSavedPage(Bytes(mhtml.begin(), mhtml.end()));
    EXPECT_EQ(saved.address, "https://detail.1688.com/offer/9.html");
    EXPECT_EQ(saved.page,
              "<html><head><meta charset=\"utf-8\"><title>保温杯</title></head></html>");
    EXPECT_EQ(saved.contentType, "text/html; charset=utf-8");
    ASSERT_EQ(saved.documents.size(), 1u);
    EXPECT_EQ(saved.documents[0].address, "https://desc.example/9.js");
    EXPECT_EQ(std::string(saved.documents[0].body.begin(), saved.documents[0].body.end()),
              "var offer_details={\"content\":\"<p>x</p>\"};");
}

}  // namespace
}  // namespace lansong
