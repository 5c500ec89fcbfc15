/*
 * Picks single values out of header lines and decodes them for display, replies and sorting. The
 * functions ending in Of work on lines already read; the ones taking a MailStore fetch the lines
 * through WithHeader and pass them on. Decoding takes one of two routes, chosen by
 * IsLegacyHeaderValue: the old JIS decoder for values it can read in full, the general
 * encoded-word decoder for the rest. Nothing is cached, so a caller needing several values of one
 * message can read the lines once and use the Of functions.
 */
#include "mavo3/store/header_reader.h"

#include "jcodec/jcodec.hpp"
#include "jcodec/mailtext/content_field.h"
#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/text_convert.h"
#include "jcodec/mailtext/utf8.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/safe_file_name.h"
#include "mavo3/store/text_case.h"
#include "platform/encoding.h"
#include "platform/text_form.h"

namespace mavo::store {

namespace {

using Lines = std::vector<std::string>;

// The value of the first (or last) line that starts with `name`.
bool FindValue(const Lines& lines, std::string_view name, bool last, std::string& value) {
    // `value` is left alone when no line matches, so callers can chain calls with || and try one
    // header name after another. With `last` set the scan goes on, and each later match overwrites
    // the earlier one.
    bool found = false;
    for (const std::string& l : lines) {
        if (l.starts_with(name)) {
            value = l.substr(name.size());
            found = true;
            if (!last) {
                break;
            }
        }
    }
    return found;
}

std::string WithoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != ' ' && c != '\t') {
            out += c;
        }
    }
    return out;
}

// ExtractAddress runs on the whole value first, which removes the blanks around commas. With
// `leaveOut` "b", the value "a, bb ,c" becomes "a,bb,c" and then "a,c". The match is a
// case-sensitive substring test, and an empty `leaveOut` is found in every piece, so it would drop
// them all; hence kKeepAllAddresses.
std::string AddressList(const std::string& value, std::string_view leaveOut) {
    std::string all = ExtractAddress(value);
    std::string out;
    size_t at = 0;
    bool any = false;
    // The bound includes the end so that the piece after a final comma is visited too, even when
    // it is empty.
    while (at <= all.size()) {
        size_t comma = all.find(',', at);
        if (comma == std::string::npos) {
            comma = all.size();
        }
        std::string_view piece(all.data() + at, comma - at);
        if (piece.find(leaveOut) == std::string_view::npos) {
            if (any) {
                out += ',';
            }
            out.append(piece);
            any = true;
        }
        at = comma + 1;
    }
    return out;
}

// The lines live only for this call, so `fn` must return a value that does not point into them.
// When there are no lines, the readers give "" and ClassifyHeader gives kKindPlain.
template <typename Fn>
auto WithHeader(MailStore& store, int32_t m, Fn&& fn) {
    Lines lines;
    store.HeaderLines(m, lines);
    return fn(lines);
}

}  // namespace

bool IsLegacyHeaderValue(std::string_view raw) {
    // Raw JIS text is all ASCII bytes and Shift_JIS is rarely valid UTF-8, so both normally pass
    // on to the encoded-word test. A value without any "=?" is then legacy.
    if (mailtext::HasNonAscii(raw) && mailtext::IsValidUtf8(raw)) {
        return false;
    }
    size_t at = raw.find("=?");
    while (at != std::string_view::npos) {
        std::string_view rest = raw.substr(at);
        // Only these two spellings count; a mixed-case charset or a small "b" sends the whole
        // value down the general route.
        if (!rest.starts_with("=?ISO-2022-JP?B?") && !rest.starts_with("=?iso-2022-jp?B?")) {
            return false;
        }
        // Past the word's end (its padding may stand before "?=").
        size_t end = raw.find("?=", at + 16);
        // An opened word that never closes does not change the answer: the value stays legacy.
        if (end == std::string_view::npos) {
            break;
        }
        // Resuming after the end mark matters for padded words: in "QQ==?=" the last "=" and the
        // "?" look like the "=?" of a new word and would make the value seem non-legacy.
        at = raw.find("=?", end + 2);
    }
    return true;
}

