/*
 * Runs a whole job on the calling thread from UTF-8 lines, and works out the folder it should use.
 */
#include "support/job_fixture.h"

#include "foundation/edge_encoding.h"

namespace lansong::testing {

JobTest::JobTest() : saveFolder(folder.text()) {}

void JobTest::setLines(const std::vector<std::string>& utf8Lines) {
    jobLines.clear();
    for (const std::string& line : utf8Lines) jobLines.push_back(textOfUtf8(line));
}

bool JobTest::runJob() {
    // The previous job goes before the recorder it reports to is emptied.
    job.reset();
    recorder.clear();
    job =
        std::make_unique<Job>(JobSetup{jobLines, saveFolder, options}, http, fixedClock, parallel);
    job->listen(recorder);
    if (!job->begin()) return false;
    job->run();
    return true;
}

std::string JobTest::statusText() const {
    return utf8OfText(recorder.status());
}

std::string JobTest::jobFolderName(int lineCount) {
    // The digits are kJobTime's 2014, 3, 5, 8 and 7 without padding; its seconds are left out.
    return "20143587共淘图" + std::to_string(lineCount) + "个地址";
}

std::string JobTest::jobFolder(int lineCount) const {
    return folder.native(jobFolderName(lineCount));
}

}  // namespace lansong::testing
