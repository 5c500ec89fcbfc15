// Python's imaplib as a second device on the test IMAP server
// (imap_device.py).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mailnet::testing {

class ImapDevice {
  public:
    ImapDevice(uint16_t port, std::string user, std::string password)
        : port_(port), user_(std::move(user)), password_(std::move(password)) {}

    // UID -> flags (as the server lists them) of a folder's messages.
    std::map<uint32_t, std::string> Uids(const std::string& folder = "INBOX") const;
    void Store(uint32_t uid, bool add, const std::string& flag,
               const std::string& folder = "INBOX") const;
    // The new message's UID.
    uint32_t Append(const std::string& folder, const std::string& bytes,
                    const std::string& flags = "") const;
    void Delete(uint32_t uid, const std::string& folder = "INBOX") const;
    std::string Fetch(uint32_t uid, const std::string& folder = "INBOX") const;
    // Folder name -> attributes.
    std::map<std::string, std::string> Folders() const;
    void Create(const std::string& folder) const;

  private:
    std::string Run(std::vector<std::string> args) const;

    uint16_t port_;
    std::string user_, password_;
};

}  // namespace mailnet::testing
