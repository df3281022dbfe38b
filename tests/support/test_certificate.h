// A self-signed certificate for 127.0.0.1 and localhost, made once per test process, and
// certificates made to order: for other names, out of date, or signed by another.
#pragma once

#include <string>

namespace lansong::testing {

struct TestCertificate {
    std::string certificateFile;  // PEM; also the file a client trusts
    std::string privateKeyFile;   // PEM
    // What a server sends: the certificate, then its issuer's when it has one (PEM).
    std::string chainFile;
};

const TestCertificate& testCertificate();

struct CertificateOrder {
    std::string names = "IP:127.0.0.1,DNS:localhost";  // its subject alternative names
    long validFromSeconds = -60L * 60;                 // from now
    long validToSeconds = 365L * 24 * 60 * 60;
    // Signed by this one, made without an issuer (a CA); else its own CA.
    const TestCertificate* issuer = nullptr;
};

// A new certificate each call; its files stay until the process ends.
TestCertificate makeTestCertificate(const CertificateOrder& order);

}  // namespace lansong::testing