std::string DecodeHeaderText(std::string_view raw) {
    if (IsLegacyHeaderValue(raw)) {
        return jcodec::JisToSjis(jcodec::MimeDecode(raw));
    }
    return mailtext::Utf8ToSjis(mailtext::DecodeEncodedWords(raw));
}

std::string DecodeHeaderUtf8(std::string_view raw) {
    if (IsLegacyHeaderValue(raw)) {
        // The old decoder yields JIS, so this route reaches UTF-8 by way of Shift_JIS; the general
        // decoder below already returns UTF-8.
        return SjisToUtf8(jcodec::JisToSjis(jcodec::MimeDecode(raw)));
    }
    return mailtext::DecodeEncodedWords(raw);
}

std::string DecodeHeaderKept(std::string_view raw) {
    if (IsLegacyHeaderValue(raw)) {
        std::string sjis = jcodec::JisToSjis(jcodec::MimeDecode(raw));
        // The returned string carries no mark of its encoding, so Shift_JIS bytes that would pass
        // for UTF-8 are turned into real UTF-8. The bytes C4 B2, for instance, are "ﾄｲ" in
        // Shift_JIS but also form a valid UTF-8 sequence.
        return IsUtf8Text(sjis) ? SjisToUtf8(sjis) : sjis;
    }
    return TextFromUtf8(mailtext::DecodeEncodedWords(raw));
}

// Tries the old quoted reading first and falls through to the parameter parser when the name is
// unquoted, extended or not legacy.
std::string FieldFileName(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // Offsets found in the lowered copy are used in `line`, which relies on lowering keeping every
    // byte in place.
    const std::string low = SjisLower(line);
    const size_t n = low.find("name=");
    // "name=" is also found inside "filename=", so disposition lines work here as well. A "name*"
    // anywhere means an RFC 2231 form, which the old reading cannot handle.
    if (n != std::string::npos && low.find("name*") == std::string::npos) {
        const size_t q1 = line.find('"', n + 5);
        const size_t q2 = q1 == std::string_view::npos ? q1 : line.find('"', q1 + 1);
        if (q2 != std::string_view::npos) {
            std::string_view quoted = line.substr(q1 + 1, q2 - q1 - 1);
            if (IsLegacyHeaderValue(quoted)) {
                // The cut falls between characters, and the function given to CutShiftJis measures
                // each one by its byte count.
                const std::string name = DecodeHeaderText(quoted);
                // Cut as the MIME reading cuts its names.
                return CutShiftJis(name, mailtext::kMaxFileNameBytes,
                                   [](std::string_view c) { return c.size(); });
            }
        }
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return "";
    }
    const mailtext::ContentField field = mailtext::ParseContentField(line.substr(colon + 1));
    std::string name = field.FileNameText("name");
    if (name.empty()) {
        name = field.FileNameText("filename");
    }
    return mailtext::Utf8ToSjis(name);
}

// The type and the encoding may come in either order, so the loop only collects and the decision
// follows it. Multipart wins over any other type line, and of several encoding lines the last
// counts. Octet-stream with base64 gives kKindBase64, while octet-stream with 7bit gives
// kKindPlain; an x-uuencode type is taken without looking at the encoding.
int ClassifyHeader(const Lines& lines) {
    std::string encoding;
    int result = kKindPlain;
    bool multipart = false;
    for (const std::string& l : lines) {
        if (l.starts_with("Content-Transfer-Encoding: ")) {
            // The whole line is kept, name included, so an empty `encoding` later means that no
            // such line was seen.
            encoding = l;
        } else if (l.starts_with("Content-Type: ")) {
            std::string v = SjisLower(std::string_view(l).substr(14));
            if (v.starts_with("application/octet-stream")) {
                result = kKindBase64;
            } else if (v.starts_with("application/x-uuencode")) {
                result = kKindUuencode;
            } else if (v.starts_with("multipart/mixed")) {
                multipart = true;
            }
        }
    }
    if (multipart) {
        return kKindMultipart;
    }
    if (result == kKindBase64) {
        std::string up = SjisUpper(encoding);
        if (encoding.empty()) {
            return kKindPlain;
        }
        if (up.find("BASE64") != std::string::npos) {
            return kKindBase64;
        }
        if (up.find("X-UUENCODE") != std::string::npos) {
            return kKindUuencode;
        }
        return kKindPlain;
    }
    return result;
}

