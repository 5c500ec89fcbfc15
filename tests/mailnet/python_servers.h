// The SMTP and FTP servers of the tests (aiosmtpd and pyftpdlib, run by the
// Debian Python), and the email-package judge of what the SMTP server got.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/server_fixture.h"

namespace mailnet::testing {

// aiosmtpd storing each accepted message in a directory.
class SmtpSink {
  public:
    // The options of smtp_sink.py ("--tls", cert, key, "--auth", ...).
    explicit SmtpSink(std::vector<std::string> options = {}) : options_(std::move(options)) {}
    bool Start();
    uint16_t Port() const { return port_; }
    std::string Log() const { return process_.Log(); }

    struct Envelope {
        std::string helo;
        std::string from;
        std::vector<std::string> rcpts;
        int session = 0;
        int helosInSession = 0;
    };
    // The messages received so far, in order.
    int Count() const;
    Envelope EnvelopeOf(int n) const;  // 1-based
    std::string DataOf(int n) const;   // the DATA as stored
    std::string DataPath(int n) const;

  private:
    std::vector<std::string> options_;
    mavo::testing::TempDir dir_{"mavosmtp"};
    mavo::testing::ServerProcess process_;
    uint16_t port_ = 0;
};

// pyftpdlib serving a directory to one account.
class FtpServer {
  public:
    static constexpr const char* kUser = "ftpuser";
    static constexpr const char* kPassword = "ftppass";

    // Writes a file the server offers.
    void Put(const std::string& name, const std::string& bytes);
    bool Start();
    uint16_t Port() const { return port_; }
    std::string Log() const { return process_.Log(); }

  private:
    mavo::testing::TempDir dir_{"mavoftp"};
    mavo::testing::ServerProcess process_;
    uint16_t port_ = 0;
};

// The facts mail_judge.py prints about a stored message.
class MailFacts {
  public:
    // `codec` is the Python codec for text parts without a charset.
    MailFacts(const std::string& path, const std::string& codec);
    bool Has(const std::string& key) const { return facts_.count(key) != 0; }
    std::string Get(const std::string& key) const;
    // The header names in order.
    std::vector<std::string> HeaderNames() const;
    // The decoded text of the first header with this name ("" if none).
    std::string HeaderText(const std::string& name) const;
    std::string HeaderRaw(const std::string& name) const;
    const std::string& Error() const { return error_; }

  private:
    std::map<std::string, std::string> facts_;
    std::string error_;
};

// Runs a script under the Debian Python; its standard output.
std::string RunPython(const std::vector<std::string>& args, int* status = nullptr);
// A test file next to this one.
std::string TestScript(const std::string& name);

}  // namespace mailnet::testing
