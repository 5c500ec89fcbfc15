#include "mailnet/pop3_uidl.h"

#include <array>
#include <cstdlib>
#include <mutex>

#include "mailnet/line_io.h"

namespace mailnet {
namespace {

struct Files {
    std::string known;
    std::string taken;
};

std::mutex gMutex;
std::array<Files, kSlotCount> gFiles;

bool InRange(int slot) {
    return slot >= 0 && slot < kSlotCount;
}

// "n uid" of a UIDL listing.
bool ParseListing(const std::string& line, int& n, std::string& uid) {
    size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0)
        return false;
    char* end = nullptr;
    long v = std::strtol(line.c_str(), &end, 10);
    if (end != line.c_str() + blank || v < 1 || v > 32767)
        return false;
    size_t start = line.find_first_not_of(' ', blank);
    if (start == std::string::npos)
        return false;
    size_t stop = line.find_first_of(" \t", start);
    uid = line.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    n = static_cast<int>(v);
    return IsValidUid(uid);
}

}  // namespace

void SetUidlFiles(int slot, const char* knownPath, const char* takenPath) {
    if (!InRange(slot))
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    gFiles[slot] = {knownPath ? knownPath : "", takenPath ? takenPath : ""};
}

void ClearUidlFiles(int slot) {
    SetUidlFiles(slot, nullptr, nullptr);
}

bool IsValidUid(const std::string& uid) {
    if (uid.empty() || uid.size() > 70)
        return false;
    for (unsigned char c : uid)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

std::unique_ptr<UidlSession> UidlSession::ForSlot(int slot) {
    if (!InRange(slot))
        return nullptr;
    Files f;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        f = gFiles[slot];
    }
    if (f.taken.empty())
        return nullptr;
    auto session = std::make_unique<UidlSession>();
    session->knownPath_ = f.known;
    session->takenPath_ = f.taken;
    return session;
}

Cause UidlSession::Begin(SockControl& s, int n) {
    if (!taken_.Open(takenPath_, mavo::File::kWriteBinary))
        return Cause::kLocalFile;
    if (!knownPath_.empty()) {
        mavo::File in;
        std::string line;
        if (in.Open(knownPath_, mavo::File::kReadText)) {
            while (in.ReadLine(line))
                if (IsValidUid(line))
                    known_.insert(line);
        }
    }
    if (n <= 0)
        return Cause::kNone;
    if (Cause why = SendLine(s.control, "UIDL"); why != Cause::kNone)
        return why;
    std::string line;
    if (Cause why = RecvReplyLine(s, line); why != Cause::kNone)
        return why;
    if (line.empty() || line[0] != '+')
        return Cause::kNone;  // no ids: the fetch runs as without them
    std::vector<std::string> ids(static_cast<size_t>(n));
    bool wellFormed = true;
    for (;;) {
        if (Cause why = RecvReplyLine(s, line); why != Cause::kNone)
            return why;
        if (line == ".")
            break;
        int i = 0;
        std::string uid;
        if (!ParseListing(line, i, uid) || i > n || !ids[i - 1].empty())
            wellFormed = false;
        else
            ids[i - 1] = uid;
    }
    for (const std::string& id : ids)
        if (id.empty())
            wellFormed = false;
    if (!wellFormed)
        return Cause::kNone;
    ids_ = std::move(ids);
    active_ = true;
    return WriteLine("UIDL") ? Cause::kNone : Cause::kLocalFile;
}

bool UidlSession::Known(int i) const {
    return active_ && i >= 1 && i <= static_cast<int>(ids_.size()) &&
           known_.count(ids_[i - 1]) != 0;
}

bool UidlSession::NoteTaken(int i) {
    return !active_ || WriteLine("T " + ids_[i - 1]);
}

bool UidlSession::NoteKnown(int i) {
    return !active_ || WriteLine("K " + ids_[i - 1]);
}

bool UidlSession::Finish() {
    if (active_ && !WriteLine("."))
        return false;
    return Sync();
}

bool UidlSession::Sync() {
    if (!taken_.IsOpen())
        return true;
    if (!taken_.Flush(true))
        return false;
    mavo::SyncParentDirectory(takenPath_);
    return true;
}

bool UidlSession::WriteLine(const std::string& line) {
    // Each line reaches the file at once, so it never runs ahead of the
    // spool it describes.
    return taken_.Write(line + "\n") && taken_.Flush(false);
}

}  // namespace mailnet
