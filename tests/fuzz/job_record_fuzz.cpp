// A job's record read from any bytes (a torn, damaged or foreign file in a job folder): it
// reads or is refused, and what it gives holds together: every line it names is one of the
// job's, no line is done twice over, and every file of a line has a path and a digest.
#include <cstddef>
#include <cstdint>

#include "dispatch/job_record.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lansong;
    const JobRecordContent content = parseJobRecord(Bytes(data, data + size));
    FUZZ_CHECK(content.failure == RecordFailure::none || content.jobs.empty());
    for (const RecordedJob& job : content.jobs) {
        FUZZ_CHECK(job.lineCount() == job.lines.count());
        FUZZ_CHECK(job.doneLines() <= job.lineCount());
        int done = 0;
        for (int n = 0; n <= job.lineCount() + 1; ++n) {
            const RecordedLine* line = job.line(n);
            FUZZ_CHECK(line == nullptr || (n >= 1 && n <= job.lineCount()));
            static_cast<void>(job.optionsOfLine(n));
            if (line == nullptr) continue;
            done += line->done() ? 1 : 0;
            for (const RecordedFile& file : line->files) {
                FUZZ_CHECK(!file.path.empty());
                FUZZ_CHECK(file.mark.digest.size() == 8);
            }
        }
        FUZZ_CHECK(done == job.doneLines());
    }
    return 0;
}
