#include "harvest/item_page_fixture.h"

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"

namespace lansong::testing {

std::string gbk(std::string_view utf8Text) {
    return textOfUtf8(utf8Text);
}

std::string utf8(const Text& text) {
    return utf8OfText(text);
}

std::vector<std::string> boxLines(const Text& box) {
    return splitText(box, "\r\n");
}

ItemPageJobTest::ItemPageJobTest() {
    model.setText(Control::saveFolderBox, temp.text());
    model.setChecked(Control::packageExportOption, false);
    choose(PictureKinds{true, true, true, true});
}

void ItemPageJobTest::choose(PictureKinds kinds) {
    model.setChecked(Control::mainImagesOption, kinds.main);
    model.setChecked(Control::detailImagesOption, kinds.detail);
    model.setChecked(Control::otherImagesOption, kinds.other);
    model.setChecked(Control::sortedSaveOption, kinds.sorted);
}

void ItemPageJobTest::runJob(const std::vector<std::string>& lines) {
    Text box;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) box += "\r\n";
        box += textOfUtf8(lines[i]);
    }
    model.setText(Control::itemUrlBox, box);
    log = std::make_unique<ControlLog>(model);
    const JobRun run = testing::runJob(session);
    ASSERT_TRUE(run.finished) << run.stall;
    ASSERT_TRUE(host.messages().empty()) << utf8(host.messages().front().message);
}

std::string ItemPageJobTest::servePicture(const std::string& path) {
    server.serve(path, pictureBody(path), "image/jpeg");
    return server.url(path);
}

std::string ItemPageJobTest::servePage(const std::string& path, std::string_view utf8Page) {
    server.serve(path, gbk(utf8Page));
    return server.url(path);
}

std::string ItemPageJobTest::jobFolder() const {
    return nativePath(session.lastJobFolder);
}

std::string ItemPageJobTest::inJob(const std::string& relativeUtf8) const {
    return jobFolder() + "/" + relativeUtf8;
}

std::vector<std::string> ItemPageJobTest::namesIn(const std::string& relativeUtf8) const {
    return listNativeFolder(relativeUtf8.empty() ? jobFolder() : inJob(relativeUtf8));
}

std::vector<std::string> ItemPageJobTest::requestedPaths() const {
    std::vector<std::string> paths;
    for (const RecordedRequest& request : server.requests()) paths.push_back(request.path);
    return paths;
}

}  // namespace lansong::testing
