/*
 * Finds the files inside a stored message, copies and decodes them, and rewrites a message without
 * one of them. Positions are mailbox offsets, and a tag's header and data offsets together
 * identify its part. ScanFirstAttachment and MessageWithoutPart look for boundary lines as they
 * read, while FindTaggedPart and MessageWithoutSpan work from the parsed MIME structure. The
 * functions that read lines move the store's shared read position first, so a caller must not
 * count on it staying put; after ReadLine, Tell is the start of the following line.
 */
#include "mavo3/reader/attachments.h"

#include <algorithm>
#include <cstdlib>

#include "jcodec/jcodec.h"
#include "jcodec/mailtext/quoted_printable.h"
#include "mavo3/reader/body_render.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/message_text.h"
#include "mavo3/store/text_case.h"
#include "platform/encoding.h"
#include "platform/file.h"

namespace mavo {
namespace {

// The value after `key` up to `end` (exclusive), "" when either is missing.
std::string_view Field(std::string_view tag, std::string_view key, char end) {
    const size_t at = tag.find(key);
    if (at == std::string_view::npos)
        return {};
    const size_t from = at + key.size();
    // Without `end` the rest of the tag is the value. ParseAttachmentTags cuts each tag before its
    // ']', so the Type field ends this way.
    const size_t to = tag.find(end, from);
    return tag.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
}

// A missing or non-hexadecimal field gives 0, as strtoull finds no digits. The copy supplies the
// terminating zero that a string_view lacks.
int64_t Hex(std::string_view s) {
    return static_cast<int64_t>(std::strtoull(std::string(s).c_str(), nullptr, 16));
}

// A prefix test, so the closing line "--boundary--" matches as well. An empty boundary matches no
// line, which lets CopyEncodedLines run without one.
bool IsBoundaryLine(std::string_view line, std::string_view boundary) {
    return !boundary.empty() && line.size() >= boundary.size() + 2 &&
           std::string_view(line).starts_with("--") && line.substr(2, boundary.size()) == boundary;
}

// Lines arrive with their LF; the second form is a last line that has none.
bool IsTerminator(std::string_view line) {
    return line == ".\n" || line == ".";
}

}  // namespace

std::vector<AttachmentTagFields> ParseAttachmentTags(std::string_view tags) {
    std::vector<AttachmentTagFields> out;
    while (!tags.empty()) {
        const size_t close = tags.find(']');
        const std::string_view tag = tags.substr(0, close);
        AttachmentTagFields f;
        f.start = Hex(Field(tag, "Start=", ','));
        f.pos = Hex(Field(tag, "Pos=", ','));
        // The name runs to the last '"' before ", Type=": a name may hold ','.
        const size_t nameAt = tag.find("Name=\"");
        const size_t typeAt = tag.rfind(", Type=");
        if (nameAt != std::string_view::npos && typeAt != std::string_view::npos &&
            typeAt > nameAt + 6) {
            // Six is the length of Name=" with its quote. From Name="a,b.txt", Type=1 this takes
            // a,b.txt" and the closing quote is then removed.
            std::string_view name = tag.substr(nameAt + 6, typeAt - nameAt - 6);
            if (!name.empty() && name.back() == '"')
                name.remove_suffix(1);
            f.name = std::string(name);
        }
        f.type = std::atoi(std::string(Field(tag, "Type=", ']')).c_str());
        out.push_back(std::move(f));
        // An unclosed last tag is still parsed, but the loop must stop here: npos + 1 wraps to 0,
        // so nothing would be removed and the loop would never end.
        if (close == std::string_view::npos)
            break;
        tags.remove_prefix(close + 1);
    }
    return out;
}

std::string AttachmentListName(const AttachmentTagFields& tag, int index) {
    if (!tag.name.empty())
        return tag.name;
    return "Encoding File(" + std::to_string(index + 1) + ")";
}

int64_t BodyOffset(store::MailStore& store, int32_t m) {
    if (!store.GoToBody(m))
        return -1;
    return store.Tell();
}

FirstAttachment ScanFirstAttachment(store::MailStore& store, int32_t m, std::string_view boundary) {
    FirstAttachment r;
    // The walk ends with the message: at its terminator line, or where the
    // next message begins when the terminator is missing.
    const int64_t end = store.MessageEnd(m);
    if (end < 0 || !store.GoToBody(m))
        return r;
    std::string line;
    // Both loops below advance through this one step, so the end test holds in bodies and headers
    // alike. The offset is tested before reading, so no line that starts at `end` or later is
    // taken.
    auto next = [&] { return store.Tell() < end && store.ReadLine(line) && !IsTerminator(line); };
    while (next()) {
        if (!IsBoundaryLine(line, boundary))
            continue;
        const int64_t start = store.Tell();
        std::string transfer;
        bool found = false;
        bool uu = false;
        std::string name;
        bool header = true;
        // `header` tells how the loop ended: true at the empty line that closes the header, false
        // when the message ran out.
        while ((header = next()) && line != "\n") {
            const std::string low = store::SjisLower(line);
            if (std::string_view(low).starts_with("content-transfer-encoding: ")) {
                transfer = line;
            } else if ((std::string_view(low).starts_with(
                            "content-type: application/octet-stream") ||
                        std::string_view(low).starts_with(
                            "content-type: application/x-uuencode")) &&
                       low.find("name=") != std::string::npos) {
                found = true;
                uu = std::string_view(low).starts_with("content-type: application/x-uuencode");
                // The line has just matched a header name, so it cannot be empty here; its line
                // break goes before the name is parsed.
                line.pop_back();
                name = PartAttachmentName(line);
            }
        }
        if (!header)
            break;  // the message ends inside the part's header
        // A part without a named file is passed over: the outer loop reads on through its body to
        // the next boundary line.
        if (!found)
            continue;
        r.found = true;
        r.name = name;
        r.start = start;
        // The empty line has just been read, so the position is the first line of data.
        r.dataPos = store.Tell();
        // The uuencode content type outweighs the transfer encoding. When neither decides, the
        // attachment is still reported as found, with kEncodingUnsupported.
        if (uu)
            r.encoding = kEncodingUu;
        else if (transfer.find("BASE64") != std::string::npos)
            r.encoding = kEncodingBase64;
        else if (transfer.find("X-UUENCODE") != std::string::npos)
            r.encoding = kEncodingUu;
        return r;
    }
    return r;
}

int TaggedPartIndex(const store::StoredMessage& message, const AttachmentTagFields& tag) {
    const std::vector<mailtext::MimePart>& parts = message.layout.parts;
    for (size_t k = 0; k < parts.size(); ++k) {
        const mailtext::MimePart& p = parts[k];
        // The part's offsets count from the start of the message text and the tag's from the start
        // of the mailbox, so message.offset is added: for a message at 1000 with a part header at
        // 200, Start must be 1200.
        if (p.role == mailtext::PartRole::kAttachment &&
            message.offset + int64_t(p.headerBegin) == tag.start &&
            message.offset + int64_t(p.bodyBegin) == tag.pos)
            return static_cast<int>(k);
    }
    return -1;
}

std::optional<PartSpan> FindTaggedPart(store::MailStore& store, int32_t m,
                                       const AttachmentTagFields& tag) {
    store::StoredMessage message;
    if (!store::ReadStoredMessage(store, m, message))
        return std::nullopt;
    const int k = TaggedPartIndex(message, tag);
    if (k < 0)
        return std::nullopt;
    const std::vector<mailtext::MimePart>& parts = message.layout.parts;
    const mailtext::MimePart& p = parts[size_t(k)];
    PartSpan span;
    span.dataBegin = message.offset + int64_t(p.bodyBegin);
    // A bodyEnd before bodyBegin gives an empty span, not a negative one.
    span.dataEnd = message.offset + int64_t(std::max(p.bodyEnd, p.bodyBegin));
    // A file at depth 0 is the message itself and has no boundary line, so its span starts with
    // the message's own header.
    if (p.depth == 0) {
        span.wholeMessage = true;
        span.lineBegin = message.offset;
        return span;
    }
    // The boundary line is the one that ends where the part's header begins;
    // a file that is an attached message's one part goes with that
    // message's part.
    size_t header = p.headerBegin;
    if (k > 0 && parts[size_t(k) - 1].role == mailtext::PartRole::kMessage &&
        parts[size_t(k) - 1].bodyEnd == p.headerBegin)
        header = parts[size_t(k) - 1].headerBegin;
    // Starts on the line break that ends the boundary line and steps back to that line's first
    // character. In "x\n--b\n" with the header at 6, it goes from 5 to 2.
    size_t lineBegin = header > 0 ? header - 1 : 0;
    while (lineBegin > 0 && message.text[lineBegin - 1] != '\n')
        --lineBegin;
    span.lineBegin = message.offset + int64_t(lineBegin);
    return span;
}

bool CopyEncodedLines(store::MailStore& store, int64_t from, std::string_view boundary,
                      const std::string& outPath, int64_t until) {
    File out;
    if (!out.Open(outPath, File::kWriteBinary) || !store.Seek(from))
        return false;
    std::string line;
    std::string block;
    // `at` is the offset where the current line began, needed below to tell how much of it lies
    // before `until`.
    for (int64_t at = from; (until < 0 || at < until) && store.ReadLine(line) &&
                            !IsTerminator(line) && !IsBoundaryLine(line, boundary);
         at = store.Tell()) {
        // Tell counts stored bytes, a CR LF included, while `line` ends in LF alone; hence the
        // second bound in the resize. Ten characters at offset 100 with CR LF end at 112, and with
        // `until` at 110 or 111 exactly those ten are kept.
        if (until >= 0 && store.Tell() > until) {
            // The part ends inside this line: the line break before the next
            // boundary line is that line's.
            line.resize(std::min(size_t(until - at), line.size() - 1));
        }
        // A leading dot is stored doubled so that no text line can pass for the terminator;
        // "..abc" is written as ".abc".
        block.append(line, std::string_view(line).starts_with("..") ? 1 : 0, std::string::npos);
        // Writing in blocks of about 1 MiB bounds the memory used for a large attachment.
        if (block.size() >= (1 << 20)) {
            if (!out.Write(block))
                return false;
            block.clear();
        }
    }
    // Closing counts towards the result, so an error that shows only then is reported too.
    return out.Write(block) && out.Close();
}

bool DecodeAttachmentFile(MAVO_HWND owner, const std::string& inPath, const std::string& outPath,
                          int encoding) {
    // These two encodings are handled in memory; the codec library below works from file to file.
    if (encoding == kEncodingQuotedPrintable || encoding == kEncodingAsStored) {
        std::string data;
        if (!ReadFile(inPath, data))
            return false;
        if (encoding == kEncodingQuotedPrintable)
            data = mailtext::DecodeQuotedPrintable(data);
        File out;
        if (out.Open(outPath, File::kWriteBinary) && out.Write(data) && out.Close())
            return true;
        RemoveFile(outPath);
        return false;
    }
    // Every remaining value except kEncodingUu goes to the base64 decoder.
    const int16_t r = encoding == kEncodingUu
                          ? UU_FILEDECODE(owner, inPath.c_str(), outPath.c_str())
                          : MIME_FILEDECODE(owner, inPath.c_str(), outPath.c_str());
    // Only 1 counts as success; any other result removes what may have been written.
    if (r == 1)
        return true;
    RemoveFile(outPath);
    return false;
}

bool MessageWithoutPart(store::MailStore& store, int32_t m, std::string_view boundary,
                        int64_t partStart, std::string& text) {
    text.clear();
    if (store.GoToMessage(m) < 0)
        return false;
    std::string line;
    bool skipping = false;
    bool ended = false;
    while (store.ReadLine(line)) {
        if (IsTerminator(line)) {
            text += line;
            ended = true;
            break;
        }
        // Decided anew at each boundary line: the one that ends at partStart begins the omission,
        // and the next one ends it and is itself kept. If none ends there, the whole message is
        // copied.
        if (IsBoundaryLine(line, boundary))
            skipping = store.Tell() == partStart;
        if (!skipping)
            text += line;
    }
    // Reading ran out before a terminator, so one is added to keep the text a complete stored
    // message.
    if (!ended)
        text += ".\n";
    return true;
}

bool MessageWithoutSpan(store::MailStore& store, int32_t m, const PartSpan& span,
                        std::string& text) {
    text.clear();
    if (store.GoToMessage(m) < 0)
        return false;
    std::string line;
    bool ended = false;
    for (int64_t at = store.Tell(); store.ReadLine(line); at = store.Tell()) {
        if (IsTerminator(line)) {
            text += line;
            ended = true;
            break;
        }
        // A line is judged by where it begins. dataEnd lies at the line break before the next
        // boundary line, so the last data line starts below it and is dropped whole, while that
        // boundary line starts beyond it and stays.
        if (at < span.lineBegin || at >= span.dataEnd)
            text += line;
    }
    if (!ended)
        text += ".\n";
    return true;
}

}  // namespace mavo
