// A self-signed certificate for 127.0.0.1 and localhost, made once per test process.
#pragma once

#include <string>

namespace lansong::testing {

struct TestCertificate {
    std::string certificateFile;  // PEM; also the file a client trusts
    std::string privateKeyFile;   // PEM
};

const TestCertificate& testCertificate();

}  // namespace lansong::testing
