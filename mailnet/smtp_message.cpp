/*
 * Builds envelope and header text for an outgoing mail from a caller's record. MailParts takes the
 * record over first: it copies the texts, settles code and type to known values and fixes the date
 * and Message-ID. Recipients and HeaderLines then read that copy. HeaderLines branches on the
 * code: a UTF-8 mail goes through mailtext, the other codes take the text as Shift_JIS and encode
 * it through jcodec. A scoped Message-ID must be in force before MailParts is constructed to have
 * an effect.
 */
#include "mailnet/smtp_message.h"

#include <cstdio>

#include "jcodec/jcodec.hpp"
#include "platform/encoding.h"
#include "platform/message_id.h"

namespace mailnet {
namespace {

// RFC 5322 limit of a physical line, CR LF not counted.
constexpr size_t kMaxLine = 998;

std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

// Header values stay on their line: a line break from a caller's text
// becomes a blank.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// The argument must be Shift_JIS, so UTF-8 headers take another path. Callers pass the whole line,
// field name included.
std::string Encoded(std::string_view sjisLine) {
    return jcodec::MimeEncode(jcodec::SjisToJis(sjisLine));
}

// The Message-ID of the MessageIdScope in force on this thread.
thread_local std::string tScopedId;

}  // namespace

// Scopes nest: the outer id waits in previous_ and comes back when the inner scope ends, so scopes
// must end in reverse order, on the thread that began them. An empty id acts as no scope.
MessageIdScope::MessageIdScope(std::string id) : previous_(std::move(tScopedId)) {
    tScopedId = std::move(id);
}

MessageIdScope::~MessageIdScope() {
    tScopedId = std::move(previous_);
}

std::string Rfc5322Date(std::time_t now) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&now, &tm);
    // The sign is split off before the division into hours and minutes, so that neither part
    // prints its own minus: -12600 seconds gives offset -210, zone 210 and "-0330".
    const long offset = tm.tm_gmtoff / 60;  // minutes east of UTC
    const long zone = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[tm.tm_wday % 7], tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+', zone / 60, zone % 60);
    return buf;
}

// An unknown kanjiCode becomes kSjis and an unknown type kText. messageId may be built from
// `from`, which works because `from` is declared, and so initialised, before it.
MailParts::MailParts(const MailRecord& r)
    : from(Text(r.from)),
      to(Text(r.to)),
      cc(Text(r.cc)),
      bcc(Text(r.bcc)),
      replyTo(Text(r.replyTo)),
      realName(Text(r.realName)),
      subject(Text(r.subject)),
      bodyPath(Text(r.bodyPath)),
      signaturePath(Text(r.signaturePath)),
      attachPath(Text(r.attachPath)),
      code(r.kanjiCode == kEuc    ? kEuc
           : r.kanjiCode == kJis  ? kJis
           : r.kanjiCode == kUtf8 ? kUtf8
                                  : kSjis),
      type(r.type == kBin     ? kBin
           : r.type == kMulti ? kMulti
                              : kText),
      date(Rfc5322Date(std::time(nullptr))),
      messageId(tScopedId.empty() ? mavo::MakeMessageId(from) : tScopedId) {}

