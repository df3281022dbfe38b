// lansong-cli.exe: the same program as on Linux. Arguments arrive as UTF-16 and are passed on as
// UTF-8; standard output and error are bytes (UTF-8, "\n" line ends) unless they are a console,
// which is given wide characters so that Chinese shows whatever the console's code page.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/cli/cli_runner.h"
#include "app/cli/terminal.h"
#include "foundation/win32/wide_text.h"

namespace {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

// Whether the console draws "\r" and the ANSI erase sequence of the progress bar.
bool enableTerminalSequences(HANDLE console) {
    DWORD mode = 0;
    if (!::GetConsoleMode(console, &mode)) return false;
    return ::SetConsoleMode(
               console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// Collects UTF-8 bytes and hands them to the handle on each flush: as wide characters to a
// console (a character cut by the flush waits for its other bytes), as they are to anything else.
class HandleBuffer : public std::streambuf {
public:
    explicit HandleBuffer(DWORD which)
        : handle_(::GetStdHandle(which)), console_(isConsole(handle_)) {}
    ~HandleBuffer() override { sync(); }
    HandleBuffer(const HandleBuffer&) = delete;
    HandleBuffer& operator=(const HandleBuffer&) = delete;

    bool console() const { return console_; }
    HANDLE handle() const { return handle_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        pending_ += traits_type::to_char_type(c);
        if (pending_.size() >= 4096) sync();
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        if (pending_.size() >= 4096) sync();
        return n;
    }
    int sync() override {
        if (pending_.empty() || handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return 0;
        if (console_) {
            const std::size_t whole = wholeCharacters(pending_);
            const std::wstring wide =
                lansong::wideOfUtf8(std::string_view(pending_).substr(0, whole));
            DWORD written = 0;
            if (!wide.empty()) {
                ::WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written,
                                nullptr);
            }
            pending_.erase(0, whole);
            return 0;
        }
        const char* data = pending_.data();
        std::size_t left = pending_.size();
        while (left > 0) {
            DWORD written = 0;
            if (!::WriteFile(handle_, data, static_cast<DWORD>(left), &written, nullptr) ||
                written == 0) {
                break;
            }
            data += written;
            left -= written;
        }
        pending_.clear();
        return 0;
    }

private:
    // The length of `s` without a UTF-8 character that its end cuts.
    static std::size_t wholeCharacters(const std::string& s) {
        std::size_t end = s.size();
        std::size_t back = 0;
        while (back < 3 && back < end &&
               (static_cast<unsigned char>(s[end - 1 - back]) & 0xC0) == 0x80) {
            ++back;
        }
        if (back < end) {
            const auto lead = static_cast<unsigned char>(s[end - 1 - back]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (length > back + 1) return end - 1 - back;
        }
        return end;
    }

    HANDLE handle_;
    bool console_;
    std::string pending_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(lansong::utf8OfWide(argv[i]));

    // Lists on standard input are read as bytes, as on Linux.
    _setmode(_fileno(stdin), _O_BINARY);
    std::cin.tie(nullptr);

    HandleBuffer outBuffer(STD_OUTPUT_HANDLE);
    HandleBuffer errBuffer(STD_ERROR_HANDLE);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    const bool errIsTerminal = errBuffer.console() && enableTerminalSequences(errBuffer.handle());
    const int status = lansong::cli::runCli(
        arguments,
        {std::cin, out, err, errIsTerminal, [] { return lansong::cli::terminalColumns(2); }, true});
    out.flush();
    err.flush();
    return status;
}
