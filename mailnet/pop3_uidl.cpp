#include "mailnet/pop3_uidl.h"

#include <errno.h>

#include <array>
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

// A listing line is at most "2147483647 " and a 70-byte id: a longer one is
// read past, never kept.
constexpr size_t kListingLine = 256;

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
    // Only regular files: a FIFO in their place would hold the fetch up.
    if (!taken_.Open(takenPath_, mavo::File::kWriteBinary | mavo::File::kRegularOnly))
        return Cause::kLocalFile;
    if (!knownPath_.empty()) {
        mavo::File in;
        std::string line;
        if (in.Open(knownPath_, mavo::File::kReadText | mavo::File::kRegularOnly)) {
            while (in.ReadLine(line))
                if (IsValidUid(line))
                    known_.insert(line);
            if (in.HasError())
                return Cause::kLocalFile;
        } else if (errno != ENOENT) {
            return Cause::kLocalFile;
        }
    }
    if (n <= 0)
        return Cause::kNone;
    // The status line and the listing are one answer.
    ReplyScope answer(s);
    if (Cause why = SendLine(s.control, "UIDL"); why != Cause::kNone)
        return why;
    std::string line;
    if (Cause why = RecvReplyLine(s, line); why != Cause::kNone)
        return why;
    if (line.empty() || line[0] != '+')
        return Cause::kNone;  // no ids: the fetch runs as without them
    // n entries and the "." that ends them, with the margin of an ordinary
    // reply for a listing that is off by a few (which is then not trusted).
    std::string rest;
    for (int64_t lines = 0;; ++lines) {
        if (lines > int64_t{n} + kMaxReplyLines)
            return Cause::kReplyTooLong;
        bool ended = false;
        if (Cause why = RecvLine(s, line, kListingLine, &ended); why != Cause::kNone)
            return why;
        const bool whole = ended;
        while (!ended)
            if (Cause why = RecvLine(s, rest, kListingLine, &ended); why != Cause::kNone)
                return why;
        if (whole && line == ".")
            break;
        listing_.Add(line, whole);
    }
    if (!listing_.Trusted(n))
        return Cause::kNone;
    active_ = true;
    return WriteLine("UIDL") ? Cause::kNone : Cause::kLocalFile;
}

bool UidlSession::Known(int i) const {
    return active_ && known_.find(listing_.Id(i)) != known_.end();
}

bool UidlSession::NoteTaken(int i) {
    return !active_ || WriteLine("T " + std::string(listing_.Id(i)));
}

bool UidlSession::NoteKnown(int i) {
    return !active_ || WriteLine("K " + std::string(listing_.Id(i)));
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
