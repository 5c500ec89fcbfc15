// The keys of an IMAP account. In section Host: "Protocol" (0 POP3, the
// default; 1 IMAP), "ImapPort" (absent: 143, or 993 with TLS from the first
// byte), "ImapSecurity" (0 none, 1 STARTTLS, 2 TLS from the first byte),
// "ImapAuth" (1, the default: the password only over TLS; 2 also in the
// clear) and "ImapSentCopy" (1: a sent message's saved copy also goes to the
// server's \Sent folder). Section "ImapFolders": "Count" and "Folder1" ...
// the server folders kept in step besides INBOX, as the server names them.
// A key absent from the profile stays absent: a profile without them is the
// POP3 profile it always was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"

namespace mavo {

struct ImapAccount {
    std::optional<int> protocol, port, security, auth, sentCopy;
    std::vector<std::string> folders;
    bool hadFolders = false;  // the profile has the folder section

    bool IsImap() const { return protocol.value_or(0) == 1; }
    int Security() const { return security.value_or(0); }
    int Auth() const { return auth.value_or(1); }
    bool SentCopy() const { return sentCopy.value_or(0) != 0; }
    // The port to connect to: the one named, else the usual one.
    uint16_t Port() const;
    // The usual port of a security mode: 143, or 993 for TLS.
    static uint16_t UsualPort(int security) { return security == 2 ? 993 : 143; }
};

// Reads the keys present; values out of range read as absent.
ImapAccount LoadImapAccount(const Profile& profile, std::string_view hostSection);
// Writes the keys that are set, and the folder section when there are
// folders or the profile had it.
void SaveImapAccount(Profile& profile, std::string_view hostSection, const ImapAccount& account);

}  // namespace mavo
