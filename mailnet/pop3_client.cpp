#include "mailnet/pop3_client.h"

#include <string.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "jcodec/mailtext/arrival_plan.h"
#include "mailnet/cause_messages.h"
#include "mailnet/connection.h"
#include "mailnet/line_io.h"
#include "mailnet/notice.h"
#include "mailnet/pop3_login.h"
#include "mailnet/pop3_progress.h"
#include "mailnet/pop3_uidl.h"
#include "mailnet/replies.h"
#include "mailnet/spool_lines.h"
#include "platform/file.h"
#include "platform/tempfile.h"

namespace mailnet {
namespace {

// Message lines arrive in units of at most this many bytes.
constexpr size_t kUnit = 256;
// The arrival plan sees whole lines (a line cut in the middle of a character
// could look like another kanji code), up to this many bytes at a time.
constexpr size_t kObservedLine = 64 * 1024;

// The message count of a "+OK n size" reply: its second blank-separated
// word, all decimal digits, no larger than a 32-bit count. False for any
// other word (or none), which is no count at all.
bool SecondWord(const std::string& line, int32_t& n) {
    size_t a = line.find_first_not_of(' ');
    a = line.find(' ', a);
    if (a == std::string::npos)
        return false;
    a = line.find_first_not_of(' ', a);
    if (a == std::string::npos)
        return false;
    int64_t value = 0;
    size_t i = a;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return false;
    }
    if (i == a || (i < line.size() && line[i] != ' '))
        return false;
    n = static_cast<int32_t>(value);
    return true;
}

// A count as the 16-bit results carry it: counts beyond their range show
// as the largest one, never as a negative or a smaller number.
int16_t Saturated(int32_t n) {
    return n > std::numeric_limits<int16_t>::max() ? std::numeric_limits<int16_t>::max()
                                                   : static_cast<int16_t>(n);
}

// A header line "Status:" whose value holds an "R" in any case.
bool MarksRead(std::string_view unit) {
    if (!unit.starts_with("Status:"))
        return false;
    for (char c : unit.substr(7))
        if (c == 'R' || c == 'r')
            return true;
    return false;
}

// STAT: the message count of a "+" reply in `n`; kBadReply when the reply
// holds no count.
Cause Stat(SockControl& s, int32_t& n) {
    std::string line;
    if (Cause why = SendCommand(s, "STAT"); why != Cause::kNone)
        return why;
    if (Cause why = RecvReplyLine(s, line); why != Cause::kNone)
        return why;
    if (line.empty() || line[0] != '+')
        return Cause::kServerRefused;
    return SecondWord(line, n) ? Cause::kNone : Cause::kBadReply;
}

class Fetch {
  public:
    Fetch(SockControl& s, bool deleteFlag, PopReadMode readMode, UidlSession* uidl)
        : s_(s), deleteFlag_(deleteFlag), readMode_(readMode), uidl_(uidl) {}

    // Fetches messages 1 to n into the spool; the messages written before a
    // failure stay in the spool.
    Cause Run(int32_t n, const char* spoolPath) {
        if (!spool_.Open(spoolPath, mavo::File::kWriteText))
            return Cause::kLocalFile;
        Cause why = Cause::kNone;
        if (uidl_)
            why = uidl_->Begin(s_, n);
        ReportProgress(0, n);
        for (int32_t i = 1; i <= n && why == Cause::kNone; ++i) {
            why = One(i);
            ReportProgress(i, n);
        }
        // QUIT makes the deletions final: what they depend on must be on disk
        // (and the file's name, where the file system can sync a directory).
        if (why == Cause::kNone && !spool_.Flush(true))
            why = Cause::kLocalFile;
        if (why == Cause::kNone)
            mavo::SyncParentDirectory(spoolPath);
        if (!spool_.Close() && why == Cause::kNone)
            why = Cause::kLocalFile;
        if (uidl_ && why == Cause::kNone && !uidl_->Finish())
            why = Cause::kLocalFile;
        if (uidl_ && why != Cause::kNone)
            uidl_->Sync();
        // With unique ids the deletions wait until the spool and the taken
        // ids are on disk.
        for (size_t k = 0; k < deferred_.size() && why == Cause::kNone; ++k)
            why = Delete(deferred_[k]);
        return why;
    }

  private:
    bool UsesIds() const { return uidl_ && uidl_->Active(); }

    Cause Delete(int i) {
        std::string reply;
        if (Cause why = SendCommand(s_, "DELE " + std::to_string(i)); why != Cause::kNone)
            return why;
        return RecvReplyLine(s_, reply);
    }

