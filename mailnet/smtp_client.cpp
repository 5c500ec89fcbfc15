#include "mailnet/smtp_client.h"

#include <unistd.h>

#include <ctime>
#include <string>
#include <string_view>

#include "mailnet/cause_messages.h"
#include "mailnet/connection.h"
#include "mailnet/kanji.h"
#include "mailnet/line_io.h"
#include "mailnet/notice.h"
#include "mailnet/replies.h"
#include "mailnet/security_settings.h"
#include "mailnet/smtp_message.h"
#include "mailnet/smtp_session.h"
#include "platform/file.h"

namespace mailnet {
namespace {

// Body lines are converted and sent in pieces of at most this many bytes,
// signature and attachment lines in pieces of at most kShortPiece.
constexpr size_t kBodyPiece = 4991;
constexpr size_t kShortPiece = 255;
// Message lines are sent once this many bytes are waiting.
constexpr size_t kSendBlock = 16 * 1024;

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

class Submission {
  public:
    Submission(SockControl& s, const MailParts& m) : s_(s), m_(m) {}

    // The body file is open; the signature and attachment files are open
    // when they are to be sent and could be read. kNone when the server
    // accepted the message, else why it was not.
    Cause Run(mavo::File& body, mavo::File& signature, mavo::File& attachments,
              const char* mailer) {
        return Send(body, signature, attachments, mailer) ? Cause::kNone : failure_;
    }

    // After a failed Run: the final "." went out whole but no complete reply
    // to it came back (closed, reset, silent, garbled), so the server may
    // have taken the message.
    bool DeliveryUnknown() const { return dotSent_ && failure_ != Cause::kServerRefused; }
    // After a failed Run: the session can carry the next message. It cannot
    // when a reply may still be on its way (it would answer the next
    // command) or when the message was cut off inside DATA (the next
    // command would become part of it).
    bool InStep() const {
        return failure_ == Cause::kServerRefused || failure_ == Cause::kBadArgument ||
               failure_ == Cause::kNoHostName;
    }

  private:
    bool Send(mavo::File& body, mavo::File& signature, mavo::File& attachments,
              const char* mailer) {
        char host[128] = {};
        if (gethostname(host, sizeof host - 1) != 0)
            return Fail(Cause::kNoHostName);

        // A session opened with EHLO (for STARTTLS or AUTH) stays extended.
        if (!Command((s_.extended ? "EHLO " : "HELO ") + std::string(host), 250))
            return false;
        if (!Command("MAIL FROM: <" + m_.from + ">", 250))
            return false;
        for (const std::string& rcpt : Recipients(m_))
            if (!Command("RCPT TO: <" + rcpt + ">", 250))
                return false;
        if (!Command("DATA", 354))
            return false;

        const mailtext::TextTransfer transfer = m_.code == kUtf8 && m_.type != kBin
                                                    ? ChooseTransfer(body, signature)
                                                    : mailtext::TextTransfer::kQuotedPrintable;
        std::string boundary = m_.type == kMulti ? MakeBoundary(std::time(nullptr)) : "";
        for (const std::string& line : HeaderLines(m_, mailer, boundary, transfer))
            if (!Line(line))
                return false;
        if (!Line(""))
            return false;
        if (m_.type == kMulti) {
            if (!Line("--" + boundary))
                return false;
            const std::vector<std::string> type = TextTypeLines(m_.code, transfer);
            for (size_t i = 0; i < type.size(); ++i)
                if (!Line(i + 1 < type.size() ? type[i] : type[i] + "\r\n"))
                    return false;
        }

        if (m_.code == kUtf8 && m_.type != kBin) {
            if (!Utf8Text(body, signature, transfer))
                return false;
        } else {
            if (!Body(body))
                return false;
            if (signature.IsOpen() && !Signature(signature))
                return false;
        }
        if (m_.type == kMulti) {
            if (attachments.IsOpen() && !Attachments(attachments, boundary))
                return false;
            // A closing delimiter ends the multipart body even when the
            // attachments could not be read.
            if (!attachments.IsOpen() && !Line("\r\n--" + boundary + "--"))
                return false;
        }
        return FinalDot();
    }

    // The line that ends the message, and the server's verdict on it.
    bool FinalDot() {
        pending_.append(".\r\n");
        if (!Flush())
            return false;
        dotSent_ = true;
        Cause why = ExpectReply(s_, 250);
        return why == Cause::kNone || Fail(why);
    }

    // Notes why the message fails; false.
    bool Fail(Cause why) {
        failure_ = why;
        return false;
    }

    // A command line, sent after the message lines still waiting, and its
    // reply.
    bool Command(const std::string& line, int code) {
        if (HasLineBreak(line))
            return Fail(Cause::kBadArgument);
        pending_.append(line);
        pending_.append("\r\n");
        if (!Flush())
            return false;
        Cause why = ExpectReply(s_, code);
        return why == Cause::kNone || Fail(why);
    }
    // A line of the message. Lines are gathered and sent in blocks, so that a
    // message does not go out as one small packet per line.
    bool Line(std::string_view text) {
        pending_.append(text);
        pending_.append("\r\n");
        return pending_.size() < kSendBlock || Flush();
    }
    bool Flush() {
        Cause why = SendText(s_.control, pending_);
        pending_.clear();
        return why == Cause::kNone || Fail(why);
    }

    // One source line converted, prefixed and sent, cut into pieces of at
    // most `piece` bytes that never split a double-byte character.
    bool Converted(std::string_view line, size_t piece) {
        do {
            size_t n = SjisPieceLength(line, piece);
            if (!Line(StuffLine(FromSjis(line.substr(0, n), m_.code))))
                return false;
            line.remove_prefix(n);
        } while (!line.empty());
        return true;
    }

