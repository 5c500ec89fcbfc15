/*
 * Turns server folder names into local Shift_JIS names and pairs the two. FolderPairsFor starts
 * with the INBOX pair, gets a base name for each other folder from LocalFolderNameFor, and numbers
 * it until it differs from the names already in the list.
 */
#include "mavo3/store/imap_folder_names.h"

#include <algorithm>

#include "mailnet/imap.h"
#include "mavo3/store/folder_tree.h"
#include "platform/encoding.h"

namespace mavo::store {
namespace {

// "／" in Shift_JIS.
constexpr char kLevel[] = "\x81\x5E";

bool SameNoCase(std::string_view a, std::string_view b) {
    return SjisEqualNoCase(a, b);
}

bool IsInbox(std::string_view server) {
    return server.size() == 5 && SjisEqualNoCase(server, "INBOX");
}

}  // namespace

std::string LocalFolderNameFor(std::string_view account, std::string_view server, char delimiter) {
    std::string utf8 = mailnet::imap::FolderNameToUtf8(server);
    std::string cleaned;
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            continue;
        // The server name is still UTF-8 here and is converted as a whole below, whereas kLevel is
        // already Shift_JIS and is added directly. Mixing the two forms would garble the name.
        if (c == '/' || (delimiter != 0 && c == delimiter)) {
            cleaned += "／";
            continue;
        }
        cleaned.push_back(c);
    }
    std::string name(account);
    for (char& c : name)
        if (c == '/')
            c = '_';
    name += kLevel;
    name += Utf8ToSjis(cleaned);
    return name;
}

std::vector<ImapFolderPair> FolderPairsFor(std::string_view account,
                                           const std::vector<std::string>& serverFolders,
                                           char delimiter) {
    std::vector<ImapFolderPair> out = {{SystemFolderName(kInbox), "INBOX"}};
    for (const std::string& server : serverFolders) {
        if (server.empty() || IsInbox(server))
            continue;
        const std::string base = LocalFolderNameFor(account, server, delimiter);
        std::string name = base;
        // Each try starts again from `base`, so a third clash gives "X (3)" and not "X (2) (3)".
        // Case is ignored: "work" after "Work" becomes "work (2)".
        for (int n = 2;
             std::any_of(out.begin(), out.end(),
                         [&](const ImapFolderPair& p) { return SameNoCase(p.local, name); });
             ++n)
            name = base + " (" + std::to_string(n) + ")";
        out.push_back({name, server});
    }
    return out;
}

}  // namespace mavo::store
