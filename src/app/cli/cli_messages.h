// lansong-cli's own lines on standard error, in the locale's language: what it can't read,
// what it refuses, why it stopped.
#pragma once

#include <cstddef>
#include <string>

#include "app/cli/language.h"
#include "foundation/files.h"

namespace lansong::cli {

// A file named on the command line (a list, the cookies) that can't be read, and why.
std::string unreadableFileText(const std::string& file, ReadFailure failure, std::size_t maxBytes,
                               Language language);
std::string unreadableInputText(Language language);
std::string cookiesExcludeEachOtherText(Language language);
// --user-agent given what can't be sent; --user-agent=browser without a browser's version.
std::string unsendableUserAgentText(Language language);
std::string noBrowserAgentText(Language language);
// The job folder (a native path) can't be made, or its job runs in another program, in English;
// in Chinese the window's words say it.
std::string folderFailureText(const std::string& folder);
std::string heldElsewhereText(const std::string& folder);
std::string stoppedBySignalText(int signal, Language language);

}  // namespace lansong::cli