    Cause One(int32_t i) {
        // A message taken before is not written again; it counts as read.
        if (UsesIds() && uidl_->Known(i)) {
            if (!uidl_->NoteKnown(i))
                return Cause::kLocalFile;
            if (!deleteFlag_ && readMode_ != kDeleteReadOnly)
                return Cause::kNone;
            // Its deletion is due: nothing is deleted whose text did not
            // arrive in this receive, so it is read once more.
            bool readMark = false;
            if (Cause why = Retrieve(i, nullptr, readMark); why != Cause::kNone)
                return why;
            deferred_.push_back(i);
            return Cause::kNone;
        }
        // The temporary file is ready before RETR, so that a local failure
        // never leaves a message half read on the connection.
        mavo::TempFile temp("mail");
        mavo::File out;
        if (!temp.Valid() || !out.OpenFs(temp.Path(), mavo::File::kWriteBinary))
            return Cause::kLocalFile;
        bool readMark = false;
        if (Cause why = Retrieve(i, &out, readMark); why != Cause::kNone)
            return why;
        plan_.Finish();

        bool wanted = !(readMark && readMode_ != kFetchAll);
        if (wanted && !AppendSpoolForm(spool_, temp.Path(), plan_))
            return Cause::kLocalFile;
        temp.Remove();
        if (wanted && UsesIds() && (!spool_.Flush(false) || !uidl_->NoteTaken(i)))
            return Cause::kLocalFile;

        if ((deleteFlag_ && wanted) || (readMark && readMode_ == kDeleteReadOnly)) {
            if (UsesIds()) {
                deferred_.push_back(i);
                return Cause::kNone;
            }
            return Delete(i);
        }
        return Cause::kNone;
    }

    // "RETR i" and the message into `out` (nullptr: read and dropped).
    Cause Retrieve(int32_t i, mavo::File* out, bool& readMark) {
        if (Cause why = SendCommand(s_, "RETR " + std::to_string(i)); why != Cause::kNone)
            return why;
        if (Cause why = ExpectOk(s_); why != Cause::kNone)
            return why;
        plan_.Reset();
        return Receive(out, readMark);
    }

    // The message as received, byte for byte, up to and including the line
    // "." that ends it; notes the read mark on the way and shows every line
    // to the arrival plan. When the file cannot take it, the message is
    // still read to its end (so the connection stays in step) and the result
    // is kLocalFile. The whole message keeps to a deadline that grows with
    // the bytes received (BodyScope).
    Cause Receive(mavo::File* out, bool& readMark) {
        BodyScope body(s_);
        bool stored = true;
        bool inHeader = true;
        bool atLineStart = true;
        std::string unit;
        std::string line;  // the current line, for the arrival plan
        for (;;) {
            if (Cause why = RecvRawLine(s_, unit, kUnit); why != Cause::kNone)
                return why;
            body.Received(unit.size());
            if (stored && out && !out->Write(unit))
                stored = false;
            bool lineEnds = unit.back() == '\n';
            if (atLineStart) {
                if (unit == ".\r\n" || unit == ".\n")
                    break;
                if (inHeader) {
                    if (MarksRead(unit))
                        readMark = true;
                    if (unit == "\r\n" || unit == "\n")
                        inHeader = false;
                }
            }
            line.append(unit);
            if (lineEnds || line.size() >= kObservedLine) {
                plan_.Observe(line);
                line.clear();
            }
            atLineStart = lineEnds;
        }
        return (!out || out->Close()) && stored ? Cause::kNone : Cause::kLocalFile;
    }

    SockControl& s_;
    bool deleteFlag_;
    PopReadMode readMode_;
    UidlSession* uidl_;
    std::vector<int> deferred_;
    mavo::File spool_;
    mailtext::ArrivalPlan plan_;
};

}  // namespace

int16_t PopRead(int16_t slot, MAVO_HWND owner, const char* spool, bool deleteFlag,
                PopReadMode readMode, int16_t* count) {
    if (count)
        *count = 0;
    SockControl* sp = Slots().InUse(slot);
    if (!sp)
        return -1;
    SockControl& s = *sp;
    if (Connect(s, owner, "pop3") != 0)
        return -1;

    BusyCursor cursor;
    const NoticeContext context = ContextOf(s, "pop3");
    auto report = [&](Failure f) {
        cursor.End();
        Report(owner, f, context);
    };
    int16_t result = -1;
    int32_t n = 0;
    bool fetchFailed = false;
    if (Failure login = PopLogin(s); login.cause != Cause::kNone) {
        report(login);
    } else if (Cause stat = Stat(s, n); stat != Cause::kNone) {
        report({Step::kPopStat, stat});
    } else {
        result = Saturated(n);
        if (count)
            *count = Saturated(n);
        if (spool) {
            if (count)
                *count = 0;
            std::unique_ptr<UidlSession> uidl = UidlSession::ForSlot(slot);
            Fetch fetch(s, deleteFlag, readMode, uidl.get());
            if (Cause why = fetch.Run(n, spool); why != Cause::kNone) {
                // Withdraws the deletions, so nothing is lost on the server;
                // and no QUIT follows, so none of them can become final even
                // when RSET did not arrive.
                fetchFailed = true;
                result = kFetchFailed;
                std::string line;
                if (SendCommand(s, "RSET") == Cause::kNone)
                    RecvReplyLine(s, line);
                report({Step::kPopFetch, why});
            }
            if (count && Stat(s, n) == Cause::kNone)
                *count = Saturated(n);
        }
    }
    cursor.End();
    if (!fetchFailed) {
        SendCommand(s, "QUIT");
        Drain(s);
    }
    CloseSockets(s);
    return result;
}

}  // namespace mailnet
