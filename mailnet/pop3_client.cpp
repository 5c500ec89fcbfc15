#include "mailnet/pop3_client.h"

#include <string.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mailnet/cause_messages.h"
#include "mailnet/connection.h"
#include "mailnet/kanji.h"
#include "mailnet/line_io.h"
#include "mailnet/notice.h"
#include "mailnet/pop3_login.h"
#include "mailnet/pop3_progress.h"
#include "mailnet/pop3_uidl.h"
#include "mailnet/replies.h"
#include "platform/file.h"
#include "platform/tempfile.h"

namespace mailnet {
namespace {

// Message lines arrive in units of at most this many bytes.
constexpr size_t kUnit = 256;

// The message count of a "+OK n size" reply: its second blank-separated word.
int SecondWord(const std::string& line) {
    size_t a = line.find_first_not_of(' ');
    a = line.find(' ', a);
    if (a == std::string::npos)
        return 0;
    a = line.find_first_not_of(' ', a);
    if (a == std::string::npos)
        return 0;
    return std::atoi(line.c_str() + a);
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

// A line break inside an argument would start another command: such a
// command is never sent.
bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

Cause SendCommand(SockControl& s, const std::string& line) {
    if (HasLineBreak(line))
        return Cause::kBadArgument;
    return SendLine(s.control, line);
}

// STAT: the message count of a "+" reply in `n`.
Cause Stat(SockControl& s, int& n) {
    std::string line;
    if (Cause why = SendCommand(s, "STAT"); why != Cause::kNone)
        return why;
    if (Cause why = RecvReplyLine(s, line); why != Cause::kNone)
        return why;
    if (line.empty() || line[0] != '+')
        return Cause::kServerRefused;
    n = SecondWord(line);
    return Cause::kNone;
}

class Fetch {
  public:
    Fetch(SockControl& s, bool deleteFlag, PopReadMode readMode, UidlSession* uidl)
        : s_(s), deleteFlag_(deleteFlag), readMode_(readMode), uidl_(uidl) {}

    // Fetches messages 1 to n into the spool; the messages written before a
    // failure stay in the spool.
    Cause Run(int n, const char* spoolPath) {
        if (!spool_.Open(spoolPath, mavo::File::kWriteText))
            return Cause::kLocalFile;
        Cause why = Cause::kNone;
        if (uidl_)
            why = uidl_->Begin(s_, n);
        ReportProgress(0, n);
        for (int i = 1; i <= n && why == Cause::kNone; ++i) {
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

    Cause One(int i) {
        // A message taken before is neither fetched nor written again; it
        // counts as read.
        if (UsesIds() && uidl_->Known(i)) {
            if (!uidl_->NoteKnown(i))
                return Cause::kLocalFile;
            if (deleteFlag_ || readMode_ == kDeleteReadOnly)
                deferred_.push_back(i);
            return Cause::kNone;
        }
        // The temporary file is ready before RETR, so that a local failure
        // never leaves a message half read on the connection.
        mavo::TempFile temp("mail");
        mavo::File out;
        if (!temp.Valid() || !out.OpenFs(temp.Path(), mavo::File::kWriteBinary))
            return Cause::kLocalFile;
        if (Cause why = SendCommand(s_, "RETR " + std::to_string(i)); why != Cause::kNone)
            return why;
        if (Cause why = ExpectOk(s_); why != Cause::kNone)
            return why;
        bool readMark = false;
        KanjiCode kind = kEuc;
        if (Cause why = Receive(out, readMark, kind); why != Cause::kNone)
            return why;

        bool wanted = !(readMark && readMode_ != kFetchAll);
        if (wanted && !Copy(temp.Path(), kind))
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

    // The message as received, byte for byte, up to and including the line
    // "." that ends it; notes the read mark and the kanji code on the way.
    // When the file cannot take it, the message is still read to its end
    // (so the connection stays in step) and the result is kLocalFile.
    Cause Receive(mavo::File& out, bool& readMark, KanjiCode& kind) {
        bool stored = true;
        bool inHeader = true;
        bool atLineStart = true;
        std::string unit;
        std::string line;  // the current line, for detection
        for (;;) {
            if (Cause why = RecvRawLine(s_, unit, kUnit); why != Cause::kNone)
                return why;
            if (stored && !out.Write(unit))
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
            if (atLineStart && lineEnds) {
                kind = DetectLine(unit, kind);
            } else {
                line.append(unit);
                if (lineEnds) {
                    kind = DetectLine(line, kind);
                    line.clear();
                }
            }
            atLineStart = lineEnds;
        }
        return out.Close() && stored ? Cause::kNone : Cause::kLocalFile;
    }

    // Appends the message, converted to Shift_JIS, to the spool. A failed
    // write takes the partial message out again.
    bool Copy(const std::string& path, KanjiCode kind) {
        mavo::File in;
        if (!in.OpenFs(path, mavo::File::kReadText))
            return false;
        int64_t start = spool_.Tell();
        std::string text;
        bool ok = true;
        while (ok && in.ReadLine(text)) {
            std::string converted = ToSjis(text, kind);
            converted.push_back('\n');
            ok = spool_.Write(converted);
        }
        if (in.HasError())
            ok = false;
        if (!ok)
            spool_.Truncate(start);
        return ok;
    }

    SockControl& s_;
    bool deleteFlag_;
    PopReadMode readMode_;
    UidlSession* uidl_;
    std::vector<int> deferred_;
    mavo::File spool_;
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
    int result = -1;
    int n = 0;
    if (Failure login = PopLogin(s); login.cause != Cause::kNone) {
        report(login);
    } else if (Cause stat = Stat(s, n); stat != Cause::kNone) {
        report({Step::kPopStat, stat});
    } else {
        result = static_cast<int16_t>(n);
        if (count)
            *count = static_cast<int16_t>(n);
        if (spool) {
            if (count)
                *count = 0;
            std::unique_ptr<UidlSession> uidl = UidlSession::ForSlot(slot);
            Fetch fetch(s, deleteFlag, readMode, uidl.get());
            if (Cause why = fetch.Run(n, spool); why != Cause::kNone) {
                // Withdraws the deletions, so nothing is lost on the server.
                std::string line;
                if (SendCommand(s, "RSET") == Cause::kNone)
                    RecvReplyLine(s, line);
                report({Step::kPopFetch, why});
            }
            if (count && Stat(s, n) == Cause::kNone)
                *count = static_cast<int16_t>(n);
        }
    }
    cursor.End();
    SendCommand(s, "QUIT");
    Drain(s);
    CloseSockets(s);
    return static_cast<int16_t>(result);
}

}  // namespace mailnet
