#include "mavo3/reader/body_render.h"

#include <cstdio>
#include <new>
#include <vector>

#include "jcodec/jcodec.hpp"
#include "jcodec/mailtext/content_field.h"
#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/header_fields.h"
#include "jcodec/mailtext/part_text.h"
#include "jcodec/mailtext/text_convert.h"
#include "jcodec/mailtext/type_names.h"
#include "mavo3/reader/attachments.h"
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

// A file of the message as the old reading meets it: where its data lies
// in the mailbox, and its tag.
struct FileSpan {
    int64_t dataBegin = 0;
    int64_t dataEnd = 0;  // a line that begins here or later is not its own
    std::string tag;
    std::string contentType;
};

// The files of a message read line by line: its attachments below the top
// (a message that is one file is the binary kind's, or the MIME reading's).
std::vector<FileSpan> FilesOf(const store::StoredMessage& message) {
    std::vector<FileSpan> files;
    for (const mailtext::MimePart& p : message.layout.parts) {
        if (p.role != mailtext::PartRole::kAttachment || p.depth == 0)
            continue;
        FileSpan f;
        f.dataBegin = message.offset + int64_t(p.bodyBegin);
        f.dataEnd = message.offset + int64_t(p.bodyEnd);
        f.tag = AttachmentTag(message.offset + int64_t(p.headerBegin), f.dataBegin,
                              TagName(message.text, p), TagType(p));
        f.contentType = p.contentType;
        files.push_back(std::move(f));
    }
    return files;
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

std::string TagName(std::string_view message, const mailtext::MimePart& p) {
    const std::string_view header = message.substr(p.headerBegin, p.bodyBegin - p.headerBegin);
    bool fromDisposition = false;
    if (auto v = mailtext::FieldValue(header, "content-disposition"))
        fromDisposition = !mailtext::ParseContentField(*v).Text("filename").empty();
    if (!fromDisposition) {
        if (auto v = mailtext::FieldValue(header, "content-type")) {
            // A quoted name of the program's own kind reads as it always has.
            std::string name = store::FieldFileName("Content-Type: " + mailtext::Unfold(*v));
            if (!name.empty())
                return name;
        }
    }
    return mailtext::Utf8ToSjis(mailtext::PartFileName(p));
}

int TagType(const mailtext::MimePart& p) {
    switch (p.encoding) {
        case mailtext::TransferEncoding::kBase64:
            return kEncodingBase64;
        case mailtext::TransferEncoding::kUuencode:
            return kEncodingUu;
        case mailtext::TransferEncoding::kQuotedPrintable:
            return kEncodingQuotedPrintable;
        default:
            return kEncodingAsStored;
    }
}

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
                   const HeaderFilter& filter, int capacity, std::string& text, ShownMessage& shown,
                   const store::StoredMessage* message) {
    const bool multipart = kind == store::kKindMultipart && delimiter.size() > 2;
    const size_t limit = capacity > kCapacityReserve ? size_t(capacity - kCapacityReserve) : 0;

    // The files come from the message's MIME structure; the text around them
    // is shown line by line as it is stored.
    store::StoredMessage read;
    if (!message && store::ReadStoredMessage(store, m, read))
        message = &read;
    const std::vector<FileSpan> files = message ? FilesOf(*message) : std::vector<FileSpan>();
    size_t nextFile = 0;
    bool inFile = false;

    bool inHeader;
    if (filter.HideAll()) {
        store.GoToBody(m);
        inHeader = false;
    } else {
        store.GoToMessage(m);
        inHeader = true;
    }
    bool inPartHeader = false;
    std::string raw;   // the line as read
    std::string line;  // the line as it goes into the text
    const std::string marker = reader_texts::kAttachmentMarker;
    // Ends the file being passed over: its tag, and the marker in its place.
    // False when the marker does not fit.
    auto endFile = [&] {
        inFile = false;
        if (text.size() + marker.size() > limit) {
            text += reader_texts::SizeNotice();
            return false;
        }
        const FileSpan& f = files[nextFile++];
        shown.AddAttachmentTag(f.tag, f.contentType);
        text += marker;
        return true;
    };
    // A line longer than the text can take ends the text with the size
    // notice, so no more of it than that is ever held.
    const size_t cut = limit + 2;
    for (;;) {
        const int64_t at = store.Tell();
        bool got =
            (inHeader || inPartHeader) ? store.ReadHeaderLine(raw, cut) : store.ReadLine(raw, cut);
        if (!got || raw == ".\n") {
            if (inFile)
                endFile();
            break;
        }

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

        if (!inHeader && !inFile && nextFile < files.size() && at >= files[nextFile].dataBegin)
            inFile = true;
        if (inFile) {
            // Encoded data: read once, never copied into the text.
            if (at < files[nextFile].dataEnd)
                continue;
            // The empty line before the next boundary line becomes the marker;
            // a boundary line right after the data gets the marker before it.
            const bool emptyAfter = raw == "\n" && at == files[nextFile].dataEnd;
            if (!endFile())
                break;
            if (emptyAfter)
                continue;
        }
        if (multipart && raw.starts_with(delimiter))
            inPartHeader = true;

        // One "." comes off a line stored with a doubled dot; the line ends
        // in CR LF.
        std::string_view body(raw);
        if (body.starts_with(".."))
            body.remove_prefix(1);
        if (!body.empty() && body.back() == '\n')
            body.remove_suffix(1);
        line.assign(body);
        line += "\r\n";

        if (text.size() + line.size() > limit) {
            text += reader_texts::SizeNotice();
            break;
        }
        std::string decoded = jcodec::MimeDecode(line);
        if (decoded != line)
            decoded = jcodec::JisToSjis(decoded);
        text += decoded;

        if (inPartHeader && line == "\r\n")
            inPartHeader = false;
    }
}

