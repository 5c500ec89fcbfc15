#include "mavo3/settings/imap_account.h"

#include <algorithm>

namespace mavo {
namespace {

constexpr char kProtocol[] = "Protocol";
constexpr char kPort[] = "ImapPort";
constexpr char kSecurity[] = "ImapSecurity";
constexpr char kAuth[] = "ImapAuth";
constexpr char kSentCopy[] = "ImapSentCopy";
constexpr char kFolders[] = "ImapFolders";
constexpr size_t kStringBuffer = 260;
// Folders beyond this many are not kept (a profile section stays small).
constexpr int kMaxFolders = 200;

std::optional<int> ReadInt(const Profile& p, std::string_view section, const char* key, int min,
                           int max) {
    if (!p.HasKey(section, key))
        return std::nullopt;
    int v = p.GetInt(section, key, min - 1);
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

}  // namespace

uint16_t ImapAccount::Port() const {
    return port ? static_cast<uint16_t>(*port) : UsualPort(Security());
}

ImapAccount LoadImapAccount(const Profile& p, std::string_view host) {
    ImapAccount a;
    a.protocol = ReadInt(p, host, kProtocol, 0, 1);
    a.port = ReadInt(p, host, kPort, 1, 65535);
    a.security = ReadInt(p, host, kSecurity, 0, 2);
    a.auth = ReadInt(p, host, kAuth, 1, 2);
    a.sentCopy = ReadInt(p, host, kSentCopy, 0, 1);
    if (p.HasKey(kFolders, "Count")) {
        a.hadFolders = true;
        const int n = std::min(p.GetInt(kFolders, "Count", 0), kMaxFolders);
        for (int i = 1; i <= n; ++i) {
            const std::string key = "Folder" + std::to_string(i);
            std::string name = p.GetString(kFolders, key, "", kStringBuffer);
            if (!name.empty())
                a.folders.push_back(std::move(name));
        }
    }
    return a;
}

void SaveImapAccount(Profile& p, std::string_view host, const ImapAccount& a) {
    auto put = [&](const char* key, const std::optional<int>& v) {
        if (v)
            p.WriteInt(host, key, *v);
    };
    put(kProtocol, a.protocol);
    put(kPort, a.port);
    put(kSecurity, a.security);
    put(kAuth, a.auth);
    put(kSentCopy, a.sentCopy);
    if (a.folders.empty() && !a.hadFolders)
        return;
    p.DeleteSection(kFolders);
    p.WriteInt(kFolders, "Count", static_cast<int>(a.folders.size()));
    for (size_t i = 0; i < a.folders.size(); ++i)
        p.WriteString(kFolders, "Folder" + std::to_string(i + 1), a.folders[i]);
}

}  // namespace mavo
