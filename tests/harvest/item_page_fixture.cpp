/*
 * Puts fixture pages on a local server, runs one job over them to its end, and gives the suites
 * native paths and request lists to compare. Pages go out as GBK, and the job's texts come back
 * through the UTF-8 helpers. The options, saveFolder and parallel are read when runJob builds the
 * job, so they must be set before it. The job and what the recorder heard start afresh with each
 * run, while served pages stay.
 */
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
    options.package = false;
    choose(PictureKinds{true, true, true, true});
}

void ItemPageJobTest::choose(PictureKinds kinds) {
    options.mainPictures = kinds.main;
    options.detailPictures = kinds.detail;
    options.otherPictures = kinds.other;
    options.sortedSaving = kinds.sorted;
}

void ItemPageJobTest::runJob(const std::vector<std::string>& lines) {
    TextList jobLines;
    for (const std::string& line : lines) jobLines.push_back(textOfUtf8(line));
    // The previous job goes first, because it still has the recorder as its listener.
    job.reset();
    recorder.clear();
    job = std::make_unique<Job>(JobSetup{jobLines, saveFolder, options}, http, clock, parallel);
    job->listen(recorder);
    // A failed ASSERT leaves only runJob; the calling test goes on.
    ASSERT_TRUE(job->begin());
    job->run();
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
    return job ? nativePath(job->folder()) : std::string();
}

std::string ItemPageJobTest::inJob(const std::string& relativeUtf8) const {
    return jobFolder() + "/" + relativeUtf8;
}

std::vector<std::string> ItemPageJobTest::namesIn(const std::string& relativeUtf8) const {
    // An empty name lists the job folder itself.
    return listNativeFolder(relativeUtf8.empty() ? jobFolder() : inJob(relativeUtf8));
}

std::vector<std::string> ItemPageJobTest::requestedPaths() const {
    std::vector<std::string> paths;
    for (const RecordedRequest& request : server.requests()) paths.push_back(request.path);
    return paths;
}

}  // namespace lansong::testing
