#include "mavo3/compose/send_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/encoding.h"
#include "platform/fd_io.h"
#include "platform/file.h"

namespace mavo::compose {
namespace {

uint64_t Fnv1a(std::string_view s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// A record line: the fields, " *", a check of the fields, "\n".
std::string Sealed(const std::string& fields) {
    char check[24];
    std::snprintf(check, sizeof check, " *%08" PRIx32 "\n",
                  static_cast<uint32_t>(Fnv1a(fields) & 0xFFFFFFFFu));
    return fields + check;
}

bool Unseal(const std::string& line, std::string& fields) {
    size_t star = line.rfind(" *");
    if (star == std::string::npos || line.size() != star + 2 + 8)
        return false;
    fields = line.substr(0, star);
    return Sealed(fields) == line + "\n";
}

std::string KeyText(const MessageKey& k) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%" PRIu64 " %016" PRIx64, k.length, k.hash);
    return buf;
}

}  // namespace

MessageKey KeyOf(std::string_view text) {
    return {text.size(), Fnv1a(text)};
}

bool SendJournal::Exists() const {
    return FileExists(path_);
}

JournalState SendJournal::Load() const {
    JournalState state;
    std::string raw;
    if (!ReadFile(path_, raw))
        return state;
    std::map<int32_t, JournalState::Accepted> pending;  // sent, outcome not recorded
    auto addHeld = [&state](const MessageKey& key, const std::string& id) {
        for (const auto& h : state.held) {
            if (h.key == key)
                return;
        }
        state.held.push_back({key, id});
    };
    std::istringstream in(raw);
    std::string line, fields;
    while (std::getline(in, line)) {
        if (in.eof() || !Unseal(line, fields))
            break;  // a record cut short ends the journal
        std::istringstream f(fields);
        char kind = 0;
        f >> kind;
        int32_t pos = -1;
        MessageKey key;
        std::string id;
        auto readKey = [&f, &key] { f >> key.length >> std::hex >> key.hash >> std::dec; };
        switch (kind) {
            case 'S':
                f >> pos;
                readKey();
                f >> id;
                pending[pos] = {pos, key, id};
                break;
            case 'A':
                f >> pos;
                if (auto it = pending.find(pos); it != pending.end()) {
                    state.toDelete.push_back(it->second);
                    pending.erase(it);
                }
                break;
            case 'C':
                f >> pos;
                for (auto& a : state.toDelete)
                    if (a.position == pos)
                        a.copied = true;
                break;
            case 'F':
                f >> pos;
                pending.erase(pos);
                break;
            case 'D':
                f >> pos;
                std::erase_if(state.toDelete, [pos](const auto& a) { return a.position == pos; });
                break;
            case 'H':
                readKey();
                f >> id;
                addHeld(key, id);
                break;
            case 'R':
                readKey();
                std::erase_if(state.held, [&key](const auto& h) { return h.key == key; });
                break;
            default:
                break;
        }
    }
    // Sent without a recorded outcome: the server may have taken it.
    for (const auto& [pos, p] : pending)
        addHeld(p.key, p.messageId);
    return state;
}

bool SendJournal::Append(std::string record, bool sync) {
    if (!fd_.Valid()) {
        int fd = ::open(ToFsName(path_).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        fd_.Reset(fd);
        if (sync)
            SyncParentDirectory(path_);
    }
    std::string line = Sealed(record);
    if (!WriteAllFd(fd_.Get(), line.data(), line.size()))
        return false;
    return !sync || ::fdatasync(fd_.Get()) == 0;
}

bool SendJournal::Sending(int32_t position, const MessageKey& key, std::string_view messageId) {
    return Append(
        "S " + std::to_string(position) + " " + KeyText(key) + " " + std::string(messageId), true);
}
// Not flushed on its own: the next record's flush carries it to the disk.
// Should the machine stop before that, the message counts as of unknown
// delivery (held, never resent unasked), which is safe.
bool SendJournal::Accepted(int32_t position) {
    return Append("A " + std::to_string(position), false);
}
// A lost record of the copy files the copy a second time at the restart
// (after the copy itself is on the disk, the window is a few instructions).
bool SendJournal::Copied(int32_t position) {
    return Append("C " + std::to_string(position), false);
}
// A refusal that is lost leaves the message held, never resent unasked, so
// it needs no flush of its own.
bool SendJournal::Refused(int32_t position) {
    return Append("F " + std::to_string(position), false);
}
// A lost removal record is harmless: the message it names is gone, and the
// fingerprint check finds nothing to remove.
bool SendJournal::Deleted(int32_t position) {
    return Append("D " + std::to_string(position), false);
}
bool SendJournal::Hold(const MessageKey& key, std::string_view messageId) {
    return Append("H " + KeyText(key) + " " + std::string(messageId), true);
}
bool SendJournal::Release(const MessageKey& key) {
    return Append("R " + KeyText(key), true);
}

bool SendJournal::Compact(const std::vector<JournalState::Held>& held) {
    fd_.Reset();
    if (held.empty()) {
        if (!FileExists(path_))
            return true;
        bool ok = RemoveFile(path_);
        SyncParentDirectory(path_);
        return ok;
    }
    std::string text;
    for (const auto& h : held)
        text += Sealed("H " + KeyText(h.key) + " " + h.messageId);
    return WriteFileAtomic(path_, text);
}

}  // namespace mavo::compose
