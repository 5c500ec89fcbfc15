/*
 * Runs the openssl command line to build a small certificate authority, the leaves it signs and
 * two self-signed certificates, all in one temporary directory. The first call of Get does the
 * work and later calls return the same object. Each CA-signed leaf goes through two steps, a
 * request with its key and then the signing, which needs the CA files to exist already. Success of
 * the whole chain ends up in one flag.
 */
#include "test_certs.h"

#include <cstdlib>
#include <fstream>

#include "platform/testing/server_fixture.h"

namespace mailnet::testing {
namespace {

// Both address forms are listed because a client that connects by number is checked against the IP
// entries, not the DNS name.
constexpr const char* kGoodNames = "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1";

// The command passes through a shell with its output discarded, so paths in it must hold no spaces
// or shell characters.
bool Run(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A key and a certificate request for `cn` in dir/name.{key,csr}.
bool Request(const std::string& dir, const std::string& name, const std::string& cn) {
    return Run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
               dir + "/" + name + ".key -out " + dir + "/" + name + ".csr -subj /CN=" + cn);
}

// Signs dir/name.csr with the CA, for the names in `ext`.
bool Sign(const std::string& dir, const std::string& name, const std::string& ext) {
    // Signing a request does not take over names from it, so they come from this extension file.
    Write(dir + "/" + name + ".ext", ext + "\n");
    return Run("openssl x509 -req -in " + dir + "/" + name + ".csr -CA " + dir + "/ca.pem -CAkey " +
               dir + "/ca.key -CAcreateserial -days 3 -sha256 -extfile " + dir + "/" + name +
               ".ext -out " + dir + "/" + name + ".pem");
}

// Signs with fixed dates in the past (openssl ca takes dates).
bool SignExpired(const std::string& dir, const std::string& name, const std::string& ext) {
    Write(dir + "/" + name + ".ext", ext + "\n");
    // "openssl ca" keeps its records in files that must exist beforehand; an empty index means
    // nothing issued yet.
    Write(dir + "/index.txt", "");
    Write(dir + "/serial", "1000\n");
    Write(dir + "/ca.cnf", "[ca]\ndefault_ca = d\n[d]\ndatabase = " + dir +
                               "/index.txt\nnew_certs_dir = " + dir + "\nserial = " + dir +
                               "/serial\ndefault_md = sha256\npolicy = p\n"
                               "unique_subject = no\n[p]\ncommonName = supplied\n");
    return Run("openssl ca -batch -notext -config " + dir + "/ca.cnf -cert " + dir +
               "/ca.pem -keyfile " + dir + "/ca.key -in " + dir + "/" + name + ".csr -out " + dir +
               "/" + name + ".pem -startdate 20200101000000Z -enddate 20200102000000Z -extfile " +
               dir + "/" + name + ".ext");
}

bool SelfSigned(const std::string& dir, const std::string& name) {
    return Run(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3 "
        "-keyout " +
        dir + "/" + name + ".key -out " + dir + "/" + name + ".pem -subj /CN=localhost " +
        "-addext " + kGoodNames);
}

CertFiles FilesOf(const std::string& dir, const std::string& name) {
    return {dir + "/" + name + ".pem", dir + "/" + name + ".key"};
}

}  // namespace

// The directory is constructed before the certificates and so destroyed after them; its files last
// until the process ends.
const TestCertificates& TestCertificates::Get() {
    static mavo::testing::TempDir dir("mavocert");
    static const TestCertificates certs = [] {
        TestCertificates c;
        const std::string& d = dir.Path();
        // The chain stops at the first command that fails.
        c.ok = Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                   "-days 3 -keyout " +
                   d + "/ca.key -out " + d +
                   "/ca.pem -subj '/CN=Mavo Test CA' -addext basicConstraints=critical,CA:TRUE "
                   "-addext keyUsage=critical,keyCertSign,cRLSign") &&
               Request(d, "good", "localhost") && Sign(d, "good", kGoodNames) &&
               Request(d, "other", "other.example") &&
               Sign(d, "other", "subjectAltName=DNS:other.example") &&
               Request(d, "expired", "localhost") && SignExpired(d, "expired", kGoodNames) &&
               SelfSigned(d, "selfA") && SelfSigned(d, "selfB");
        // Paths are filled in whatever ok says, so callers check ok first.
        c.caFile = d + "/ca.pem";
        c.good = FilesOf(d, "good");
        c.otherHost = FilesOf(d, "other");
        c.expired = FilesOf(d, "expired");
        c.selfA = FilesOf(d, "selfA");
        c.selfB = FilesOf(d, "selfB");
        return c;
    }();
    return certs;
}

}  // namespace mailnet::testing
