// A word quoted for sh or for cmd.exe, so that a printed command runs as shown (see
// shell_words.h).
#include "app/cli/shell_words.h"

#include <string_view>

namespace lansong::cli {
namespace {

bool plainForPosix(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

bool specialForCmd(char c) {
    return std::string_view(" \t\"&|<>^()%!").find(c) != std::string_view::npos;
}

std::string posixWord(const std::string& word) {
    bool plain = !word.empty();
    for (const char c : word) plain = plain && plainForPosix(c);
    if (plain) return word;
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Inside double quotes cmd.exe still expands %NAME%: each "%" stands outside them, escaped
// with "^". The C runtime reads backslashes before a double quote as escapes, so those are
// doubled, and a double quote of the word itself is escaped with one.
std::string cmdWord(const std::string& word) {
    bool plain = !word.empty();
    for (const char c : word) plain = plain && !specialForCmd(c);
    if (plain) return word;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    const auto close = [&] {
        quoted.append(backslashes, '\\');
        quoted += '"';
    };
    for (const char c : word) {
        if (c == '%') {
            close();
            quoted += "^%\"";
        } else if (c == '"') {
            quoted.append(backslashes + 1, '\\');
            quoted += '"';
        } else {
            quoted += c;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    close();
    return quoted;
}

}  // namespace

Shell nativeShell() {
#ifdef _WIN32
    return Shell::cmd;
#else
    return Shell::posix;
#endif
}

std::string shellWord(const std::string& word, Shell shell) {
    return shell == Shell::cmd ? cmdWord(word) : posixWord(word);
}

}  // namespace lansong::cli
