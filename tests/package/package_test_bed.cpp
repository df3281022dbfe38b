/*
 * Sets up one job line against a loopback server and runs the item page worker on it, then gives
 * tests an independent reading of the CSV it writes. The constructor fills in the job and makes
 * its folder, which has to happen before runItem. The reader runs a Python script that prints each
 * field as hexadecimal, and decodes that output back into rows of raw bytes.
 */
#include "package/package_test_bed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "harvest/item_page_worker.h"

namespace lansong::testing {
namespace {

// Reads bytes as Latin-1 so that every byte survives; GBK never uses a comma, a double quote,
// CR or LF as the second byte of a character, so the fields are the same as in GBK.
constexpr const char* kReaderScript = R"(import csv, sys
with open(sys.argv[1], newline='', encoding='latin-1') as f:
    for row in csv.reader(f, strict=True):
        print(' '.join('x' + field.encode('latin-1').hex() for field in row))
)";

// Two digits make one byte, so "c4e3" gives the bytes C4 E3; a last digit without a partner is
// dropped.
std::string bytesOfHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

}  // namespace

Text gbk(const std::string& utf8) {
    return textOfUtf8(utf8);
}

PackageTestBed::PackageTestBed() {
    // One item at a time, and each test looks at the file after it.
    combinedPackage.setPacing(CombinedPackage::everyRecord());
    report.listen(recorder);
    report.beginLine(1, 1);
    job.lines = {Text()};
    job.lineCount = 1;
    job.cursor = 1;
    // This name, jobFolder() and inJob() each spell out the same "job" folder, so they must change
    // together.
    job.jobFolderName = "job";
    job.folder = jobFolder();
    io.workBelow(temp.text());
    EXPECT_TRUE(createFolder(jobFolder()));
    options.mainPictures = false;
    options.otherPictures = false;
    options.detailPictures = true;
    options.sortedSaving = false;
    options.package = true;
    options.separatePackage = false;
    options.stripLinks = true;
}

Text PackageTestBed::server() const {
    return fixtures.url("");
}

std::string PackageTestBed::withServer(const std::string& text) const {
    return replaceText(text, "@SERVER@", server());
}

std::string PackageTestBed::inJob(const std::string& relative) const {
    return temp.native("job/" + relative);
}

Text PackageTestBed::jobFolder() const {
    return temp.text() + "\\job\\";
}

void PackageTestBed::runItem(const Text& address) {
    job.currentLine = address;
    itemPageWorker(line, combinedPackage);
}

std::vector<std::vector<std::string>> readCsvWithPython(const std::string& nativePath) {
    const std::string script = nativePath + ".read.py";
    writeNativeFile(script, kReaderScript);
    const std::string command = "python3 '" + script + "' '" + nativePath + "' 2>&1";
    std::vector<std::vector<std::string>> rows;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) {
        ADD_FAILURE() << "can't run python3";
        return rows;
    }
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        output.append(buffer, n);
    }
    // The exit status is needed, so the pipe is released first; otherwise the deleter would close
    // it a second time.
    const int status = ::pclose(pipe.release());
    if (status != 0) {
        ADD_FAILURE() << "python3's csv module refused " << nativePath << ":\n" << output;
        return rows;
    }
    std::size_t lineStart = 0;
    while (lineStart < output.size()) {
        std::size_t lineEnd = output.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = output.size();
        std::vector<std::string> row;
        std::size_t fieldStart = lineStart;
        // An empty line leaves a row without fields, while an empty field still has its "x": "x61
        // x" becomes "a" and "".
        while (fieldStart < lineEnd) {
            std::size_t fieldEnd = output.find(' ', fieldStart);
            // The search for a space can run on into a later row. In "x61\nx62 x63" the first row
            // ends at 3 but the space found is at 7, so the field is cut at 3.
            if (fieldEnd == std::string::npos || fieldEnd > lineEnd) fieldEnd = lineEnd;
            // Each field is "x" + its bytes in hexadecimal.
            row.push_back(bytesOfHex(output.substr(fieldStart + 1, fieldEnd - fieldStart - 1)));
            fieldStart = fieldEnd + 1;
        }
        rows.push_back(std::move(row));
        lineStart = lineEnd + 1;
    }
    std::remove(script.c_str());
    return rows;
}

}  // namespace lansong::testing
