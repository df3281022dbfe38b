/*
 * Makes a self-signed certificate for localhost with OpenSSL and stores it and its private key as
 * PEM files in a temporary folder. The first request generates them, and later ones in the same
 * process get the same two paths. Building follows a fixed order: key, names and dates, public
 * key, extensions, signature, files. Each failed step throws, and the owning pointers free what
 * had been made.
 */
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

void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is given as both issuer and subject because it signs itself. The subject
    // also supplies the public key that the "hash" identifier is computed from.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    check(extension != nullptr, "extension");
    // The certificate takes a copy, so extension still frees its own; -1 appends at the end.
    check(X509_add_ext(certificate, extension.get(), -1) == 1, "add extension");
}

void writePem(const std::string& path, const std::function<bool(FILE*)>& write) {
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "open PEM file");
    const bool written = write(file);
    // fclose comes first in the condition, so the file is closed even when the write failed. Its
    // result counts too, since buffered data may fail only at this flush.
    check(std::fclose(file) == 0 && written, "write PEM file");
}

TestCertificate makeCertificate(const TempFolder& folder) {
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    check(key != nullptr, "key");

    CertPtr certificate(X509_new());
    X509* x = certificate.get();
    // Extensions exist only from version 3 on.
    check(X509_set_version(x, X509_VERSION_3) == 1, "version");
    // A random serial, so a client never mixes two runs' certificates up.
    std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>> serial(BN_new());
    // At most 63 bits, so the serial is not negative and fits in 8 bytes.
    check(BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
    check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(x)) != nullptr, "serial");
    // An hour back, so clocks that differ a little still accept it.
    check(X509_gmtime_adj(X509_getm_notBefore(x), -60L * 60) != nullptr, "not before");
    // Counted from now: 365 * 24 * 60 * 60 = 31,536,000 seconds, a year ahead.
    check(X509_gmtime_adj(X509_getm_notAfter(x), 365L * 24 * 60 * 60) != nullptr, "not after");
    // Points into the certificate, so changes apply to it directly and it must not be freed here.
    X509_NAME* name = X509_get_subject_name(x);
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                                     0) == 1,
          "name");
    // Issuer equal to subject is what marks the certificate as self-issued, so the name has to be
    // complete by now.
    check(X509_set_issuer_name(x, name) == 1, "issuer");
    // Must come before the subject key identifier, which hashes this key.
    check(X509_set_pubkey(x, key.get()) == 1, "public key");
    // Its own trust anchor: the client trusts this one file and nothing signs above it.
    addExtension(x, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(x, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(x, NID_ext_key_usage, "serverAuth");
    addExtension(x, NID_subject_key_identifier, "hash");
    // Clients match the host they connect to against these entries, so both the address and the
    // name need one.
    addExtension(x, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Last, because the signature covers all the fields above and a later change would invalidate
    // it. Success returns the signature's length, hence the test for more than 0.
    check(X509_sign(x, key.get(), EVP_sha256()) > 0, "sign");

    TestCertificate files{folder.native("certificate.pem"), folder.native("key.pem")};
    writePem(files.certificateFile, [&](FILE* f) { return PEM_write_X509(f, x) == 1; });
    writePem(files.privateKeyFile, [&](FILE* f) {
        // No cipher and no passphrase: the key is written unencrypted, so a server can load it
        // without a prompt.
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    return files;
}

}  // namespace

const TestCertificate& testCertificate() {
    // The folder and the files stay until the process ends.
    static TempFolder folder;
    static TestCertificate certificate;
    static std::once_flag once;
    // Threads arriving together wait for the one that generates. If it throws, the flag stays
    // unset and the next call tries again.
    std::call_once(once, [] { certificate = makeCertificate(folder); });
    return certificate;
}

}  // namespace lansong::testing
