// The checks of a server certificate against one PEM file's certificate, for WinHTTP (see
// certificate_file_trust.h).
#include "foundation/win32/certificate_file_trust.h"

#include <winhttp.h>

#include <cstring>

#include "foundation/files.h"
#include "foundation/native_path.h"

namespace lansong {
namespace {

// The first certificate of a PEM file; nullptr when there is none.
PCCERT_CONTEXT certificateOfFile(const std::string& path) {
    const Bytes pem = readFile(textOfNativePath(path));
    if (pem.empty()) return nullptr;
    DWORD size = 0;
    const auto* text = reinterpret_cast<const char*>(pem.data());
    const auto length = static_cast<DWORD>(pem.size());
    if (!::CryptStringToBinaryA(text, length, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                                nullptr)) {
        return nullptr;
    }
    Bytes der(size);
    if (!::CryptStringToBinaryA(text, length, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                                nullptr)) {
        return nullptr;
    }
    return ::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size);
}

bool sameCertificate(PCCERT_CONTEXT a, PCCERT_CONTEXT b) {
    // Byte for byte: issuer and serial number alone are easily copied.
    return a->cbCertEncoded == b->cbCertEncoded &&
           std::memcmp(a->pbCertEncoded, b->pbCertEncoded, a->cbCertEncoded) == 0;
}

DWORD errorOfChain(DWORD trust) {
    if (trust == CERT_TRUST_NO_ERROR) return ERROR_SUCCESS;
    if ((trust & CERT_TRUST_IS_NOT_TIME_VALID) != 0) return ERROR_WINHTTP_SECURE_CERT_DATE_INVALID;
    if ((trust & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN)) != 0) {
        return ERROR_WINHTTP_SECURE_INVALID_CA;
    }
    if ((trust & CERT_TRUST_IS_REVOKED) != 0) return ERROR_WINHTTP_SECURE_CERT_REVOKED;
    return ERROR_WINHTTP_SECURE_INVALID_CERT;
}

DWORD errorOfPolicy(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return ERROR_SUCCESS;
        case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
            return ERROR_WINHTTP_SECURE_CERT_CN_INVALID;
        case static_cast<DWORD>(CERT_E_EXPIRED):
            return ERROR_WINHTTP_SECURE_CERT_DATE_INVALID;
        case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
        case static_cast<DWORD>(CERT_E_CHAINING):
            return ERROR_WINHTTP_SECURE_INVALID_CA;
        case static_cast<DWORD>(CERT_E_REVOKED):
            return ERROR_WINHTTP_SECURE_CERT_REVOKED;
        default:
            return ERROR_WINHTTP_SECURE_INVALID_CERT;
    }
}

}  // namespace

CertificateFileTrust::CertificateFileTrust(const std::string& pemFile)
    : root_(certificateOfFile(pemFile)) {
    if (root_ == nullptr) return;
    roots_ = ::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
    if (roots_ == nullptr ||
        !::CertAddCertificateContextToStore(roots_, root_, CERT_STORE_ADD_ALWAYS, nullptr)) {
        return;
    }
    // An engine whose only root is the file's certificate: the system's roots count for nothing.
    CERT_CHAIN_ENGINE_CONFIG config{};
    config.cbSize = sizeof config;
    config.hExclusiveRoot = roots_;
    if (!::CertCreateCertificateChainEngine(&config, &engine_)) engine_ = nullptr;
}

CertificateFileTrust::~CertificateFileTrust() {
    if (engine_ != nullptr) ::CertFreeCertificateChainEngine(engine_);
    if (roots_ != nullptr) ::CertCloseStore(roots_, 0);
    if (root_ != nullptr) ::CertFreeCertificateContext(root_);
}

DWORD CertificateFileTrust::check(PCCERT_CONTEXT server, const std::wstring& host) const {
    if (engine_ == nullptr || server == nullptr) return ERROR_WINHTTP_SECURE_INVALID_CA;
    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    char* usages[] = {serverAuth};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // The server's store holds the intermediate certificates it sent.
    if (!::CertGetCertificateChain(engine_, server, nullptr, server->hCertStore, &para, 0, nullptr,
                                   &chain)) {
        return ERROR_WINHTTP_SECURE_INVALID_CERT;
    }
    DWORD error = errorOfChain(chain->TrustStatus.dwErrorStatus);
    if (error == ERROR_SUCCESS) {
        const CERT_SIMPLE_CHAIN* simple = chain->cChain == 1 ? chain->rgpChain[0] : nullptr;
        if (simple == nullptr || simple->cElement == 0 ||
            !sameCertificate(simple->rgpElement[simple->cElement - 1]->pCertContext, root_)) {
            error = ERROR_WINHTTP_SECURE_INVALID_CA;
        }
    }
    if (error == ERROR_SUCCESS) {
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
        ssl.cbSize = sizeof ssl;
        ssl.dwAuthType = AUTHTYPE_SERVER;
        ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
        CERT_CHAIN_POLICY_PARA policy{};
        policy.cbSize = sizeof policy;
        policy.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS status{};
        status.cbSize = sizeof status;
        error = ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)
                    ? errorOfPolicy(status.dwError)
                    : ERROR_WINHTTP_SECURE_INVALID_CERT;
    }
    ::CertFreeCertificateChain(chain);
    return error;
}

}  // namespace lansong
