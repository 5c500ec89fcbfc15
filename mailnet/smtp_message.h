// The parts of an outgoing message that do not depend on the connection:
// envelope recipients, header lines, boundary and line prefixes.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "jcodec/mailtext/outgoing_mime.h"
#include "mailnet/kanji.h"
#include "mailnet/mailnet.h"

namespace mailnet {

enum MailType : int { kText = 0, kBin = 1, kMulti = 2 };

// A MailRecord with missing texts read as empty ones, and the two lines the
// record does not give: the date (now) and the Message-ID (the one of the
// MessageIdScope in force on this thread, else a new one of the sender's
// domain).
struct MailParts {
    explicit MailParts(const MailRecord& r);
    std::string from, to, cc, bcc, replyTo, realName, subject;
    std::string bodyPath, signaturePath, attachPath;
    KanjiCode code;
    MailType type;
    std::string date;       // "Tue, 1 Dec 2026 09:05:00 +0900"
    std::string messageId;  // "<...@domain>"
};

// While it lives, messages assembled on this thread carry `id` on their
// "Message-ID: " line (the caller has checked it with IsMessageId).
class MessageIdScope {
  public:
    explicit MessageIdScope(std::string id);
    ~MessageIdScope();
    MessageIdScope(const MessageIdScope&) = delete;
    MessageIdScope& operator=(const MessageIdScope&) = delete;

  private:
    std::string previous_;
};

// The RFC 5322 date of `now` in local time with a numeric zone, day and
// month names in English whatever the locale: "Mon, 21 Dec 2026 09:07:40 +0900".
std::string Rfc5322Date(std::time_t now);

// The addresses of To, Cc and Bcc, in that order, split at every "," and
// blank; empty pieces are dropped.
std::vector<std::string> Recipients(const MailParts& m);

// "--------MV<a>-<b>--" for the time `now`: a is the time shifted right by
// 8 bits, b its bitwise complement, both as unsigned 32-bit numbers.
std::string MakeBoundary(std::time_t now);

// The header lines in the order they are sent ("Date: " and "Message-ID: "
// right after "From: "), without line ends and
// without the empty line that ends the header. `boundary` is used for MULTI,
// `transfer` for the text of a UTF-8 message.
std::vector<std::string> HeaderLines(
    const MailParts& m, const char* mailer, const std::string& boundary,
    mailtext::TextTransfer transfer = mailtext::TextTransfer::kQuotedPrintable);

// "Content-Type: application/octet-stream; name=..." with the name (Shift_JIS)
// as an encoded word where it holds Japanese text.
std::string AttachmentTypeLine(std::string_view name);
// The fields of an attachment part for the code: that line, or for UTF-8
// the name (a program path's name) in RFC 2231 and RFC 2047 forms.
std::vector<std::string> AttachmentLines(std::string_view name, KanjiCode code);

// The Content-Type line of the text for the kanji code.
std::string TextTypeLine(KanjiCode code);
// The header lines of the text: that line, and for UTF-8 the transfer
// encoding.
std::vector<std::string> TextTypeLines(KanjiCode code, mailtext::TextTransfer transfer);

// A line as it goes into DATA: "." in front of a line that begins with ".",
// else ">" in front of one that begins with "From ".
std::string StuffLine(std::string_view line);

// A header line longer than 998 bytes folded at address separators so that
// no physical line is longer; the value is unchanged when unfolded.
std::string FoldHeaderLine(std::string_view line);

}  // namespace mailnet
