// A word of a command line as the user's shell reads it back: the command that finishes a job,
// printed for the user to run.
#pragma once

#include <string>

namespace lansong::cli {

enum class Shell {
    posix,  // sh, bash, zsh: single quotes
    cmd,    // Windows' console: double quotes, as cmd.exe and the C runtime read them
};

// The shell of this platform's console.
Shell nativeShell();

// `word` quoted when it holds anything the shell would read otherwise; as it is when not.
std::string shellWord(const std::string& word, Shell shell);

}  // namespace lansong::cli
