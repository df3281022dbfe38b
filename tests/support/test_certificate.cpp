#include "support/test_certificate.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "support/temp_folder.h"

namespace lansong::testing {
namespace {

// The free function is a template argument, so the deleter holds no data and the unique_ptr stays
// as small as a raw pointer.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void writePem(const std::string& path, const std::function<bool(FILE*)>& write) {
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "open PEM file");
    const bool written = write(file);
    // fclose comes first in the condition, so the file is closed even when the write failed. Its
    // result counts too, since buffered data may fail only at this flush.
    check(std::fclose(file) == 0 && written, "write PEM file");
}

KeyPtr readKey(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    check(file != nullptr, "open key file");
    KeyPtr key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    check(key != nullptr, "read key");
    return key;
}

CertPtr readCertificate(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    check(file != nullptr, "open certificate file");
    CertPtr certificate(PEM_read_X509(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    check(certificate != nullptr, "read certificate");
    return certificate;
}

TempFolder& certificateFolder() {
    // The folder and the files stay until the process ends.
    static TempFolder folder;
    return folder;
}

TestCertificate makeCertificate(const CertificateOrder& order) {
    static std::mutex numbering;
    static int made = 0;
    std::string stem;
    {
        const std::lock_guard<std::mutex> lock(numbering);
        stem = "certificate-" + std::to_string(made++);
    }
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    check(key != nullptr, "key");

    CertPtr certificate(X509_new());
    X509* x = certificate.get();
    check(X509_set_version(x, X509_VERSION_3) == 1, "version");
    // A random serial, so a client never mixes two runs' certificates up.
    std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>> serial(BN_new());
    check(BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
    check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(x)) != nullptr, "serial");
    check(X509_gmtime_adj(X509_getm_notBefore(x), order.validFromSeconds) != nullptr, "not before");
    check(X509_gmtime_adj(X509_getm_notAfter(x), order.validToSeconds) != nullptr, "not after");
    X509_NAME* name = X509_get_subject_name(x);
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(stem.c_str()), -1, -1,
                                     0) == 1,
          "name");
    CertPtr issuerCertificate;
    KeyPtr issuerKey;
    if (order.issuer != nullptr) {
        issuerCertificate = readCertificate(order.issuer->certificateFile);
        issuerKey = readKey(order.issuer->privateKeyFile);
    }
    X509* signer = issuerCertificate != nullptr ? issuerCertificate.get() : x;
    check(X509_set_issuer_name(x, X509_get_subject_name(signer)) == 1, "issuer");
    check(X509_set_pubkey(x, key.get()) == 1, "public key");
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, signer, x, nullptr, nullptr, 0);
    const auto extend = [&](int nid, const char* value) {
        ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        check(extension != nullptr, "extension");
        check(X509_add_ext(x, extension.get(), -1) == 1, "add extension");
    };
    if (order.issuer == nullptr) {
        // Its own trust anchor: the client trusts this one file and nothing signs above it.
        extend(NID_basic_constraints, "critical,CA:TRUE");
        extend(NID_key_usage, "critical,digitalSignature,keyCertSign");
    } else {
        extend(NID_basic_constraints, "critical,CA:FALSE");
        extend(NID_key_usage, "critical,digitalSignature");
    }
    extend(NID_ext_key_usage, "serverAuth");
    extend(NID_subject_key_identifier, "hash");
    if (order.issuer != nullptr) extend(NID_authority_key_identifier, "keyid");
    extend(NID_subject_alt_name, order.names.c_str());
    EVP_PKEY* signingKey = issuerKey != nullptr ? issuerKey.get() : key.get();
    check(X509_sign(x, signingKey, EVP_sha256()) > 0, "sign");

    const TempFolder& folder = certificateFolder();
    TestCertificate files{folder.native(stem + ".pem"), folder.native(stem + "-key.pem"),
                          folder.native(stem + "-chain.pem")};
    writePem(files.certificateFile, [&](FILE* f) { return PEM_write_X509(f, x) == 1; });
    writePem(files.privateKeyFile, [&](FILE* f) {
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    writePem(files.chainFile, [&](FILE* f) {
        return PEM_write_X509(f, x) == 1 &&
               (issuerCertificate == nullptr || PEM_write_X509(f, issuerCertificate.get()) == 1);
    });
    return files;
}

}  // namespace

const TestCertificate& testCertificate() {
    static TestCertificate certificate;
    static std::once_flag once;
    std::call_once(once, [] { certificate = makeCertificate(CertificateOrder()); });
    return certificate;
}

TestCertificate makeTestCertificate(const CertificateOrder& order) {
    return makeCertificate(order);
}

}  // namespace lansong::testing