// The first multipart/mixed line settles the result: if its boundary is missing or unquoted, later
// lines are not tried.
std::string BoundaryOf(const Lines& lines) {
    for (const std::string& l : lines) {
        if (!SjisLower(l).starts_with("content-type: multipart/mixed")) {
            continue;
        }
        std::string up = SjisUpper(l);
        // The upper-case copy only locates the parameter. The text is cut from the original line
        // because boundaries are case-sensitive.
        size_t b = up.find("BOUNDARY=");
        if (b == std::string::npos) {
            return "";
        }
        size_t q1 = l.find('"', b + 9);
        if (q1 == std::string::npos) {
            return "";
        }
        size_t q2 = l.find('"', q1 + 1);
        if (q2 == std::string::npos) {
            return "";
        }
        return l.substr(q1 + 1, q2 - q1 - 1);
    }
    return "";
}

std::string DateValueOf(const Lines& lines) {
    std::string v;
    // The result can be ignored, since `v` stays empty when nothing matches.
    FindValue(lines, "Date: ", false, v);
    return v;
}

std::string SenderDisplayOf(const Lines& lines) {
    std::string v;
    // The form without a colon is the mailbox separator line, used only when there is no "From: "
    // header.
    if (FindValue(lines, "From: ", true, v) || FindValue(lines, "From ", true, v)) {
        return DecodeHeaderText(v);
    }
    return "";
}

std::string SenderDisplayKeptOf(const Lines& lines) {
    std::string v;
    if (FindValue(lines, "From: ", true, v) || FindValue(lines, "From ", true, v)) {
        return DecodeHeaderKept(v);
    }
    return "";
}

std::string SubjectKeptOf(const Lines& lines) {
    std::string v;
    return FindValue(lines, "Subject: ", false, v) ? DecodeHeaderKept(v) : std::string();
}

std::string ReplyAddressOf(const Lines& lines) {
    std::string v;
    // The presence of a line decides, not its content: an empty "Reply-To: " value ends the search
    // and gives "". The address is taken from the raw value, whereas SenderAddress takes it from
    // the decoded one.
    if (FindValue(lines, "Reply-To: ", true, v) || FindValue(lines, "Return-Path: ", true, v) ||
        FindValue(lines, "From: ", true, v) || FindValue(lines, "From ", true, v)) {
        return ExtractAddress(v);
    }
    return "";
}

std::string SubjectTextOf(const Lines& lines) {
    std::string v;
    return FindValue(lines, "Subject: ", false, v) ? DecodeHeaderText(v) : std::string();
}

std::string ToListOf(const Lines& lines, std::string_view leaveOut) {
    std::string v;
    return FindValue(lines, "To: ", false, v) ? AddressList(v, leaveOut) : std::string();
}

std::string CcListOf(const Lines& lines, std::string_view leaveOut) {
    for (const std::string& l : lines) {
        if (SjisLower(std::string_view(l).substr(0, 4)).starts_with("cc: ")) {
            // The first Cc line ends the search even when `leaveOut` removes all of its addresses.
            return AddressList(l.substr(4), leaveOut);
        }
    }
    return "";
}

std::string MessageIdOf(const Lines& lines) {
    for (const std::string& l : lines) {
        // Lowering is only for the comparison; the id is returned in its original case. The 12
        // below is the length of "message-id: ".
        if (SjisLower(l).starts_with("message-id: ")) {
            return l.substr(12);
        }
    }
    return "";
}

// The first matching type line decides, and the disposition is consulted only when that line
// yields no name. Of several disposition lines only the first is read, whether or not it holds a
// name.
std::string BinaryAttachmentNameOf(const Lines& lines) {
    for (const std::string& l : lines) {
        std::string low = SjisLower(l);
        if (!low.starts_with("content-type: application/octet-stream") &&
            !low.starts_with("content-type: application/x-uuencode")) {
            continue;
        }
        std::string name = FieldFileName(l);
        if (name.empty()) {
            // The name may stand only in the disposition (often in RFC 2231
            // form).
            for (const std::string& d : lines) {
                // No blank is required after the colon, since FieldFileName splits the line at the
                // colon itself.
                if (SjisLower(d).starts_with("content-disposition:")) {
                    name = FieldFileName(d);
                    break;
                }
            }
        }
        return name;
    }
    return "";
}

