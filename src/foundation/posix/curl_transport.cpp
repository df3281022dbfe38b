// The HTTP transport of Linux (http_transport.h): libcurl, one request a call, its handles
// kept idle for their connections, DNS and TLS sessions shared, the certificates read once.
#include "foundation/http_transport.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lansong {
namespace {

// libcurl's global set-up is not safe to run twice at once; it runs once, before the first client.
void setUpLibcurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// The certificates a client trusts, read once for all its connections. Left to libcurl, every
// new connection reads the whole bundle again (its own cache is skipped while a certificate
// folder is set, as Debian's libcurl sets one), and threads doing that at once contend for
// OpenSSL's locks: most of a job's CPU over https went there.
class TrustedCertificates {
public:
    // `file` in place of libcurl's bundle when not empty; libcurl's folder applies either way,
    // as it does for curl --cacert.
    explicit TrustedCertificates(std::string file) : file_(std::move(file)) {}
    TrustedCertificates(const TrustedCertificates&) = delete;
    TrustedCertificates& operator=(const TrustedCertificates&) = delete;
    ~TrustedCertificates() { X509_STORE_free(store_); }

    // Hands the shared store to a connection's context; false when the file can't be read.
    bool lendTo(SSL_CTX* context) {
        std::call_once(loaded_, [this] { load(); });
        if (store_ == nullptr || X509_STORE_up_ref(store_) != 1) return false;
        SSL_CTX_set_cert_store(context, store_);
        return true;
    }

    static CURLcode onContext(CURL*, void* context, void* self) {
        return static_cast<TrustedCertificates*>(self)->lendTo(static_cast<SSL_CTX*>(context))
                   ? CURLE_OK
                   : CURLE_SSL_CACERT_BADFILE;
    }

private:
    void load() {
        CURL* probe = curl_easy_init();
        if (probe == nullptr) return;
        char* builtInFile = nullptr;
        char* builtInFolder = nullptr;
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &builtInFile);
        curl_easy_getinfo(probe, CURLINFO_CAPATH, &builtInFolder);
        if (file_.empty() && builtInFile != nullptr) file_ = builtInFile;
        const std::string folder = builtInFolder != nullptr ? builtInFolder : "";
        curl_easy_cleanup(probe);

        X509_STORE* store = X509_STORE_new();
        if (store == nullptr) return;
        const bool fileRead = file_.empty() || X509_STORE_load_file(store, file_.c_str()) == 1;
        if (!folder.empty()) X509_STORE_load_path(store, folder.c_str());
        // libcurl's own settings for a store it fills.
        X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        if (!fileRead) {
            X509_STORE_free(store);
            return;
        }
        store_ = store;
    }

    std::string file_;
    std::once_flag loaded_;
    X509_STORE* store_ = nullptr;
};

// DNS answers and TLS sessions are shared by every thread through one share object. The
// connection cache is not: libcurl's shared connection cache is not safe across threads (a
// known bug of libcurl), so connections stay with the idle handles, which pass from one fetch
// to the next whatever the thread; a handle is used by one fetch at a time.
struct CurlMachinery {
    explicit CurlMachinery(const HttpClientOptions& clientOptions)
        : options(clientOptions), userAgent(userAgentOf(options)) {
        setUpLibcurl();
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &CurlMachinery::lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &CurlMachinery::unlock);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    CurlMachinery(const CurlMachinery&) = delete;
    CurlMachinery& operator=(const CurlMachinery&) = delete;
    ~CurlMachinery() {
        for (CURL* handle : idle) curl_easy_cleanup(handle);
        curl_share_cleanup(share);
    }

    CURL* take() {
        {
            const std::lock_guard<std::mutex> guard(idleMutex);
            if (!idle.empty()) {
                CURL* handle = idle.back();
                idle.pop_back();
                return handle;
            }
        }
        return curl_easy_init();
    }

    // Options go back to their defaults, so none points at a finished fetch's buffers.
    void give(CURL* handle) {
        curl_easy_reset(handle);
        const std::lock_guard<std::mutex> guard(idleMutex);
        if (idle.size() < kMostIdle) {
            idle.push_back(handle);
            return;
        }
        curl_easy_cleanup(handle);
    }

