#include "support/job_fixture.h"

#include "foundation/edge_encoding.h"

namespace lansong::testing {

JobTest::JobTest() {
    model.setText(Control::saveFolderBox, folder.text());
}

void JobTest::setLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += "\r\n";
        joined += lines[i];
    }
    model.setText(Control::itemUrlBox, textOfUtf8(joined));
}

std::string JobTest::textOf(Control control) const {
    return utf8OfText(model.text(control));
}

std::string JobTest::jobFolderName(int lineCount) {
    return "20143587共淘图" + std::to_string(lineCount) + "个地址";
}

std::string JobTest::jobFolder(int lineCount) const {
    return folder.native(jobFolderName(lineCount));
}

}  // namespace lansong::testing
