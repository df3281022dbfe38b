// The HTTP transport of Windows: WinHTTP, with the system's proxy settings and certificate store.
#include <windows.h>
// windows.h first: winhttp.h needs its types.
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/http_transport.h"
#include "foundation/win32/certificate_file_trust.h"
#include "foundation/win32/wide_text.h"

namespace lansong {
namespace {

class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr) ::WinHttpCloseHandle(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return handle_; }
    void reset(HINTERNET handle) {
        if (handle_ != nullptr) ::WinHttpCloseHandle(handle_);
        handle_ = handle;
    }

private:
    HINTERNET handle_;
};

std::string errorText(DWORD error) {
    switch (error) {
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:
            return "timed out";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "could not resolve the host name";
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "could not connect to the server";
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case WSAECONNRESET:
            return "the connection was reset";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return "the server's response is not HTTP";
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
            return "the server's certificate is for another host name";
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            return "the server's certificate has expired or is not yet valid";
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            return "the server's certificate is not trusted";
        default:
            return "WinHTTP error " + std::to_string(error);
    }
}

FetchFailure failureOf(DWORD error) {
    switch (error) {
        // wine passes on the socket's own error when a read times out or breaks.
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:
            return FetchFailure::timedOut;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return FetchFailure::nameNotFound;
        // WinHTTP does not tell a refusal from an unreachable host; both are tried again.
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return FetchFailure::refused;
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case WSAECONNRESET:
            return FetchFailure::reset;
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
            return FetchFailure::certificateUntrusted;
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
            return FetchFailure::certificateNameMismatch;
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            return FetchFailure::certificateExpired;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            return FetchFailure::tls;
        default:
            return FetchFailure::other;
    }
}

void fail(HttpResponse& response, FetchFailure failure, std::string error) {
    response.failure = failure;
    response.error = std::move(error);
    response.body.clear();  // a part of a body is never taken for the whole
}

void fail(HttpResponse& response, DWORD error) {
    fail(response, failureOf(error), errorText(error));
}

// When WinHTTP refuses a certificate itself it fails with "secure failure" alone; what was wrong
// comes to a status callback, as flags, while the request is sent.
void CALLBACK noteSecureFailure(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                                DWORD length) {
    if (status != WINHTTP_CALLBACK_STATUS_SECURE_FAILURE || context == 0 ||
        information == nullptr || length < sizeof(DWORD)) {
        return;
    }
    *reinterpret_cast<DWORD*>(context) |= *static_cast<const DWORD*>(information);
}

// The error that names what the flags of a secure failure say, or the failure itself.
DWORD secureFailureOf(DWORD flags) {
    if ((flags &
         (WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED |
          WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT)) != 0) {
        return ERROR_WINHTTP_SECURE_INVALID_CA;
    }
    if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) != 0) {
        return ERROR_WINHTTP_SECURE_CERT_CN_INVALID;
    }
    if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) != 0) {
        return ERROR_WINHTTP_SECURE_CERT_DATE_INVALID;
    }
    return ERROR_WINHTTP_SECURE_FAILURE;
}

// Retry-After in seconds from now, in either of its forms; -1 when absent or unreadable.
long retryAfterSeconds(HINTERNET request) {
    wchar_t value[128] = {};
    DWORD size = sizeof value;
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_RETRY_AFTER, WINHTTP_HEADER_NAME_BY_INDEX,
                               value, &size, WINHTTP_NO_HEADER_INDEX)) {
        return -1;
    }
    const std::wstring text(value);
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return -1;
    if (text.find_first_not_of(L"0123456789 \t", first) == std::wstring::npos) {
        try {
            return std::stol(text.substr(first));
        } catch (const std::exception&) {
            return -1;
        }
    }
    SYSTEMTIME when{};
    FILETIME whenFile{};
    if (!::WinHttpTimeToSystemTime(text.c_str(), &when) ||
        !::SystemTimeToFileTime(&when, &whenFile)) {
        return -1;
    }
    FILETIME nowFile{};
    ::GetSystemTimeAsFileTime(&nowFile);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    const long long seconds = (ticks(whenFile) - ticks(nowFile)) / 10000000;
    return seconds > 0 ? static_cast<long>(seconds) : 0;
}

