#include "harvest/description_pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/file_url.h"
#include "foundation/native_path.h"
#include "harvest/item_page_fixture.h"
#include "harvest/offline_description.h"
#include "model/initial_texts.h"
#include "support/failure_entry.h"

namespace lansong {
namespace {

using testing::boxLines;
using testing::failureEntry;
using testing::gbk;
using testing::ItemPageJobTest;
using testing::nativeExists;
using testing::PictureKinds;
using testing::readNativeFile;
using testing::utf8;

enum class Source { DynamicScript = 1, DescUrl = 2, TfsUrl = 3 };

// How an item page names the address of its description.
std::string marker(Source source, const std::string& address) {
    switch (source) {
        case Source::DynamicScript:
            return "<script>g_config.dynamicScript(\"" + address + "\");</script>";
        case Source::DescUrl:
            return "<script>var c = {\"descUrl\":\"" + address + "\",\"x\":1};</script>";
        case Source::TfsUrl:
            return "<div id=\"desc\" data-tfs-url=\"" + address + "\"></div>";
    }
    return std::string();
}

// A description as the sites send it: a script assignment with escaped line ends.
std::string descriptionSource(const std::vector<std::string>& pictures) {
    std::string text = "var desc='<p>宝贝描述</p>\\<p>";
    for (const std::string& picture : pictures) text += "<img src=\"" + picture + "\">";
    return text + "</p>\\';";
}

// What is left of it once "var desc='", "';" and the backslashes after "</p>" are gone.
std::string cleaned(const std::vector<std::string>& pictures) {
    std::string text = "<p>宝贝描述</p><p>";
    for (const std::string& picture : pictures) text += "<img src=\"" + picture + "\">";
    return text + "</p>";
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A saved "详情.html": the native paths of the local pictures it names (each address relative
// to its own folder), and its text with each of those addresses written as LOCAL.
struct SavedDescription {
    std::vector<std::string> localFiles;
    std::string text;
};

SavedDescription readSavedDescription(const std::string& path) {
    SavedDescription saved;
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    // The policy line first, then the description.
    std::string content = readNativeFile(path);
    EXPECT_EQ(content.rfind(offlineDescriptionHead(), 0), 0u) << content;
    content = descriptionOfOfflineCopy(content);
    std::size_t copied = 0;
    for (std::size_t at = content.find("src=\""); at != std::string::npos;
         at = content.find("src=\"", copied)) {
        const std::size_t start = at + 5;
        const std::size_t end = content.find('"', start);
        const std::string address = content.substr(start, end - start);
        saved.text += content.substr(copied, start - copied);
        copied = end;
        if (address.rfind("http", 0) == 0) {
            saved.text += address;
            continue;
        }
        for (const char c : address) {
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "not percent-encoded: " << address;
        }
        EXPECT_EQ(address.find(':'), std::string::npos) << "not relative: " << address;
        saved.localFiles.push_back(
            std::filesystem::path(folder + percentDecode(address)).lexically_normal().string());
        saved.text += "LOCAL";
    }
    saved.text += content.substr(copied);
    return saved;
}

class DescriptionPicturesTest : public ItemPageJobTest {
protected:
    // An item page that names the description of each source, at "/desc" + its number.
    std::string serveItem(const std::vector<Source>& sources) {
        std::string page = "<html><head><title>描述</title></head><body>";
        for (const Source source : sources) {
            page += marker(source, url("/desc" + std::to_string(static_cast<int>(source))));
        }
        return servePage("/item.htm", page + "</body></html>");
    }
    void serveDescription(Source source, const std::vector<std::string>& pictures) {
        server.serve("/desc" + std::to_string(static_cast<int>(source)),
                     gbk(descriptionSource(pictures)), "application/javascript");
    }
    std::vector<std::string> pictures(const std::vector<std::string>& paths) {
        std::vector<std::string> addresses;
        for (const std::string& path : paths) addresses.push_back(servePicture(path));
        return addresses;
    }

    inline static const std::string kFolder = "5_岚松集萃_描述/宝贝描述/";
};

struct SourceCase {
    Source source;
    std::vector<std::string> names;
    std::vector<int> progress;
};

class DescriptionSourceTest : public DescriptionPicturesTest,
                              public ::testing::WithParamInterface<SourceCase> {};

TEST_P(DescriptionSourceTest, SavesThePicturesAndAnOfflineDescription) {
    const SourceCase& c = GetParam();
    const std::string descPath = "/desc" + std::to_string(static_cast<int>(c.source));
    choose(PictureKinds{false, true, false, true});
    const std::vector<std::string> addresses = pictures({"/d/p.jpg", "/d/q.gif", "/d/r.png"});
    // A link that is not a picture is passed over.
    std::vector<std::string> described = addresses;
    described.insert(described.begin() + 1, url("/shop.htm"));
    serveDescription(c.source, described);
    const std::string page = serveItem({c.source});

    runJob({page + "?id=5"});

    std::vector<std::string> expectedFiles = c.names;
    expectedFiles.push_back("详情.html");
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(namesIn(kFolder), expectedFiles);
    EXPECT_EQ(readNativeFile(inJob(kFolder + c.names[0])), pictureBody("/d/p.jpg"));
    EXPECT_EQ(readNativeFile(inJob(kFolder + c.names[2])), pictureBody("/d/r.png"));

    // Each downloaded picture's address became a file URL of the file on disk.
    const SavedDescription saved = readSavedDescription(inJob(kFolder + "详情.html"));
    std::string expectedText = gbk(cleaned(described));
    for (const std::string& address : addresses) {
        expectedText = replaceAll(expectedText, address, "LOCAL");
    }
    EXPECT_EQ(saved.text, expectedText);
    ASSERT_EQ(saved.localFiles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(saved.localFiles[i], inJob(kFolder + c.names[i]));
        EXPECT_TRUE(nativeExists(saved.localFiles[i])) << saved.localFiles[i];
    }

    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/item.htm", descPath, "/d/p.jpg",
                                                          "/d/q.gif", "/d/r.png"}));
    EXPECT_EQ(boxLines(recorder.log()), addresses);
    EXPECT_EQ(recorder.progress(), c.progress);
    EXPECT_EQ(recorder.statuses().at(3), gbk("（1/1）正在下载宝贝描述中……"));
    EXPECT_EQ(recorder.status(), gbk("（1/1）全部下载完毕！"));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DescriptionSourceTest,
    ::testing::Values(
        SourceCase{
            Source::DynamicScript, {"A0.jpg", "A1.gif", "A2.png"}, {1, 20, 25, 50, 70, 100, 0}},
        SourceCase{Source::DescUrl, {"A0.jpg", "A1.gif", "A2.png"}, {1, 20, 25, 50, 70, 100, 0}},
        SourceCase{
            Source::TfsUrl, {"A1.jpg", "A2.gif", "A3.png"}, {1, 20, 25, 50, 60, 70, 100, 0}}));

TEST_F(DescriptionPicturesTest, LaterSourcesCarryTheOfflineDescriptionOn) {
    choose(PictureKinds{false, true, false, true});
    const std::vector<std::string> first = pictures({"/d/p1.jpg"});
    const std::vector<std::string> second = pictures({"/d/p2.jpg", "/d/q.jpg"});
    const std::vector<std::string> third = pictures({"/d/r.jpg", "/d/t.jpg", "/d/u.gif"});
    serveDescription(Source::DynamicScript, first);
    serveDescription(Source::DescUrl, second);
    serveDescription(Source::TfsUrl, third);
    // The sources run in their own order, whatever the page's.
    const std::string page = serveItem({Source::TfsUrl, Source::DescUrl, Source::DynamicScript});

    runJob({page + "?id=5"});

    // Names restart with every source, and a name already in the folder is skipped: the second
    // source's p2.jpg would be A0.jpg. The third takes its digit from the file number, which a
    // skipped picture does not move, so r.jpg and t.jpg both come out as A1.jpg, there already,
    // and u.gif as A1.gif.
    EXPECT_EQ(namesIn(kFolder),
              (std::vector<std::string>{"A0.jpg", "A1.gif", "A1.jpg", "详情.html"}));
    EXPECT_EQ(readNativeFile(inJob(kFolder + "A0.jpg")), pictureBody("/d/p1.jpg"));
    EXPECT_EQ(readNativeFile(inJob(kFolder + "A1.jpg")), pictureBody("/d/q.jpg"));
    EXPECT_EQ(readNativeFile(inJob(kFolder + "A1.gif")), pictureBody("/d/u.gif"));
    EXPECT_EQ(requestedPaths(),
              (std::vector<std::string>{"/item.htm", "/desc1", "/d/p1.jpg", "/desc2", "/d/q.jpg",
                                        "/desc3", "/d/u.gif"}));
    EXPECT_EQ(boxLines(recorder.log()), (std::vector<std::string>{first[0], second[0], second[1],
                                                                  third[0], third[1], third[2]}));
    EXPECT_EQ(recorder.counters(),
              (std::vector<Text>{"", gbk("新下载：1个文件"), gbk("新下载：2个文件"),
                                 gbk("新下载：3个文件")}));

    // What the first source made offline is what the item keeps.
    const SavedDescription saved = readSavedDescription(inJob(kFolder + "详情.html"));
    EXPECT_EQ(saved.text, gbk(cleaned({"LOCAL"})));
    EXPECT_EQ(saved.localFiles, (std::vector<std::string>{inJob(kFolder + "A0.jpg")}));
}

TEST_F(DescriptionPicturesTest, UnsortedSavingKeepsTheCleanedTextOfTheLastSource) {
    choose(PictureKinds{false, true, false, false});
    const std::vector<std::string> first = pictures({"/d/p1.jpg", "/d/p2.png"});
    const std::vector<std::string> second = pictures({"/e/p1.jpg", "/e/s.gif"});
    serveDescription(Source::DynamicScript, first);
    serveDescription(Source::DescUrl, second);
    const std::string page = serveItem({Source::DynamicScript, Source::DescUrl});

    runJob({page + "?id=5"});

    // /e/p1.jpg has the name of a file already in the job folder.
    EXPECT_EQ(namesIn(), (std::vector<std::string>{"p1.jpg", "p2.png", "s.gif"}));
    EXPECT_EQ(readNativeFile(inJob("p1.jpg")), pictureBody("/d/p1.jpg"));
    EXPECT_EQ(server.requestCount("/e/p1.jpg"), 0);
    EXPECT_EQ(boxLines(recorder.log()),
              (std::vector<std::string>{first[0], first[1], second[0], second[1]}));
}

TEST_F(DescriptionPicturesTest, PagesWithoutAUsableMarkerFetchNoDescription) {
    choose(PictureKinds{false, true, false, true});
    serveDescription(Source::DescUrl, pictures({"/d/p.jpg"}));
    const std::string desc = url("/desc2");
    const std::string pages[] = {
        "<p>no description here</p>",
        "<script>var descUrl = \"" + desc + "\";</script>",
        "<script>{\"descUrl\": \"" + desc + "\"}</script>",
        "<script>g_config.dynamicScript('" + desc + "')</script>",
        "<div data-tfs-url='" + desc + "'></div>",
        "<div data-tfs-url=\"\"></div>",
    };
    for (const std::string& body : pages) {
        SCOPED_TRACE(body);
        testing::TempFolder otherFolder;
        saveFolder = otherFolder.text();
        const std::string page = servePage("/item.htm", "<title>描述</title>" + body);
        server.clearRequests();

        runJob({page + "?id=5"});

        EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/item.htm"}));
        EXPECT_TRUE(namesIn(kFolder).empty());
        EXPECT_TRUE(nativeExists(inJob(kFolder)));
        EXPECT_EQ(recorder.progress(), (std::vector<int>{1, 20, 25, 50, 70, 100, 0}));
    }
}

// An empty "详情.html" would be taken on by the next run of the item in place of the
// description it fetches; so none is written, and one left by an earlier run is not taken on.
TEST_F(DescriptionPicturesTest, ADescriptionThatCannotBeFetchedLeavesNoOfflineFile) {
    choose(PictureKinds{false, true, false, true});
    const std::string page = serveItem({Source::DescUrl});

    runJob({page + "?id=5"});

    EXPECT_EQ(server.requestCount("/desc2"), 1);
    EXPECT_TRUE(namesIn(kFolder).empty());
    EXPECT_EQ(job->tally().failedDownloads, 1);
    EXPECT_EQ(boxLines(recorder.log()),
              (std::vector<std::string>{failureEntry(url("/desc2"), "HTTP 404")}));

    // The next run fetches the description; an empty file of an older run is no description.
    testing::writeNativeFile(inJob(kFolder + "详情.html"), "");
    const std::vector<std::string> served = pictures({"/d/p.jpg"});
    serveDescription(Source::DescUrl, served);
    runJob({page + "?id=5"});

    const SavedDescription saved = readSavedDescription(inJob(kFolder + "详情.html"));
    EXPECT_EQ(saved.text, gbk(cleaned({"LOCAL"})));
}

// "详情.html" is read back to carry a description on: a symlink planted under its name is not
// followed (its target would go into the data package), and writing the page replaces the link.
TEST_F(DescriptionPicturesTest, APlantedOfflineDescriptionLinkIsNeitherReadNorWrittenThrough) {
    choose(PictureKinds{false, true, false, true});
    options.package = true;
    serveDescription(Source::DescUrl, pictures({"/d/p.jpg"}));
    const std::string page = serveItem({Source::DescUrl});
    runJob({page + "?id=5"});
    const std::string saved = inJob(kFolder + "详情.html");
    const std::string secret = temp.native("secret.txt");
    testing::writeNativeFile(secret, "SECRET");
    std::filesystem::remove(saved);
    ASSERT_EQ(::symlink(secret.c_str(), saved.c_str()), 0);

    runJob({page + "?id=5"});

    // Neither the offline page nor the package's description holds what the link points at.
    const std::string package = readNativeFile(inJob("岚松集萃CSV复合数据包.csv"));
    EXPECT_FALSE(package.empty());
    EXPECT_EQ(package.find(std::string("S\0E\0C\0R\0E\0T\0", 12)), std::string::npos);
    EXPECT_EQ(package.find("SECRET"), std::string::npos);
    EXPECT_EQ(readNativeFile(secret), "SECRET");
    EXPECT_FALSE(std::filesystem::is_symlink(saved));
    EXPECT_EQ(readNativeFile(saved).find("SECRET"), std::string::npos);
}

// The same job folder again (a second start within the minute) with the item's folder swapped
// for a symlink: no picture, folder or page goes through it.
TEST_F(DescriptionPicturesTest, NothingGoesThroughAPlantedItemFolderLink) {
    choose(PictureKinds{true, true, false, true});
    serveDescription(Source::DescUrl, pictures({"/d/p.jpg"}));
    const std::string page = serveItem({Source::DescUrl});
    runJob({page + "?id=5"});
    const std::string item = inJob("5_岚松集萃_描述");
    const std::string elsewhere = temp.native("elsewhere");
    ASSERT_TRUE(testing::makeNativeFolder(elsewhere));
    std::filesystem::remove_all(item);
    ASSERT_EQ(::symlink(elsewhere.c_str(), item.c_str()), 0);

    runJob({page + "?id=5"});

    EXPECT_TRUE(testing::listNativeFolder(elsewhere).empty());
    EXPECT_GT(job->tally().failedDownloads, 0);
}

// The data package keeps naming the pictures by their file URLs, as the shop assistant reads
// them, while the offline description beside them points at them relative to itself.
TEST_F(DescriptionPicturesTest, ThePackageNamesThePicturesByTheirFileUrls) {
    choose(PictureKinds{false, true, false, true});
    options.package = true;
    serveDescription(Source::DescUrl, pictures({"/d/p.jpg", "/d/q.png"}));
    const std::string page = serveItem({Source::DescUrl});

    runJob({page + "?id=5"});

    const std::string package = readNativeFile(inJob("岚松集萃CSV复合数据包.csv"));
    const Text descFolder = job->folder() + gbk("\\5_岚松集萃_描述\\宝贝描述\\");
    for (const char* name : {"A0.jpg", "A1.png"}) {
        const std::string url = fileUrlOf(descFolder + name);
        EXPECT_NE(package.find("src=\"\"" + url + "\"\""), std::string::npos) << url;
    }
    EXPECT_EQ(readSavedDescription(inJob(kFolder + "详情.html")).localFiles,
              (std::vector<std::string>{inJob(kFolder + "A0.jpg"), inJob(kFolder + "A1.png")}));
}

// A small PNG a browser shows: 8 by 8 red pixels.
std::string redPicture() {
    static const unsigned char kBytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x4b,
        0x6d, 0x29, 0xdc, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8,
        0xcf, 0xc0, 0x80, 0x15, 0x31, 0x0c, 0x2d, 0x09, 0x00, 0x28, 0xff, 0x3f, 0xc1, 0xce, 0x77,
        0xc8, 0x4f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(std::begin(kBytes), std::end(kBytes));
}

std::string chromiumProgram() {
    for (const char* program : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (::access(program, X_OK) == 0) return program;
    }
    return {};
}

std::string shellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// How a real Chromium shows the pictures of `page`: "ADDRESS=shown" or "ADDRESS=broken" for
// each, one a line, read by a page of the test's own beside it that holds it in a frame.
std::string picturesAsChromiumShowsThem(const std::string& page, const std::string& profile) {
    const std::string folder = page.substr(0, page.rfind('/') + 1);
    const std::string name = page.substr(folder.size());
    testing::writeNativeFile(
        folder + "check.html",
        "<html><head><meta charset=\"utf-8\"></head><body><iframe id=\"page\" src=\"" + name +
            "\"></iframe><script>window.onload = function () {"
            "  var shown = [];"
            "  for (const picture of document.getElementById('page').contentDocument.images)"
            "    shown.push(picture.getAttribute('src') + '=' +"
            "               (picture.naturalWidth > 0 ? 'shown' : 'broken'));"
            "  var result = document.createElement('pre');"
            "  result.id = 'result'; result.textContent = shown.join('\\n');"
            "  document.body.appendChild(result);"
            "};</script></body></html>");
    std::string command = "timeout 120 " + shellQuoted(chromiumProgram()) +
                          " --headless --disable-gpu --no-first-run"
                          " --disable-background-networking --disable-component-update"
                          " --disable-sync --allow-file-access-from-files"
                          " --virtual-time-budget=10000 --user-data-dir=" +
                          shellQuoted(profile);
    // Chromium's sandbox refuses to run as root.
    if (::geteuid() == 0) command += " --no-sandbox";
    command += " --dump-dom " +
               shellQuoted(utf8(fileUrlOf(textOfNativePath(folder + "check.html")))) +
               " 2>/dev/null";
    std::string dom;
    if (FILE* output = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
            dom.append(buffer, got);
        ::pclose(output);
    }
    const std::size_t start = dom.find("<pre id=\"result\">");
    if (start == std::string::npos) return "no result: " + dom;
    const std::size_t from = start + std::string("<pre id=\"result\">").size();
    return dom.substr(from, dom.find("</pre>", from) - from);
}

// The job folder copied elsewhere (a USB stick, another computer) and the original gone: the
// offline description still shows every picture, in a real browser too.
TEST_F(DescriptionPicturesTest, AJobFolderCopiedElsewhereStillShowsItsPictures) {
    choose(PictureKinds{false, true, false, true});
    std::vector<std::string> addresses;
    for (const char* path : {"/d/p.png", "/d/q.png", "/d/r.png"}) {
        server.serve(path, redPicture(), "image/png");
        addresses.push_back(url(path));
    }
    serveDescription(Source::DescUrl, addresses);
    const std::string page = serveItem({Source::DescUrl});
    // A save folder given as "." keeps no "/./" in the description.
    const std::string saveNative = temp.native("保存");
    ASSERT_TRUE(testing::makeNativeFolder(saveNative));
    saveFolder = ".";
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(saveNative);
    runJob({page + "?id=5"});
    std::filesystem::current_path(working);

    testing::TempFolder stick;
    const std::string copy = stick.native("副本");
    const std::string original = saveNative + "/" + utf8(job->folderName());
    std::filesystem::copy(original, copy, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(original);

    const std::string offline = copy + "/" + kFolder + "详情.html";
    const SavedDescription saved = readSavedDescription(offline);
    ASSERT_EQ(saved.localFiles.size(), 3u);
    for (const std::string& file : saved.localFiles) {
        EXPECT_EQ(file.rfind(copy + "/", 0), 0u) << file;
        EXPECT_EQ(readNativeFile(file), redPicture()) << file;
    }

    const std::string chromium = chromiumProgram();
    if (chromium.empty()) GTEST_SKIP() << "Chromium is not installed";
    EXPECT_EQ(picturesAsChromiumShowsThem(offline, stick.native("profile")),
              "A0.png=shown\nA1.png=shown\nA2.png=shown");
}

// Letters count tens of pictures; the digit comes from the picture number for the first two
// sources and from the file number for the third.
struct NamingCase {
    Source source;
    int pictureCount;
    std::vector<std::string> firstNames;  // in picture order
};

class DescriptionNamingTest : public DescriptionPicturesTest,
                              public ::testing::WithParamInterface<NamingCase> {};

TEST_P(DescriptionNamingTest, NamesPicturesByLetterAndDigit) {
    const NamingCase& c = GetParam();
    choose(PictureKinds{false, true, false, true});
    // One small picture for all: under sorted naming a repeated address is saved each time.
    const std::string picture = servePicture("/d/same.jpg");
    serveDescription(c.source, std::vector<std::string>(c.pictureCount, picture));
    const std::string page = serveItem({c.source});

    runJob({page + "?id=5"});

    std::vector<std::string> names = namesIn(kFolder);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(c.pictureCount) + 1);
    for (const std::string& name : names) {
        if (name == "详情.html") continue;
        const bool printable = std::all_of(name.begin(), name.end(), [](char ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                   (ch >= '0' && ch <= '9') || ch == '.';
        });
        EXPECT_TRUE(printable) << ::testing::PrintToString(name);
    }
    for (const std::string& name : c.firstNames) {
        EXPECT_TRUE(std::count(names.begin(), names.end(), name) == 1) << name;
    }
    // One fetch per address per item: the other names are copies of the first picture.
    EXPECT_EQ(server.requestCount("/d/same.jpg"), 1);
    // Every occurrence of the address went to the first name at once.
    const SavedDescription saved = readSavedDescription(inJob(kFolder + "详情.html"));
    EXPECT_EQ(saved.localFiles,
              std::vector<std::string>(c.pictureCount, inJob(kFolder + c.firstNames.front())));
}

std::vector<std::string> jpgs(std::vector<std::string> stems) {
    for (std::string& stem : stems) stem += ".jpg";
    return stems;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DescriptionNamingTest,
    ::testing::Values(
        NamingCase{Source::DynamicScript, 11,
                   jpgs({"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "B0"})},
        NamingCase{Source::DescUrl, 11,
                   jpgs({"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "B0"})},
        NamingCase{Source::TfsUrl, 11,
                   jpgs({"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "B1"})},
        // Past the 260th picture the letters go on as spreadsheet columns do (AA, AB, … AZ,
        // BA …), where the character codes after Z would give "[", a backslash (271 to 280), DEL
        // (621 to 630) and bytes over 0x7F.
        NamingCase{Source::DynamicScript, 262, jpgs({"A0", "B0", "Y9", "Z0", "Z9", "AA0", "AA1"})},
        NamingCase{Source::DescUrl, 640,
                   jpgs({"A0", "Z9", "AA0", "AA9", "AB0", "AB9", "AZ9", "BA0", "BK0", "BK9", "BL0",
                         "BL9"})},
        NamingCase{Source::TfsUrl, 640, jpgs({"A1", "Z10", "AA1", "AB1", "AB10", "BK1", "BL10"})}));

}  // namespace
}  // namespace lansong