    bool Body(mavo::File& body) {
        std::string line;
        // A BIN body file starts with the file name, which is not sent.
        if (m_.type == kBin)
            body.ReadLine(line);
        while (body.ReadLine(line))
            if (!Converted(line, kBodyPiece))
                return false;
        // A body that could not be read to its end is not sent as if whole.
        return !body.HasError() || Fail(Cause::kLocalFile);
    }

    // The transfer encoding that suits the text of a UTF-8 message; the
    // files are read from their start again afterwards.
    static mailtext::TextTransfer ChooseTransfer(mavo::File& body, mavo::File& sig) {
        mailtext::TransferChoice choice;
        std::string line;
        for (mavo::File* f : {&body, &sig}) {
            if (!f->IsOpen())
                continue;
            while (f->ReadLine(line))
                choice.Line(line);
            f->ClearError();
            f->Seek(0);
        }
        if (sig.IsOpen()) {
            choice.Line("");
            choice.Line("---");
        }
        return choice.Choice();
    }

    // The body and the signature block of a UTF-8 message as one text part
    // in the transfer encoding.
    bool Utf8Text(mavo::File& body, mavo::File& sig, mailtext::TextTransfer transfer) {
        mailtext::TextPartEncoder text(
            transfer, [this](std::string_view line) { return Line(StuffLine(line)); });
        std::string line;
        while (body.ReadLine(line))
            if (!text.Line(line))
                return false;
        if (body.HasError())
            return Fail(Cause::kLocalFile);
        if (sig.IsOpen()) {
            if (!text.Line("") || !text.Line("---"))
                return false;
            while (sig.ReadLine(line))
                if (!text.Line(line))
                    return false;
            if (sig.HasError())
                return Fail(Cause::kLocalFile);
        }
        return text.Finish();
    }

    bool Signature(mavo::File& sig) {
        if (!Line("\r\n---"))
            return false;
        std::string line;
        while (sig.ReadLine(line))
            if (!Converted(line, kShortPiece))
                return false;
        return !sig.HasError() || Fail(Cause::kLocalFile);
    }

    bool Attachments(mavo::File& in, const std::string& boundary) {
        std::string name, line;
        while (in.ReadLine(name)) {
            if (!Line("\r\n--" + boundary) || !Line("Content-Transfer-Encoding: base64"))
                return false;
            const std::vector<std::string> fields = AttachmentLines(name, m_.code);
            for (size_t i = 0; i < fields.size(); ++i)
                if (!Line(i + 1 < fields.size() ? fields[i] : fields[i] + "\r\n"))
                    return false;
            while (in.ReadLine(line) && !line.empty())
                for (std::string_view rest = line; !rest.empty();) {
                    size_t n = SjisPieceLength(rest, kShortPiece);
                    if (!Line(StuffLine(rest.substr(0, n))))
                        return false;
                    rest.remove_prefix(n);
                }
        }
        if (in.HasError())
            return Fail(Cause::kLocalFile);
        return Line("\r\n--" + boundary + "--");
    }

    SockControl& s_;
    const MailParts& m_;
    std::string pending_;
    Cause failure_ = Cause::kInternal;
    bool dotSent_ = false;
};

}  // namespace

int16_t SmtpLogin(int16_t slot, MAVO_HWND owner) {
    SockControl* s = Slots().InUse(slot);
    if (!s)
        return -1;
    if (Connect(*s, owner, "smtp") != 0)
        return -1;
    if (SmtpAuthMode() == SmtpAuth::kOff)
        return 0;
    BusyCursor cursor;
    Cause why = SmtpAuthenticate(*s);
    cursor.End();
    if (why == Cause::kNone)
        return 0;
    // A refused login ends the session: nothing is sent after it.
    SendLine(s->control, "QUIT");
    CloseSockets(*s);
    Report(owner, {Step::kSmtpAuth, why}, ContextOf(*s, "smtp"));
    return -1;
}

int16_t SmtpMail(int16_t slot, MAVO_HWND owner, const MailRecord* rec, const char* mailer) {
    SockControl* s = Slots().InUse(slot);
    if (!s || !rec)
        return -1;
    MailParts m(*rec);
    mavo::File body;
    const NoticeContext context = ContextOf(*s, "smtp", m.to);
    if (!body.Open(m.bodyPath, mavo::File::kReadText)) {
        Report(owner, {Step::kSmtpBody, Cause::kLocalFile}, context);
        return -1;
    }
    // A signature or attachment file that cannot be read is left out.
    mavo::File signature, attachments;
    if (m.type != kBin && !m.signaturePath.empty())
        signature.Open(m.signaturePath, mavo::File::kReadText);
    if (m.type == kMulti && !m.attachPath.empty())
        attachments.Open(m.attachPath, mavo::File::kReadText);

    BusyCursor cursor;
    Submission sub(*s, m);
    Cause why = sub.Run(body, signature, attachments, mailer);
    if (why == Cause::kNone)
        return 0;
    cursor.End();
    if (!sub.InStep())
        CloseSockets(*s);
    Report(owner, {Step::kSmtpSubmit, why}, context);
    return sub.DeliveryUnknown() ? kDeliveryUnknown : -1;
}

void SmtpLogout(int16_t slot) {
    SockControl* s = Slots().InUse(slot);
    if (!s)
        return;
    SendLine(s->control, "QUIT");
    Drain(*s);
    CloseSockets(*s);
}

}  // namespace mailnet
