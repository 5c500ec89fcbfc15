#include "mavo3/store/message_text.h"

#include <string.h>

#include <algorithm>

#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/header_fields.h"
#include "jcodec/mailtext/part_text.h"
#include "jcodec/mailtext/text_convert.h"
#include "jcodec/mailtext/utf8.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/line_sink.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/text_form.h"

namespace mavo::store {

namespace {

bool IsTextPart(const mailtext::MimePart& p) {
    return p.role == mailtext::PartRole::kBody || p.role == mailtext::PartRole::kAlternative;
}

bool PartNeedsMime(std::string_view text, const mailtext::MimePart& p) {
    using mailtext::Charset;
    using mailtext::TransferEncoding;
    if (p.container == "alternative" || p.container == "related") {
        return true;
    }
    if (!IsTextPart(p)) {
        return false;
    }
    if (p.IsHtml() || p.encoding == TransferEncoding::kBase64 ||
        p.encoding == TransferEncoding::kQuotedPrintable) {
        return true;
    }
    if (mailtext::IsJapaneseLegacy(p.charset)) {
        return false;
    }
    if (p.charset == Charset::kUnknown || p.charset == Charset::kUsAscii) {
        std::string_view body = text.substr(p.bodyBegin, p.bodyEnd - p.bodyBegin);
        return mailtext::HasNonAscii(body) && mailtext::IsValidUtf8(body);
    }
    return true;  // UTF-8, ISO-8859-1 or a charset converted by name
}

// The old reading knows no multipart inside another, and shows an attached
// message as its source.
bool OldReadingMissesParts(const StoredMessage& message) {
    return std::any_of(message.layout.parts.begin(), message.layout.parts.end(),
                       [](const mailtext::MimePart& p) {
                           return p.depth > 1 || p.role == mailtext::PartRole::kMessage;
                       });
}

}  // namespace

std::string_view StoredMessage::Header() const {
    return std::string_view(text).substr(0, mailtext::BodyOffset(text));
}

namespace {

// `message` from the stored text of a message at `offset`.
void SetStoredMessage(StoredMessage& message, int64_t offset) {
    message.offset = offset;
    // The terminator line is the last line of the stored text.
    for (std::string_view term : {std::string_view(".\r\n"), std::string_view(".\n")}) {
        const std::string& t = message.text;
        if (t.ends_with(term) &&
            (t.size() == term.size() || t[t.size() - term.size() - 1] == '\n')) {
            message.text.resize(t.size() - term.size());
            break;
        }
    }
    message.layout = mailtext::WalkMime(message.text);
}

// Whether a MIME field name ("Content-...", any case) starts the line at
// `at`. Folding with 0x20 leaves '-' as it is.
bool FieldAt(std::string_view text, size_t at) {
    static constexpr std::string_view kField = "content-";
    if (text.size() - at < kField.size()) {
        return false;
    }
    for (size_t k = 0; k < kField.size(); ++k) {
        if ((text[at + k] | 0x20) != kField[k]) {
            return false;
        }
    }
    return true;
}

// Whether a byte above ASCII, an encoded word or a MIME field starts in
// text[from, to).
bool MayStartOne(std::string_view text, size_t from, size_t to) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = from; i < to; ++i) {
        const unsigned char c = p[i];
        if ((c & 0x80) || (c == '=' && i + 1 < text.size() && p[i + 1] == '?') ||
            (c == '\n' && FieldAt(text, i + 1))) {
            return true;
        }
    }
    return false;
}

// Whether stored text can need the MIME reading at all: only with a byte
// above ASCII, an encoded word or a MIME field ("Content-..."); without them
// the text reads as one plain part whatever its header says.
bool MayNeedMimeReading(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    if (FieldAt(text, 0)) {
        return true;
    }
    // Whole chunks are first tested for a byte that can start any of the
    // three with a fixed count of steps and no branches, so that the
    // compiler tests whole vectors; a chunk that may hold one, and the rest
    // after the last whole chunk, byte by byte.
    constexpr size_t kChunk = 64;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t base = 0;
    for (; base + kChunk < n; base += kChunk) {
        unsigned char any = 0;
        for (size_t i = base; i < base + kChunk; ++i) {
            const unsigned char c = p[i];
            const unsigned char d = p[i + 1];
            any |= (c & 0x80) | ((c == '=') & (d == '?')) | ((c == '\n') & ((d | 0x20) == 'c'));
        }
        if (any && MayStartOne(text, base, base + kChunk)) {
            return true;
        }
    }
    return MayStartOne(text, base, n);
}

}  // namespace