void BuildMimeBodyText(store::MailStore& store, int32_t m, const store::StoredMessage& message,
                       const HeaderFilter& filter, int capacity, std::string& utf8,
                       ShownMessage& shown) {
    using mailtext::PartRole;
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
        if (p.IsHtml() && p.role != PartRole::kAttachment && p.nested == 0)
            shown.MarkHtml();
        if (p.role == PartRole::kAlternative)
            continue;
        const std::string tag =
            AttachmentTag(message.offset + int64_t(p.headerBegin),
                          message.offset + int64_t(p.bodyBegin), TagName(text, p), TagType(p));
        if (p.role == PartRole::kAttachment && p.depth == 0) {
            // A message that is one file: its data stays out of the pane.
            shown.AddAttachmentTag(tag, p.contentType);
            utf8 += reader_texts::kAttachmentMarker;
            return;
        }
        std::string block;
        if (p.role == PartRole::kMessage) {
            // An attached message: a quoted block, after an empty line.
            if (!utf8.empty() && !utf8.ends_with("\r\n\r\n"))
                block = mailtext::Quoted("\n", p.nested);
            block += mailtext::Quoted(mailtext::AttachedMessageHead(text, p), p.nested + 1);
        } else if (p.role == PartRole::kAttachment) {
            std::string_view header = text.substr(p.headerBegin, p.bodyBegin - p.headerBegin);
            block = mailtext::Quoted(store::DecodedHeaderUtf8(header), p.nested);
            if (!AppendLines(utf8, block, limit))
                return;
            block = mailtext::Quoted(reader_texts::kAttachmentMarker, p.nested);
            if (utf8.size() + block.size() > limit) {
                utf8 += SjisToUtf8(reader_texts::SizeNotice());
                return;
            }
            shown.AddAttachmentTag(tag, p.contentType);
        } else {
            if (!p.charsetName.empty() && !mailtext::CanConvertCharset(p.charsetName))
                shown.NoteUnknownCharset(p.charsetName);  // its bytes are shown as guessed
            block = mailtext::Quoted(
                mailtext::PartText(text, p, mailtext::TextOrigin::kStored, true), p.nested);
        }
        if (!AppendLines(utf8, block, limit))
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
    if (control.ShowsImages())
        control.SetImages({});
    if (m < 0 || m >= store.Count()) {
        control.SetRedraw(true);
        return;
    }
    store::StoredMessage message;
    const bool read = store::ReadStoredMessage(store, m, message);
    bool mime = read && store::NeedsMimeReading(message);
    int kind = mime ? store::kKindPlain : store::Classify(store, m);
    if (read && kind == store::kKindPlain && !message.layout.parts.empty() &&
        message.layout.parts[0].depth == 0 &&
        message.layout.parts[0].role == mailtext::PartRole::kAttachment) {
        // A message that is one file of a kind the old reading shows as
        // text (a photo, a PDF): read as a file.
        mime = true;
    }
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
        BuildBodyText(store, m, kind, delimiter, filter, capacity, text, shown,
                      read ? &message : nullptr);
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
    if (read && control.ShowsImages())
        control.SetImages(ShownImages(message, store, shown));
    if (!minimised) {
        int line = FromLineOf(text);
        if (line > 0)
            control.ScrollToLine(line);
    }
    control.SetRedraw(true);
}

}  // namespace mavo
