/*
 * Turns MIME parts into the UTF-8 text a reader sees. BodyText walks the layout in order and sends
 * each body part through PartText, which builds on PartUtf8 and that on PartBytes, so a part is
 * unstuffed, transfer-decoded, converted to UTF-8, reduced from HTML and given LF line ends in
 * that order. An attached message adds its decoded header fields first, and Quoted marks how deep
 * each piece lies. The functions share no state; parts refer to the message by offsets, so the
 * message passed in must be the one the layout was made from.
 */
#include "jcodec/mailtext/part_text.h"

#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/base64_text.h"
#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/header_fields.h"
#include "jcodec/mailtext/html_text.h"
#include "jcodec/mailtext/quoted_printable.h"
#include "jcodec/mailtext/text_convert.h"

namespace mailtext {

std::string Unstuff(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t line = 0;
    // Each pass takes one line with its LF, and a last line without LF is handled too. Only one
    // dot goes: "..a" becomes ".a".
    while (line < text.size()) {
        size_t eol = text.find('\n', line);
        size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
        size_t from = text[line] == '.' ? line + 1 : line;
        out.append(text.substr(from, next - from));
        line = next;
    }
    return out;
}

std::string PartBytes(std::string_view message, const MimePart& part, bool dotStuffed) {
    std::string_view raw = message.substr(part.bodyBegin, part.bodyEnd - part.bodyBegin);
    // Unstuffing has to come before decoding, because the dots were added to the lines as sent.
    // Once soft breaks are joined or base64 is undone, those line starts are gone.
    std::string bytes = dotStuffed ? Unstuff(raw) : std::string(raw);
    if (part.encoding == TransferEncoding::kBase64)
        return DecodeBase64(bytes);
    if (part.encoding == TransferEncoding::kQuotedPrintable)
        return DecodeQuotedPrintable(bytes);
    return bytes;
}

std::string PartUtf8(std::string_view message, const MimePart& part, TextOrigin origin,
                     bool dotStuffed) {
    std::string bytes = PartBytes(message, part, dotStuffed);
    const bool encoded = part.encoding == TransferEncoding::kBase64 ||
                         part.encoding == TransferEncoding::kQuotedPrintable;
    std::string text;
    // Only unencoded parts were converted on arrival. Text under base64 or quoted-printable still
    // has its declared charset, so it takes the other branch even when stored.
    if (origin == TextOrigin::kStored && !encoded) {
        // Converted on arrival, or kept as it came.
        if (IsJapaneseLegacy(part.charset))
            text = ToUtf8(bytes, Charset::kShiftJis);
        else if (part.charset == Charset::kUnknown || part.charset == Charset::kUsAscii)
            text = StoredToUtf8(bytes);
        else
            text = ToUtf8(bytes, part.charsetName);
    } else {
        text = ToUtf8(bytes, part.charsetName);
    }
    return text;
}

std::string PartText(std::string_view message, const MimePart& part, TextOrigin origin,
                     bool dotStuffed) {
    std::string text = PartUtf8(message, part, origin, dotStuffed);
    if (part.IsHtml())
        text = HtmlToText(text);
    // One kind of line end for the screen.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before LF is dropped; a lone CR stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

std::string AttachedMessageHead(std::string_view message, const MimePart& entry) {
    std::string_view header = message.substr(entry.bodyBegin, entry.bodyEnd - entry.bodyBegin);
    std::string out;
    for (std::string_view name : {"From", "To", "Date", "Subject"}) {
        if (auto v = FieldValue(header, name)) {
            out.append(name);
            out += ": ";
            // Unfolding comes first so that a value spread over several lines is decoded as one.
            // Trimming before decoding keeps spaces that were themselves encoded.
            out += DecodeEncodedWords(Trim(Unfold(*v)));
            out += '\n';
        }
    }
    out += '\n';
    return out;
}

std::string Quoted(std::string_view text, int levels) {
    if (levels <= 0)
        return std::string(text);
    std::string prefix;
    for (int k = 0; k < levels; ++k)
        prefix += kQuotePrefix;
    std::string out;
    out.reserve(text.size() + prefix.size() * 8);
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
        // The prefix goes in front of empty lines as well, but empty text gets none. With two
        // levels "a\n\nb" becomes "> > a\n> > \n> > b".
        out += prefix;
        out.append(text.substr(at, next - at));
        at = next;
    }
    return out;
}

std::string BodyText(std::string_view message, const MimeLayout& layout, TextOrigin origin,
                     bool dotStuffed) {
    std::string out;
    for (const MimePart& p : layout.parts) {
        std::string text;
        if (p.role == PartRole::kMessage) {
            // The separating line belongs to the enclosing text, so it has that text's level,
            // while the head below it is one level deeper. For a message at level 1 the separator
            // is "> \n" and the head lines start with "> > ".
            if (!out.empty() && !out.ends_with("\n\n"))
                out += Quoted("\n", p.nested);
            text = AttachedMessageHead(message, p);
            out += Quoted(text, p.nested + 1);
            continue;
        }
        if (p.role != PartRole::kBody)
            continue;
        text = PartText(message, p, origin, dotStuffed);
        // Without this line break the next part would continue on this part's last line, where
        // Quoted puts no prefix. An empty part adds nothing at all.
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        out += Quoted(text, p.nested);
    }
    return out;
}

}  // namespace mailtext