// Every header `what` of the response, in order.
std::vector<std::wstring> queryAll(HINTERNET request, DWORD what) {
    std::vector<std::wstring> values;
    for (DWORD index = 0;;) {
        const DWORD asked = index;
        DWORD size = 0;
        ::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                              &size, &index);
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) break;
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        index = asked;
        if (!::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                                   &index)) {
            break;
        }
        value.resize(size / sizeof(wchar_t));
        values.push_back(std::move(value));
        if (index == asked) break;
    }
    return values;
}

DWORD queryNumber(HINTERNET request, DWORD what, bool& found) {
    DWORD value = 0;
    DWORD size = sizeof value;
    found = ::WinHttpQueryHeaders(request, what | WINHTTP_QUERY_FLAG_NUMBER,
                                  WINHTTP_HEADER_NAME_BY_INDEX, &value, &size,
                                  WINHTTP_NO_HEADER_INDEX) != 0;
    return value;
}

// The host name of an address WinHttpCrackUrl takes; empty when there is none.
std::wstring hostOf(const std::string& address) {
    const std::wstring url = wideOfUtf8(address);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    if (url.empty() || !::WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return {};
    return std::wstring(parts.lpszHostName, parts.dwHostNameLength);
}

// One GET per call; the session's connections are shared by all. Redirects are the client's
// to follow: WinHTTP's own following stays off, so each hop's certificate is checked for its host.
class WinHttpTransport final : public HttpTransport {
public:
    explicit WinHttpTransport(const HttpClientOptions& options) : options_(options) {
        // The system's proxy settings, with its automatic configuration where the system has
        // it (Windows 8.1 and later), else the settings of netsh winhttp.
        const std::wstring agent = wideOfUtf8(userAgentOf(options_));
        session_ = ::WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                 WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        if (session_ == nullptr) {
            session_ = ::WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        }
        if (!options_.caFile.empty()) {
            fileTrust_ = std::make_unique<CertificateFileTrust>(options_.caFile);
        }
    }
    ~WinHttpTransport() override {
        if (session_ != nullptr) ::WinHttpCloseHandle(session_);
    }
    WinHttpTransport(const WinHttpTransport&) = delete;
    WinHttpTransport& operator=(const WinHttpTransport&) = delete;

    HttpHop send(const HttpHopRequest& hopRequest) override {
        HttpHop hop;
        HttpResponse& response = hop.response;
        const HttpLimits& limits = hopRequest.limits;
        const Clock::time_point deadline = hopRequest.deadline;
        InternetHandle connection;
        InternetHandle request;
        bool secure = false;
        if (!open(hopRequest, connection, request, secure, response)) return hop;
        DWORD secureFlags = 0;
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&secureFlags);
        ::WinHttpSetOption(request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
        ::WinHttpSetStatusCallback(request.get(), noteSecureFailure,
                                   WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
        if (!::WinHttpSendRequest(request.get(), L"Connection: keep-alive\r\n",
                                  static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, context)) {
            const DWORD error = ::GetLastError();
            failOrLate(response,
                       error == ERROR_WINHTTP_SECURE_FAILURE ? secureFailureOf(secureFlags) : error,
                       deadline);
            return hop;
        }
        if (secure && !certificateTrusted(request.get(), hopRequest.url, response)) return hop;
        holdToDeadline(request.get(), limits, deadline);
        if (!::WinHttpReceiveResponse(request.get(), nullptr)) {
            failOrLate(response, ::GetLastError(), deadline);
            return hop;
        }
        bool found = false;
        response.status =
            static_cast<long>(queryNumber(request.get(), WINHTTP_QUERY_STATUS_CODE, found));
        if (hopRequest.keepsSetCookies) {
            for (const std::wstring& header : queryAll(request.get(), WINHTTP_QUERY_SET_COOKIE)) {
                hop.setCookies.push_back(utf8OfWide(header));
            }
        }
        if (response.status >= 300 && response.status <= 399) {
            const std::vector<std::wstring> locations =
                queryAll(request.get(), WINHTTP_QUERY_LOCATION);
            if (!locations.empty()) hop.location = utf8OfWide(locations.front());
        }
        const DWORD announced = queryNumber(request.get(), WINHTTP_QUERY_CONTENT_LENGTH, found);
        const bool lengthKnown = found;
        response.retryAfterSeconds = retryAfterSeconds(request.get());
        const std::vector<std::wstring> types = queryAll(request.get(), WINHTTP_QUERY_CONTENT_TYPE);
        if (!types.empty()) response.contentType = utf8OfWide(types.front());
        if (isFollowedRedirect(response.status, hop.location)) {
            response.transferred = true;  // its body is not read
            return hop;
        }
        if (lengthKnown && announced > limits.maxBodyBytes) {
            fail(response, FetchFailure::tooLarge, "body larger than the limit");
            return hop;
        }
        if (lengthKnown && hopRequest.sink == nullptr) response.body.reserve(announced);
        BodyTarget body{response, hopRequest.sink};
        if (!readBody(request.get(), limits, deadline, body)) return hop;
        if (lengthKnown && body.received < announced) {
            fail(response, FetchFailure::reset,
                 "the connection closed before the whole body arrived");
            return hop;
        }
        response.transferred = true;
        return hop;
    }

private:
    using Clock = std::chrono::steady_clock;

    // The body, as it arrives: kept whole in the response, or handed piece by piece to `stream`.
    struct BodyTarget {
        HttpResponse& response;
        const BodySink* stream;
        std::size_t received = 0;
    };

    // With a certificate file, whether the server's certificate chains up to the file's and is
    // for the host of `address`. WinHTTP has checked the rest before it sent the request: it
    // offers no point at which the request could still be held back once the certificate is
    // known, so this comes after the send, before anything of the answer is read.
    bool certificateTrusted(HINTERNET request, const std::string& address,
                            HttpResponse& response) const {
        if (fileTrust_ == nullptr) return true;
        PCCERT_CONTEXT server = nullptr;
        DWORD size = sizeof server;
        DWORD error = ERROR_WINHTTP_SECURE_INVALID_CERT;
        if (::WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) &&
            server != nullptr) {
            error = fileTrust_->check(server, hostOf(address));
            ::CertFreeCertificateContext(server);
        }
        if (error == ERROR_SUCCESS) return true;
        fail(response, error);
        return false;
    }

    // A request for its address on a new connection, configured and with its cookies; false,
    // with the failure in `response`, when it can't be made.
    bool open(const HttpHopRequest& hopRequest, InternetHandle& connection, InternetHandle& request,
              bool& secure, HttpResponse& response) {
        const std::wstring url = wideOfUtf8(hopRequest.url);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = static_cast<DWORD>(-1);
        parts.dwHostNameLength = static_cast<DWORD>(-1);
        parts.dwUrlPathLength = static_cast<DWORD>(-1);
        parts.dwExtraInfoLength = static_cast<DWORD>(-1);
        if (url.empty() || !::WinHttpCrackUrl(url.c_str(), 0, 0, &parts) ||
            (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
            parts.dwHostNameLength == 0) {
            fail(response, FetchFailure::notHttp, "not an http or https address");
            return false;
        }
        if (session_ == nullptr) {
            fail(response, FetchFailure::other, "no HTTP session");
            return false;
        }
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring target = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        if (target.empty() || target[0] != L'/') target.insert(0, L"/");
        secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

        request.reset(nullptr);
        connection.reset(::WinHttpConnect(session_, host.c_str(), parts.nPort, 0));
        if (connection.get() == nullptr) {
            fail(response, ::GetLastError());
            return false;
        }
        const wchar_t* acceptTypes[] = {L"*/*", nullptr};
        request.reset(::WinHttpOpenRequest(
            connection.get(), L"GET", target.c_str(), L"HTTP/1.0", WINHTTP_NO_REFERER, acceptTypes,
            WINHTTP_FLAG_ESCAPE_DISABLE | (secure ? WINHTTP_FLAG_SECURE : 0)));
        if (request.get() == nullptr) {
            fail(response, ::GetLastError());
            return false;
        }
        configure(request.get(), hopRequest.limits, hopRequest.deadline);
        if (!hopRequest.cookieHeader.empty()) {
            const std::wstring line = L"Cookie: " + wideOfUtf8(hopRequest.cookieHeader);
            ::WinHttpAddRequestHeaders(request.get(), line.c_str(), static_cast<DWORD>(line.size()),
                                       WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
        }
        return true;
    }

    static DWORD millisecondsBefore(Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left > 1 ? static_cast<DWORD>(std::min<long long>(left, MAXDWORD)) : 1;
    }

    void configure(HINTERNET request, const HttpLimits& limits, Clock::time_point deadline) const {
        const DWORD left = millisecondsBefore(deadline);
        const int connectMs = static_cast<int>(
            std::min<DWORD>(static_cast<DWORD>(std::max<long>(limits.connectTimeoutMs, 1)), left));
        const int stallMs = static_cast<int>(std::min<DWORD>(
            static_cast<DWORD>(std::max<long>(limits.stallSeconds * 1000, 1)), left));
        ::WinHttpSetTimeouts(request, connectMs, connectMs, stallMs, stallMs);
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        ::WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
        // WinHTTP's own store would keep cookies without a cookie file, and send them beside
        // those of the file's header; the client's store does it all instead.
        DWORD features = WINHTTP_DISABLE_COOKIES;
        ::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
        if (!options_.caFile.empty()) {
            // WinHTTP trusts the system's store only: with a certificate file (tests) it lets
            // an unknown root pass and still checks the rest, the host name too; the chain is
            // then checked against the file (certificateTrusted).
            DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
            ::WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
        }
    }

    // WinHTTP has no limit on a whole transfer: each wait for the server is held to what is
    // left of it (and to the stall time).
    static void holdToDeadline(HINTERNET request, const HttpLimits& limits,
                               Clock::time_point deadline) {
        DWORD timeout =
            std::min<DWORD>(static_cast<DWORD>(std::max<long>(limits.stallSeconds * 1000, 1)),
                            millisecondsBefore(deadline));
        ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &timeout,
                           sizeof timeout);
    }

    static void failLate(HttpResponse& response) {
        fail(response, FetchFailure::timedOut, "the transfer took longer than its deadline");
    }

    static void failOrLate(HttpResponse& response, DWORD error, Clock::time_point deadline) {
        if (failureOf(error) == FetchFailure::timedOut && Clock::now() >= deadline) {
            failLate(response);
        } else {
            fail(response, error);
        }
    }

    // Reads to the end. A transfer slower than the stall rate for the stall time is given up;
    // a silent one ends with the receive timeout; any at the deadline.
    static bool readBody(HINTERNET request, const HttpLimits& limits, Clock::time_point deadline,
                         BodyTarget& body) {
        const auto stallTime = std::chrono::seconds(limits.stallSeconds);
        auto windowStart = Clock::now();
        std::size_t windowBytes = 0;
        std::uint8_t buffer[65536];
        for (;;) {
            holdToDeadline(request, limits, deadline);
            DWORD got = 0;
            if (!::WinHttpReadData(request, buffer, sizeof buffer, &got)) {
                failOrLate(body.response, ::GetLastError(), deadline);
                return false;
            }
            if (got == 0) return true;
            if (body.received + got > limits.maxBodyBytes) {
                fail(body.response, FetchFailure::tooLarge, "body larger than the limit");
                return false;
            }
            body.received += got;
            if (body.stream == nullptr) {
                body.response.body.insert(body.response.body.end(), buffer, buffer + got);
            } else if (!(*body.stream)(buffer, got)) {
                fail(body.response, FetchFailure::other, "the body could not be written");
                return false;
            }
            const auto now = Clock::now();
            if (now >= deadline) {
                failLate(body.response);
                return false;
            }
            windowBytes += got;
            if (now - windowStart >= stallTime) {
                const double seconds = std::chrono::duration<double>(now - windowStart).count();
                if (static_cast<double>(windowBytes) / seconds <
                    static_cast<double>(limits.stallBytesPerSecond)) {
                    fail(body.response, FetchFailure::timedOut, "the transfer stalled");
                    return false;
                }
                windowStart = now;
                windowBytes = 0;
            }
        }
    }

    const HttpClientOptions options_;
    HINTERNET session_ = nullptr;
    std::unique_ptr<CertificateFileTrust> fileTrust_;  // only with a certificate file
};

}  // namespace

std::string environmentCaFile() {
    return std::string();
}

std::unique_ptr<HttpTransport> makeHttpTransport(const HttpClientOptions& options) {
    return std::make_unique<WinHttpTransport>(options);
}

}  // namespace lansong
