#include "mailnet/pop3_client.h"

#include <string.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "mailnet/connection.h"
#include "mailnet/kanji.h"
#include "mailnet/line_io.h"
#include "mailnet/notice.h"
#include "mailnet/replies.h"
#include "mailnet/texts.h"
#include "platform/file.h"
#include "platform/tempfile.h"

namespace mailnet {
namespace {

// Message lines arrive in units of at most this many bytes.
constexpr size_t kUnit = 256;

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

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
    if (!StartsWith(unit, "Status:"))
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

int SendCommand(SockControl& s, const std::string& line) {
    if (HasLineBreak(line))
        return -1;
    return SendLine(s.controlSocket, line);
}

class Fetch {
  public:
    Fetch(SockControl& s, bool deleteFlag, int readMode)
        : s_(s), deleteFlag_(deleteFlag), readMode_(readMode) {}

    // Fetches messages 1 to n into the spool. False on any failure; the
    // messages written before it stay in the spool.
    bool Run(int n, const char* spoolPath) {
        if (!spool_.Open(spoolPath, mavo::File::kWriteText))
            return false;
        bool ok = true;
        for (int i = 1; i <= n && ok; ++i)
            ok = One(i);
        // QUIT makes the deletions final: what they depend on must be on disk
        // (and the file's name, where the file system can sync a directory).
        if (ok)
            ok = spool_.Flush(true);
        if (ok)
            mavo::SyncParentDirectory(spoolPath);
        if (!spool_.Close())
            ok = false;
        return ok;
    }

  private:
    bool One(int i) {
        // The temporary file is ready before RETR, so that a local failure
        // never leaves a message half read on the connection.
        mavo::TempFile temp("mail");
        mavo::File out;
        if (!temp.Valid() || !out.OpenFs(temp.Path(), mavo::File::kWriteBinary))
            return false;
        if (SendCommand(s_, "RETR " + std::to_string(i)) != 0 || ExpectOk(s_) != 0)
            return false;
        bool readMark = false;
        KanjiCode kind = kEuc;
        if (!Receive(out, readMark, kind))
            return false;

        bool wanted = !(readMark && readMode_ != kFetchAll);
        if (wanted && !Copy(temp.Path(), kind))
            return false;
        temp.Remove();

        if ((deleteFlag_ && wanted) || (readMark && readMode_ == kDeleteReadOnly)) {
            std::string reply;
            if (SendCommand(s_, "DELE " + std::to_string(i)) != 0 || RecvReplyLine(s_, reply) != 0)
                return false;
        }
        return true;
    }

    // The message as received, byte for byte, up to and including the line
    // "." that ends it; notes the read mark and the kanji code on the way.
    // When the file cannot take it, the message is still read to its end
    // (so the connection stays in step) and the result is false.
    bool Receive(mavo::File& out, bool& readMark, KanjiCode& kind) {
        bool stored = true;
        bool inHeader = true;
        bool atLineStart = true;
        std::string unit;
        std::string line;  // the current line, for detection
        for (;;) {
            if (RecvRawLine(s_, unit, kUnit) != 0)
                return false;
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
        return out.Close() && stored;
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
    int readMode_;
    mavo::File spool_;
};

}  // namespace

int16_t PopRead(int16_t slot, MAVO_HWND owner, const char* spool, bool deleteFlag, int readMode,
                int16_t* count) {
    if (count)
        *count = 0;
    SockControl* sp = Slots().InUse(slot);
    if (!sp)
        return -1;
    SockControl& s = *sp;
    if (Connect(s, owner, "pop3") != 0)
        return -1;

    BusyCursor cursor;
    int result = -1;
    auto lost = [&](const std::string& text) {
        cursor.End();
        Warn(owner, text);
    };
    std::string line;
    if (HasLineBreak(s.user)) {
        lost(text::BadLoginName());
    } else if (SendCommand(s, "USER " + s.user) != 0) {
        lost(text::Pop3ConnectionLost());
    } else if (ExpectOk(s) != 0) {
        lost(text::BadLoginName());
    } else if (HasLineBreak(s.password)) {
        lost(text::BadLoginOrPassword());
    } else {
        std::string pass = "PASS " + s.password;
        int sent = SendCommand(s, pass);
        explicit_bzero(pass.data(), pass.size());
        if (sent != 0) {
            lost(text::Pop3ConnectionLost());
        } else if (ExpectOk(s) != 0) {
            lost(text::BadLoginOrPassword());
        } else if (SendCommand(s, "STAT") != 0 || RecvReplyLine(s, line) != 0) {
            lost(text::Pop3ConnectionLost());
        } else if (!line.empty() && line[0] == '+') {
            int n = SecondWord(line);
            result = static_cast<int16_t>(n);
            if (count)
                *count = static_cast<int16_t>(n);
            if (spool) {
                if (count)
                    *count = 0;
                Fetch fetch(s, deleteFlag, readMode);
                if (!fetch.Run(n, spool)) {
                    // Withdraws the deletions, so nothing is lost on the server.
                    if (SendCommand(s, "RSET") == 0)
                        RecvReplyLine(s, line);
                    lost(text::MailReadFailed());
                }
                if (count && SendCommand(s, "STAT") == 0 && RecvReplyLine(s, line) == 0 &&
                    !line.empty() && line[0] == '+')
                    *count = static_cast<int16_t>(SecondWord(line));
            }
        }
    }
    cursor.End();
    SendCommand(s, "QUIT");
    Drain(s);
    CloseSockets(s);
    return static_cast<int16_t>(result);
}

}  // namespace mailnet
