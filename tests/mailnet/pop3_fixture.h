// A real mail server for the tests: dovecot in the foreground, configured in
// a temporary directory (POP3, and IMAP when asked; plaintext login, no TLS
// unless asked, one static password for every user, a maildir per user).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/server_fixture.h"

namespace mailnet::testing {

class Pop3Server {
  public:
    static constexpr const char* kPassword = "secret";

    Pop3Server();
    ~Pop3Server();

    // Puts messages (raw bytes, one per entry, in server order) into the
    // user's maildir. Call before Start() or for a user not yet logged in.
    void Seed(const std::string& user, const std::vector<std::string>& messages);
    // Before Start(): requires TLS (ssl = required) with this certificate,
    // STLS on Port() and POP3S on TlsPort().
    void UseTls(const std::string& certFile, const std::string& keyFile) {
        cert_ = certFile;
        key_ = keyFile;
    }
    // Before Start(): listens on ::1 as well.
    void AlsoIpv6() { ipv6_ = true; }
    // Before Start(): serves IMAP too, on ImapPort() (and IMAPS on
    // ImapTlsPort() with UseTls), with the folders "Trash" (\Trash) and
    // "Sent" (\Sent). `capabilities`, when given, is what the server
    // announces instead of its own list.
    void AlsoImap(std::string capabilities = {}) {
        imap_ = true;
        imapCapabilities_ = std::move(capabilities);
    }
    // Starts dovecot; false (with the log in Log()) when it does not listen.
    bool Start();
    uint16_t Port() const { return port_; }
    uint16_t TlsPort() const { return tlsPort_; }
    uint16_t ImapPort() const { return imapPort_; }
    uint16_t ImapTlsPort() const { return imapTlsPort_; }
    // Stops the server (Restart() starts it again on the same ports and mail).
    void Stop() { process_.Stop(); }
    bool Restart();
    // With the server stopped: gives the user's INBOX another UIDVALIDITY
    // (one more than now), as a server that lost its UID list does.
    void ChangeUidValidity(const std::string& user);
    // The path of the user's maildir (its "cur", "new" and folders).
    std::string MaildirOf(const std::string& user) const;
    std::string Log() const;
    // The numbers (1-based, in seeded order) of the user's messages still in
    // the maildir.
    std::set<int> Remaining(const std::string& user) const;
    const std::string& Dir() const { return dir_.Path(); }

  private:
    mavo::testing::TempDir dir_{"mavopop"};
    mavo::testing::ServerProcess process_;
    uint16_t port_ = 0;
    uint16_t tlsPort_ = 0;
    std::string cert_, key_;
    bool ipv6_ = false;
    bool imap_ = false;
    std::string imapCapabilities_;
    uint16_t imapPort_ = 0;
    uint16_t imapTlsPort_ = 0;
    unsigned mailUid_ = 0;
    unsigned mailGid_ = 0;
};

}  // namespace mailnet::testing