bool ReadStoredMessage(MailStore& store, int32_t m, StoredMessage& message) {
    message = StoredMessage();
    if (m < 0 || m >= store.Count() || !store.MessageText(m, message.text)) {
        return false;
    }
    SetStoredMessage(message, store.Offset(m));
    return true;
}

bool NeedsMimeReading(const StoredMessage& message) {
    if (!IsLegacyHeaderValue(message.Header()) || OldReadingMissesParts(message)) {
        return true;
    }
    for (const mailtext::MimePart& p : message.layout.parts) {
        if (PartNeedsMime(message.text, p)) {
            return true;
        }
    }
    return false;
}

std::string ReadableBodyUtf8(const StoredMessage& message) {
    return mailtext::BodyText(message.text, message.layout, mailtext::TextOrigin::kStored, true);
}

std::optional<std::string> HtmlFormUtf8(const StoredMessage& message) {
    for (const mailtext::MimePart& p : message.layout.parts) {
        if (p.IsHtml() && IsTextPart(p) && p.nested == 0) {
            return mailtext::PartUtf8(message.text, p, mailtext::TextOrigin::kStored, true);
        }
    }
    return std::nullopt;
}

ReadableCopy CopyReadableText(MailStore& store, int32_t m, LineSink& sink,
                              std::string_view prefix) {
    StoredMessage message;
    if (!ReadStoredMessage(store, m, message)) {
        return ReadableCopy::kFailed;
    }
    if (!NeedsMimeReading(message)) {
        return ReadableCopy::kOldReading;
    }
    const std::string text = TextFromUtf8(ReadableBodyUtf8(message));
    const std::string lead = IsUtf8Text(text) ? TextToUtf8(prefix) : std::string(prefix);
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t next = eol == std::string::npos ? text.size() : eol + 1;
        line.assign(lead);
        line.append(text, at, next - at);
        if (!line.ends_with('\n')) {
            line += '\n';
        }
        if (!sink.Append(line)) {
            return ReadableCopy::kFailed;
        }
        at = next;
    }
    return sink.Finish() ? ReadableCopy::kCopied : ReadableCopy::kFailed;
}

std::string DecodedHeaderUtf8(std::string_view header) {
    std::string out;
    size_t at = 0;
    while (at < header.size()) {
        size_t end = at;
        // A field runs on over its continuation lines.
        for (;;) {
            size_t eol = header.find('\n', end);
            end = eol == std::string_view::npos ? header.size() : eol + 1;
            if (end >= header.size() || (header[end] != ' ' && header[end] != '\t')) {
                break;
            }
        }
        std::string field = mailtext::Unfold(header.substr(at, end - at));
        if (!field.empty()) {
            out += DecodeHeaderUtf8(field);
            out += '\n';
        }
        at = end;
    }
    return out;
}

MimeTextSearch::MimeTextSearch(std::string_view text, bool matchCase)
    : needle_(SjisToUtf8(text)), matchCase_(matchCase) {
    if (!matchCase_) {
        needle_ = mailtext::LowerCopy(needle_);
    }
}

bool MimeTextSearch::MayMatchIn(std::string_view bytes) {
    return MayNeedMimeReading(bytes);
}

bool MimeTextSearch::Matches(int64_t offset, std::string_view stored) {
    if (!MayNeedMimeReading(stored)) {
        return false;
    }
    message_ = StoredMessage();
    message_.text.assign(stored);
    SetStoredMessage(message_, offset);
    if (!NeedsMimeReading(message_)) {
        return false;
    }
    std::string hay = DecodedHeaderUtf8(message_.Header()) + ReadableBodyUtf8(message_);
    if (!matchCase_) {
        hay = mailtext::LowerCopy(hay);
    }
    return hay.find(needle_) != std::string::npos;
}

int32_t SearchMimeText(MailStore& store, int32_t first, int32_t end, std::string_view text,
                       bool matchCase, int32_t otherwise) {
    MimeTextSearch search(text, matchCase);
    int32_t found = -1;
    store.ForEachMessageText(first, end, [&](int32_t m, std::string_view stored) {
        if (!search.Matches(store.Offset(m), stored)) {
            return true;
        }
        found = m;
        return false;
    });
    return found >= 0 ? found : otherwise;
}

}  // namespace mavo::store