// "Name <abc>" and the unclosed "Name <abc" both give "abc", and so does "abc (Name)". Blanks
// between the angle brackets are kept; they are removed only in the two forms without brackets.
std::string ExtractAddress(std::string_view text) {
    size_t lt = text.find('<');
    if (lt != std::string_view::npos) {
        size_t gt = text.find('>', lt + 1);
        return std::string(text.substr(
            lt + 1, gt == std::string_view::npos ? std::string_view::npos : gt - lt - 1));
    }
    size_t paren = text.find('(');
    if (paren != std::string_view::npos) {
        return WithoutBlanks(text.substr(0, paren));
    }
    return WithoutBlanks(text);
}

std::string SubjectKey(std::string_view subject) {
    std::string_view t = subject;
    while (true) {
        // Four bytes are enough for the longest mark. In "Re: FW :x" the first pass leaves "FW :x"
        // and the second leaves "x".
        std::string up = SjisUpper(t.substr(0, 4));
        bool mark = up.starts_with("RE :") || up.starts_with("RE:") || up.starts_with("FW:") ||
                    up.starts_with("FW :") || up.starts_with("RE^");
        if (!mark) {
            break;
        }
        size_t colon = t.find(':');
        if (colon == std::string_view::npos) {
            break;  // "Re^" without ":": nothing more to take off
        }
        // Cutting at the colon also removes what follows "^", so "Re^2: Hello" gives "Hello". At
        // least the mark goes on each pass, so the loop ends; a bare "Re:" leaves an empty key.
        t.remove_prefix(colon + 1);
        size_t skip = t.find_first_not_of(" \t");
        t.remove_prefix(skip == std::string_view::npos ? t.size() : skip);
    }
    // Needed for a text that had no mark, whose leading blanks were not touched in the loop.
    size_t skip = t.find_first_not_of(" \t");
    t.remove_prefix(skip == std::string_view::npos ? t.size() : skip);
    return std::string(t);
}

// This wrapper and those below read the header anew on each call, so a run of them on one message
// repeats the reading.
int Classify(MailStore& s, int32_t m) {
    return WithHeader(s, m, [](const Lines& l) { return ClassifyHeader(l); });
}
std::string Boundary(MailStore& s, int32_t m) {
    return WithHeader(s, m, [](const Lines& l) { return BoundaryOf(l); });
}
std::string DateValue(MailStore& s, int32_t m) {
    return WithHeader(s, m, [](const Lines& l) { return DateValueOf(l); });
}
std::string SenderDisplay(MailStore& s, int32_t m) {
    return WithHeader(s, m, [](const Lines& l) { return SenderDisplayOf(l); });
}
// Takes the address from the decoded display text, so it follows the same choice of line as
// SenderDisplay.
std::string SenderAddress(MailStore& s, int32_t m) {
    std::string d = SenderDisplay(s, m);
    return d.empty() ? d : ExtractAddress(d);
}
std::string ReplyAddress(MailStore& s, int32_t m) {
    return WithHeader(s, m, [](const Lines& l) { return ReplyAddressOf(l); });
}
std::string SubjectText(MailStore& s, int32_t m) {
    return WithHeader(s, m, [](const Lines& l) { return SubjectTextOf(l); });
}
std::string ToList(MailStore& s, int32_t m, std::string_view leaveOut) {
    // Capturing `leaveOut` by reference is enough because WithHeader calls the function before it
    // returns.
    return WithHeader(s, m, [&](const Lines& l) { return ToListOf(l, leaveOut); });
}
std::string CcList(MailStore& s, int32_t m, std::string_view leaveOut) {
    return WithHeader(s, m, [&](const Lines& l) { return CcListOf(l, leaveOut); });
}
std::string MessageId(MailStore& s, int32_t m) {
    return WithHeader(s, m, [](const Lines& l) { return MessageIdOf(l); });
}
std::string BinaryAttachmentName(MailStore& s, int32_t m) {
    return WithHeader(s, m, [](const Lines& l) { return BinaryAttachmentNameOf(l); });
}

}  // namespace mavo::store