std::vector<std::string> Recipients(const MailParts& m) {
    std::string all = m.to;
    if (!m.cc.empty())
        all += "," + m.cc;
    if (!m.bcc.empty())
        all += "," + m.bcc;
    std::vector<std::string> out;
    std::string piece;
    for (char c : all) {
        // A blank after a comma finds `piece` empty and adds nothing: "a@x, b@y" gives two
        // addresses. An address in both To and Cc is kept twice.
        if (c == ',' || c == ' ') {
            if (!piece.empty())
                out.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty())
        out.push_back(std::move(piece));
    return out;
}

// For now = 1000, a is 3 and b 4294966295. The value depends on the second alone, so two calls
// within one second give the same boundary.
std::string MakeBoundary(std::time_t now) {
    int32_t t = static_cast<int32_t>(now);
    uint32_t a = static_cast<uint32_t>(t >> 8);
    uint32_t b = ~static_cast<uint32_t>(t);
    return "--------MV" + std::to_string(a) + "-" + std::to_string(b) + "--";
}

std::string TextTypeLine(KanjiCode code) {
    switch (code) {
        case kJis:
            return "Content-Type: text/plain; charset=iso-2022-jp";
        case kUtf8:
            return "Content-Type: text/plain; charset=UTF-8";
        default:
            return "Content-Type: text/plain";
    }
}

std::vector<std::string> TextTypeLines(KanjiCode code, mailtext::TextTransfer transfer) {
    if (code != kUtf8)
        return {TextTypeLine(code)};
    return {TextTypeLine(code),
            "Content-Transfer-Encoding: " + std::string(mailtext::TransferName(transfer))};
}

std::vector<std::string> AttachmentLines(std::string_view name, KanjiCode code) {
    if (code != kUtf8)
        return {AttachmentTypeLine(name)};
    return mailtext::AttachmentFields(mavo::ToFsName(OneLine(std::string(name))));
}

std::string AttachmentTypeLine(std::string_view name) {
    std::string line = "Content-Type: application/octet-stream; name=\"";
    line.append(OneLine(std::string(name)));
    line.append("\"");
    return Encoded(line);
}

// Entries have no final CR LF, but a folded address line holds CR LF inside its one entry. Caller
// texts pass through OneLine, since a line break in one would begin a new header line.
std::vector<std::string> HeaderLines(const MailParts& m, const char* mailer,
                                     const std::string& boundary, mailtext::TextTransfer transfer) {
    const bool utf8 = m.code == kUtf8;
    std::vector<std::string> h;
    std::string from = OneLine(m.from);
    if (m.realName.empty())
        h.push_back(Encoded("From: <" + from + ">"));
    else if (utf8)
        h.push_back(mailtext::Utf8HeaderField("From: ", OneLine(m.realName), " <" + from + ">"));
    else
        h.push_back(Encoded("From: " + OneLine(m.realName) + " <" + from + ">"));
    h.push_back("Date: " + m.date);
    h.push_back("Message-ID: " + OneLine(m.messageId));
    h.push_back(FoldHeaderLine("To: " + OneLine(m.to)));
    if (!m.cc.empty())
        h.push_back(FoldHeaderLine("Cc: " + OneLine(m.cc)));
    if (!m.replyTo.empty())
        h.push_back(FoldHeaderLine("Reply-To: " + OneLine(m.replyTo)));
    h.push_back("MIME-Version: 1.0");
    if (utf8)
        h.push_back(mailtext::Utf8HeaderField("Subject: ", OneLine(m.subject)));
    else
        h.push_back(Encoded("Subject: " + OneLine(m.subject)));
    // `transfer` matters for kText and `boundary` for kMulti; a multipart mail's text type belongs
    // to its parts, so none is given here.
    switch (m.type) {
        case kText:
            for (std::string& line : TextTypeLines(m.code, transfer))
                h.push_back(std::move(line));
            break;
        case kBin:
            h.push_back("Content-Transfer-Encoding: base64");
            if (utf8) {
                // The subject is the file's name, in UTF-8 already.
                for (std::string& line : mailtext::AttachmentFields(OneLine(m.subject)))
                    h.push_back(std::move(line));
            } else {
                h.push_back(AttachmentTypeLine(m.subject));
            }
            break;
        case kMulti:
            h.push_back("Content-Type: multipart/mixed; boundary=\"" + boundary + "\"");
            break;
    }
    if (mailer)
        h.push_back("X-Mailer: " + OneLine(mailer));
    return h;
}

// The receiving server drops one leading "." again, so a line "." goes out as ".." and does not
// end DATA. SMTP does not take the ">" off.
std::string StuffLine(std::string_view line) {
    if (line.starts_with("."))
        return "." + std::string(line);
    if (line.starts_with("From "))
        return ">" + std::string(line);
    return std::string(line);
}

// Fills each physical line as far as it can. In a 1500-byte line whose last separator within the
// limit is a comma at index 990, with no blank after it, the first piece is 991 bytes and the
// second an added blank plus the other 509.
std::string FoldHeaderLine(std::string_view line) {
    if (line.size() <= kMaxLine)
        return std::string(line);
    std::string out;
    size_t start = 0;  // start of the current physical line in `line`
    size_t width = 0;  // bytes already on the current physical line of `out`
    while (line.size() - start + width > kMaxLine) {
        // The last separator that keeps this physical line within the limit.
        size_t limit = start + (kMaxLine - width);
        size_t cut = std::string_view::npos;
        for (size_t i = limit; i > start; --i) {
            char c = line[i - 1];
            // A comma stays at the end of its line, a blank moves to the start of the next. The
            // blank at `start` is passed over, since a cut there would take nothing off.
            if (c == ',' || (c == ' ' && i - 1 > start)) {
                cut = c == ',' ? i : i - 1;
                break;
            }
        }
        if (cut == std::string_view::npos || cut <= start)
            break;  // nothing to fold at
        out.append(line.substr(start, cut - start));
        out.append("\r\n");
        // A folded line starts with white space: the blank already there, or one added.
        if (line[cut] == ' ') {
            start = cut;
            width = 0;
        } else {
            // The added blank takes one byte of the next line, leaving 997 for the text.
            out.push_back(' ');
            start = cut;
            width = 1;
        }
        // Blanks after the separator are carried over as they are.
    }
    out.append(line.substr(start));
    return out;
}

}  // namespace mailnet