    // A handle for one fetch, given back when the fetch is over.
    class Lease {
    public:
        explicit Lease(CurlMachinery& machinery)
            : machinery_(machinery), handle_(machinery.take()) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            if (handle_ != nullptr) machinery_.give(handle_);
        }
        CURL* get() const { return handle_; }

    private:
        CurlMachinery& machinery_;
        CURL* handle_;
    };

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CurlMachinery*>(self)->shareMutexes[index(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CurlMachinery*>(self)->shareMutexes[index(data)].unlock();
    }
    static std::size_t index(curl_lock_data data) {
        return static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST;
    }

    // As many as may run at once, so that a job's connections all stay open between two lines.
    static constexpr std::size_t kMostIdle = 64;
    const HttpClientOptions options;
    const std::string userAgent;
    CURLSH* share = nullptr;
    TrustedCertificates trusted{options.caFile};
    std::array<std::mutex, CURL_LOCK_DATA_LAST> shareMutexes;
    std::mutex idleMutex;
    std::vector<CURL*> idle;
};

// The URL when it is an http or https one that libcurl can parse; empty when not.
std::string requestUrl(const std::string& url) {
    if (url.empty()) return std::string();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::string();
    }
    char* scheme = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        return std::string();
    }
    const std::string name(scheme);
    curl_free(scheme);
    if (name != "http" && name != "https") return std::string();
    return url;
}

// The value of the answer's header `name` with the index `index`; false when there is none.
bool headerValue(CURL* handle, const char* name, std::size_t index, std::string& value) {
    curl_header* header = nullptr;
    if (curl_easy_header(handle, name, index, CURLH_HEADER, -1, &header) != CURLHE_OK ||
        header == nullptr) {
        return false;
    }
    value = header->value;
    return true;
}

struct BodyTarget {
    CURL* handle;
    Bytes* body;             // kept whole here, unless
    const BodySink* stream;  // it goes out piece by piece
    std::size_t limit;
    std::size_t received = 0;
    bool overflow = false;
    bool refused = false;  // the stream did not take a piece
    bool reserved = false;
    bool started = false;
    bool passing = false;  // a redirect that is followed: its body is no part of the answer
};

// What was wrong with the server's certificate, from OpenSSL's verdict on its chain. A chain
// that passed was refused by libcurl's own check of the host name, which libcurl 7.88 makes
// before it takes the verdict, leaving it "unspecified".
FetchFailure certificateFailure(long verifyResult) {
    switch (verifyResult) {
        case X509_V_OK:
        case X509_V_ERR_UNSPECIFIED:
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return FetchFailure::certificateNameMismatch;
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return FetchFailure::certificateExpired;
        default:
            return FetchFailure::certificateUntrusted;
    }
}

FetchFailure failureOf(CURLcode code, long osError, long verifyResult, bool overflow) {
    if (overflow) return FetchFailure::tooLarge;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return FetchFailure::nameNotFound;
        case CURLE_COULDNT_CONNECT:
            return osError == ECONNREFUSED ? FetchFailure::refused : FetchFailure::connectFailed;
        case CURLE_OPERATION_TIMEDOUT:
            return FetchFailure::timedOut;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return FetchFailure::reset;
        case CURLE_FILESIZE_EXCEEDED:
            return FetchFailure::tooLarge;
        case CURLE_PEER_FAILED_VERIFICATION:
            return certificateFailure(verifyResult);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return FetchFailure::tls;
        default:
            return FetchFailure::other;
    }
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodyTarget*>(user);
    const std::size_t length = size * count;
    if (!sink->started) {
        sink->started = true;
        long status = 0;
        curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
        std::string location;
        sink->passing = headerValue(sink->handle, "Location", 0, location) &&
                        isFollowedRedirect(status, location);
    }
    if (sink->passing) return length;
    if (sink->received + length > sink->limit) {
        sink->overflow = true;
        return 0;  // makes libcurl stop with a write error
    }
    sink->received += length;
    if (sink->stream != nullptr) {
        if ((*sink->stream)(reinterpret_cast<const std::uint8_t*>(data), length)) return length;
        sink->refused = true;
        return 0;
    }
    if (!sink->reserved) {
        sink->reserved = true;
        curl_off_t announced = -1;
        curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > 0 && static_cast<std::size_t>(announced) <= sink->limit) {
            sink->body->reserve(static_cast<std::size_t>(announced));
        }
    }
    sink->body->insert(sink->body->end(), data, data + length);
    return length;
}

