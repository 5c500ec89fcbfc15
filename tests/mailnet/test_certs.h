// Certificates for the TLS tests, made by openssl in a temporary directory
// when first asked for: a test CA and leaves it signed (for localhost,
// 127.0.0.1 and ::1; for another host name; one out of date), and two
// self-signed certificates for localhost.
#pragma once

#include <string>

namespace mailnet::testing {

struct CertFiles {
    std::string cert;  // PEM
    std::string key;   // PEM
};

class TestCertificates {
  public:
    // The set for this test process; empty paths when openssl failed.
    static const TestCertificates& Get();

    std::string caFile;
    CertFiles good;       // signed by the CA, names localhost, 127.0.0.1 and ::1
    CertFiles otherHost;  // signed by the CA, names other.example only
    CertFiles expired;    // signed by the CA, good names, expired in 2020
    CertFiles selfA;      // self-signed, good names
    CertFiles selfB;      // another self-signed one, good names
    bool ok = false;
};

}  // namespace mailnet::testing
