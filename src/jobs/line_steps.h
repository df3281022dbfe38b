// Steps every line's worker shares: status texts, the job folder and the worker's last acts.
#pragma once

#include "foundation/text.h"
#include "jobs/download_job.h"
#include "model/main_window_model.h"

namespace lansong {

// "（" + progressTag + message; messages begin with "）".
Text statusText(const DownloadJob& job, const Text& message);
// The job folder, ending in a backslash, under the save folder as it reads now.
Text jobFolderPath(const MainWindowModel& model, const DownloadJob& job);

// The worker contract's last acts: the next line, then the next tick. Nothing of the worker
// touches the model after it.
void finishLine(DownloadJob& job, MainWindowModel& model);

// Whether the last character is a backslash. The byte 0x5C also ends some two-byte characters
// ("淺" is 9C 5C), and a folder whose name ends in one still needs its separator.
bool endsInBackslash(const Text& text);

}  // namespace lansong