// One GET per call, through libcurl's easy interface; redirects are the client's to follow.
class CurlTransport final : public HttpTransport {
public:
    explicit CurlTransport(const HttpClientOptions& options) : machinery_(options) {}

    HttpHop send(const HttpHopRequest& request) override {
        HttpHop hop;
        HttpResponse& response = hop.response;
        const std::string url = requestUrl(request.url);
        if (url.empty()) {
            response.error = "not an http or https address";
            response.failure = FetchFailure::notHttp;
            return hop;
        }
        const CurlMachinery::Lease pooled(machinery_);
        CURL* const h = pooled.get();
        if (h == nullptr) {
            response.error = "no HTTP handle";
            response.failure = FetchFailure::other;
            return hop;
        }
        BodyTarget sink{h, &response.body, request.sink, request.limits.maxBodyBytes};
        if (!perform(h, url, request, sink, response)) return hop;
        response.transferred = true;
        if (response.status >= 300 && response.status <= 399) {
            headerValue(h, "Location", 0, hop.location);
        }
        if (request.keepsSetCookies) {
            std::string value;
            for (std::size_t i = 0; headerValue(h, "Set-Cookie", i, value); ++i) {
                hop.setCookies.push_back(value);
            }
        }
        return hop;
    }

private:
    using Clock = std::chrono::steady_clock;

    // One request; false, with the failure in `response`, when it did not complete.
    bool perform(CURL* h, const std::string& url, const HttpHopRequest& request, BodyTarget& sink,
                 HttpResponse& response) {
        const HttpLimits& limits = request.limits;
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
            curl_slist_append(curl_slist_append(nullptr, "Accept: */*"), "Connection: keep-alive"),
            &curl_slist_free_all);
        char errorBuffer[CURL_ERROR_SIZE] = {};
        const std::string& caFile = machinery_.options.caFile;
        // What is left of the whole fetch's time; 0 is none at all.
        const long leftMs =
            request.deadline == Clock::time_point::max()
                ? 0L
                : std::max<long>(
                      1, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               request.deadline - Clock::now())
                                               .count()));

        curl_easy_setopt(h, CURLOPT_SHARE, machinery_.share);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(h, CURLOPT_USERAGENT, machinery_.userAgent.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.stallBytesPerSecond);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, leftMs);
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.maxBodyBytes));
        // The client's one store in place of libcurl's bundle and folder; a libcurl built on
        // another TLS library reads them itself.
        if (curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &TrustedCertificates::onContext) ==
            CURLE_OK) {
            curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &machinery_.trusted);
            curl_easy_setopt(h, CURLOPT_CAINFO, static_cast<char*>(nullptr));
            curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<char*>(nullptr));
        } else if (!caFile.empty()) {
            curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
        }
        if (!request.cookieHeader.empty()) {
            curl_easy_setopt(h, CURLOPT_COOKIE, request.cookieHeader.c_str());
        }
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 64L * 1024);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

        const CURLcode rc = curl_easy_perform(h);
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
        const char* contentType = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK &&
            contentType != nullptr) {
            response.contentType = contentType;
        }
        curl_off_t retryAfter = 0;
        if (curl_easy_getinfo(h, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0) {
            response.retryAfterSeconds = static_cast<long>(retryAfter);
        }
        // The buffer is the caller's no longer once this returns.
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
        if (rc != CURLE_OK) {
            long osError = 0;
            curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osError);
            long verifyResult = X509_V_OK;
            curl_easy_getinfo(h, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
            response.failure = failureOf(rc, osError, verifyResult, sink.overflow);
            response.error = sink.overflow            ? "body larger than the limit"
                             : sink.refused           ? "the body could not be written"
                             : errorBuffer[0] != '\0' ? errorBuffer
                                                      : curl_easy_strerror(rc);
            response.body.clear();  // a part of a body is never taken for the whole
            return false;
        }
        return true;
    }

    CurlMachinery machinery_;
};

}  // namespace

std::string environmentCaFile() {
    for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return std::string();
}

std::unique_ptr<HttpTransport> makeHttpTransport(const HttpClientOptions& options) {
    return std::make_unique<CurlTransport>(options);
}

}  // namespace lansong
