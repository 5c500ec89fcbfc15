#include "mavo3/reader/body_render.h"

#include <cstdio>
#include <new>

#include "jcodec/jcodec.hpp"
#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/part_text.h"
#include "jcodec/mailtext/text_convert.h"
#include "mavo3/reader/header_filter.h"
#include "mavo3/reader/reader_texts.h"
#include "mavo3/reader/shown_message.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/list_entry.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/message_text.h"
#include "platform/encoding.h"

namespace mavo {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The per-part state of a multipart message.
struct PartState {
    bool inPartHeader = false;
    bool skipping = false;
    int flags = 0;  // 1 encoded, 2 octet-stream or uuencode type, 4 uuencode
    int64_t start = 0;
    int64_t pos = 0;
    std::string name;
};

// Looks at one line of a part header (lower-case copy `low`).
void NotePartHeader(std::string_view line, const std::string& low, PartState& part) {
    if (low.starts_with("content-transfer-encoding: ")) {
        bool uu = low.find("x-uuencode") != std::string::npos;
        if (uu || low.find("base64") != std::string::npos)
            part.flags |= 1;
        if (uu)
            part.flags |= 4;
    }
    bool octet = low.starts_with("content-type: application/octet-stream");
    bool uutype = low.starts_with("content-type: application/x-uuencode");
    if (octet || uutype) {
        part.flags |= 2;
        if (uutype)
            part.flags |= 4;
        part.name = PartAttachmentName(line);
    }
}

// Appends text (LF or CR LF lines) with CR LF line ends, whole lines only,
// while it fits under `limit`; false (and the size notice appended) when a
// line did not fit.
bool AppendLines(std::string& out, std::string_view text, size_t limit) {
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
        std::string_view line = text.substr(at, next - at);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (out.size() + line.size() + 2 > limit) {
            out += SjisToUtf8(reader_texts::SizeNotice());
            return false;
        }
        out.append(line);
        out += "\r\n";
        at = next;
    }
    return true;
}

}  // namespace

bool BodyControl::SetUtf8Text(const std::string& utf8) {
    return SetText(mailtext::Utf8ToSjis(utf8));
}

std::string AttachmentTag(int64_t start, int64_t pos, std::string_view name, int type) {
    char head[64];
    std::snprintf(head, sizeof head, "[Start=%08lx, Pos=%08lx, Name=\"",
                  static_cast<unsigned long>(start), static_cast<unsigned long>(pos));
    std::string tag = head;
    tag.append(name);
    tag += "\", Type=";
    tag += std::to_string(type);
    tag += "]";
    return tag;
}

std::string PartAttachmentName(std::string_view line) {
    std::string low = Lower(line);
    size_t at = low.find("name=");
    if (at == std::string::npos)
        return {};
    size_t open = line.find('"', at + 5);
    if (open == std::string_view::npos)
        return {};
    size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos)
        return {};
    (void)close;
    return store::FieldFileName(line);
}

void BuildBodyText(store::MailStore& store, int32_t m, int kind, std::string_view delimiter,
                   const HeaderFilter& filter, int capacity, std::string& text,
                   ShownMessage& shown) {
    const bool multipart = kind == store::kKindMultipart && delimiter.size() > 2;
    const size_t limit = capacity > kCapacityReserve ? size_t(capacity - kCapacityReserve) : 0;

    bool inHeader;
    if (filter.HideAll()) {
        store.GoToBody(m);
        inHeader = false;
    } else {
        store.GoToMessage(m);
        inHeader = true;
    }
    PartState part;
    std::string raw;   // the line as read
    std::string line;  // the line as it goes into the text
    // A line longer than the text can take ends the text with the size
    // notice, so no more of it than that is ever held.
    const size_t cut = limit + 2;
    for (;;) {
        bool got = (inHeader || part.inPartHeader) ? store.ReadHeaderLine(raw, cut)
                                                   : store.ReadLine(raw, cut);
        if (!got || raw == ".\n")
            break;

        if (inHeader && raw == "\n") {
            inHeader = false;
            if (kind == store::kKindBase64) {
                text += "\r\n";
                text += reader_texts::kAttachmentMarker;
                shown.AddAttachmentTag({});
                break;
            }
        }
        if (inHeader && !filter.IsHeaderShown(raw))
            continue;

        if (multipart) {
            if (raw.starts_with(delimiter)) {
                part.start = store.Tell();
                part.inPartHeader = true;
                part.skipping = false;
                part.flags = 0;
            }
            if (part.skipping) {
                // Encoded data: read once, never copied into the text.
                if (raw != "\n")
                    continue;
                part.skipping = false;
                shown.AddAttachmentTag(
                    AttachmentTag(part.start, part.pos, part.name, (part.flags & 4) ? 2 : 1));
                line = reader_texts::kAttachmentMarker;
            } else {
                line.clear();
            }
        } else {
            line.clear();
        }
        if (line.empty()) {
            // One "." comes off a line stored with a doubled dot; the line
            // ends in CR LF.
            std::string_view body(raw);
            if (body.starts_with(".."))
                body.remove_prefix(1);
            if (!body.empty() && body.back() == '\n')
                body.remove_suffix(1);
            line.assign(body);
            line += "\r\n";
            if (multipart && part.inPartHeader)
                NotePartHeader(line, Lower(line), part);
        }

        if (text.size() + line.size() > limit) {
            text += reader_texts::SizeNotice();
            break;
        }
        std::string decoded = jcodec::MimeDecode(line);
        if (decoded != line)
            decoded = jcodec::JisToSjis(decoded);
        text += decoded;

        if (multipart && part.inPartHeader && line == "\r\n") {
            part.inPartHeader = false;
            if ((part.flags & 3) == 3) {
                part.skipping = true;
                part.pos = store.Tell();
            }
        }
    }
}

void BuildMimeBodyText(store::MailStore& store, int32_t m, const store::StoredMessage& message,
                       const HeaderFilter& filter, int capacity, std::string& utf8,
                       ShownMessage& shown) {
    using mailtext::PartRole;
    using mailtext::TransferEncoding;
    const size_t limit = capacity > kCapacityReserve ? size_t(capacity - kCapacityReserve) : 0;
    if (!filter.HideAll()) {
        store.GoToMessage(m);
        std::string raw;
        while (store.ReadHeaderLine(raw) && raw != "\n") {
            if (!filter.IsHeaderShown(raw))
                continue;
            std::string_view value(raw);
            value.remove_suffix(1);
            if (!AppendLines(utf8, store::DecodeHeaderUtf8(value), limit))
                return;
        }
        if (!AppendLines(utf8, "\n", limit))
            return;
    }
    const std::string_view text = message.text;
    for (const mailtext::MimePart& p : message.layout.parts) {
        if (p.IsHtml() && p.role != PartRole::kAttachment)
            shown.MarkHtml();
        if (p.role == PartRole::kAlternative)
            continue;
        const bool encodedFile =
            p.encoding == TransferEncoding::kBase64 || p.encoding == TransferEncoding::kUuencode;
        if (p.role == PartRole::kAttachment && encodedFile && p.depth == 0) {
            // A binary message: its data stays out of the pane.
            utf8 += reader_texts::kAttachmentMarker;
            shown.AddAttachmentTag({});
            return;
        }
        if (p.role == PartRole::kAttachment && encodedFile) {
            std::string_view header = text.substr(p.headerBegin, p.bodyBegin - p.headerBegin);
            if (!AppendLines(utf8, store::DecodedHeaderUtf8(header), limit))
                return;
            if (utf8.size() + std::string_view(reader_texts::kAttachmentMarker).size() > limit) {
                utf8 += SjisToUtf8(reader_texts::SizeNotice());
                return;
            }
            shown.AddAttachmentTag(AttachmentTag(
                message.offset + int64_t(p.headerBegin), message.offset + int64_t(p.bodyBegin),
                mailtext::Utf8ToSjis(p.fileName),
                p.encoding == TransferEncoding::kUuencode ? 2 : 1));
            utf8 += reader_texts::kAttachmentMarker;
            continue;
        }
        std::string partText = mailtext::PartText(text, p, mailtext::TextOrigin::kStored, true);
        if (!AppendLines(utf8, partText, limit))
            return;
    }
}

int FromLineOf(std::string_view text) {
    int n = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        std::string_view ln =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (ln.empty())
            return -1;
        if (ln.starts_with("From:"))
            return n;
        if (end == std::string_view::npos)
            break;
        at = end + 2;
        ++n;
    }
    return -1;
}

void Render(BodyControl& control, int32_t m, store::MailStore& store, ShownMessage& shown,
            const HeaderFilter& filter, bool minimised) {
    if (m == shown.Message(store))
        return;
    shown.Show(store, m);
    control.SetRedraw(false);
    control.SetText(std::string());
    if (m < 0 || m >= store.Count()) {
        control.SetRedraw(true);
        return;
    }
    store::StoredMessage message;
    const bool mime =
        store::ReadStoredMessage(store, m, message) && store::NeedsMimeReading(message);
    const int kind = mime ? store::kKindPlain : store::Classify(store, m);
    std::string delimiter;
    if (kind == store::kKindMultipart)
        delimiter = "--" + store::Boundary(store, m);

    std::string text;
    bool accepted = false;
    for (int capacity = kBodyCapacity; capacity >= 0; capacity -= kCapacityStep) {
        shown.ClearAttachments();
        try {
            text.clear();
            text.shrink_to_fit();
            text.reserve(size_t(capacity));
        } catch (const std::bad_alloc&) {
            break;
        }
        if (mime) {
            BuildMimeBodyText(store, m, message, filter, capacity, text, shown);
            if (control.SetUtf8Text(text)) {
                accepted = true;
                break;
            }
            continue;
        }
        BuildBodyText(store, m, kind, delimiter, filter, capacity, text, shown);
        if (control.SetText(text)) {
            accepted = true;
            break;
        }
    }
    if (!accepted) {
        shown.ClearAttachments();
        control.SetText(reader_texts::MemoryNotice());
        control.SetRedraw(true);
        return;
    }
    if (!minimised) {
        int line = FromLineOf(text);
        if (line > 0)
            control.ScrollToLine(line);
    }
    control.SetRedraw(true);
}

}  // namespace mavo
