/*
 * Reads back the lines that an outbox message carries in its header. The single-value readers each
 * fetch the header of message i anew and pick out what they need; ReadOutboxHeader fetches it once
 * and fills a whole OutboxHeader, so it suits callers that need several values. A header that
 * cannot be read looks like an empty one to the single-value readers, while ReadOutboxHeader
 * returns false.
 */
#include "mavo3/compose/outbox_readers.h"

#include <string_view>

#include "mavo3/store/header_reader.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"

namespace mavo::compose {
namespace {

// The value of the first line beginning with `name`, or "".
std::string Value(const std::vector<std::string>& lines, std::string_view name) {
    // The name has to stand at the start of the line, so "Type: " passes over "Content-Type:
    // multipart/mixed". A missing line and one with an empty value both give "".
    for (const std::string& l : lines) {
        if (l.starts_with(name))
            return l.substr(name.size());
    }
    return {};
}

std::vector<std::string> Header(store::MailStore& outbox, int32_t i) {
    std::vector<std::string> lines;
    // Drops lines collected before a failure. The readers then answer as for missing lines, such
    // as 2 for the kanji code and 1 for the type.
    if (!outbox.HeaderLines(i, lines))
        lines.clear();
    return lines;
}

bool IsUtf8Form(const std::vector<std::string>& lines) {
    return Value(lines, "TextCode: ") == "UTF-8";
}

int16_t KanjiCodeOf(const std::string& v) {
    return v == "EUC" ? 0 : v == "JIS" ? 1 : 2;
}
int16_t TypeOf(const std::string& v) {
    return v == "TEXT" ? 0 : v == "MULTI" ? 2 : 1;
}

}  // namespace

std::string OutboxBcc(store::MailStore& o, int32_t i) {
    return Value(Header(o, i), "Bcc: ");
}
std::string OutboxReplyTo(store::MailStore& o, int32_t i) {
    return Value(Header(o, i), "Replay-To: ");
}
int16_t OutboxKanjiCode(store::MailStore& o, int32_t i) {
    return KanjiCodeOf(Value(Header(o, i), "MailCode: "));
}
int16_t OutboxType(store::MailStore& o, int32_t i) {
    return TypeOf(Value(Header(o, i), "Type: "));
}
bool OutboxKeepCopy(store::MailStore& o, int32_t i) {
    return Value(Header(o, i), "OutBoxSave: ") == "ON";
}
std::string OutboxAttachments(store::MailStore& o, int32_t i) {
    // Goes through OutboxHeaderOf because a UTF-8 message holds file-system names, which are
    // turned into program paths there.
    return OutboxHeaderOf(Header(o, i)).attachments;
}
bool OutboxUtf8(store::MailStore& o, int32_t i) {
    return IsUtf8Form(Header(o, i));
}

OutboxHeader OutboxHeaderOf(const std::vector<std::string>& lines) {
    OutboxHeader h;
    h.utf8 = IsUtf8Form(lines);
    h.to = store::ToListOf(lines, store::kKeepAllAddresses);
    h.cc = store::CcListOf(lines, store::kKeepAllAddresses);
    h.bcc = Value(lines, "Bcc: ");
    h.replyTo = Value(lines, "Replay-To: ");
    // The outbox never encodes its subject; a UTF-8 one is read as it stands.
    h.subject = h.utf8 ? Value(lines, "Subject: ") : store::SubjectTextOf(lines);
    h.attachments = Value(lines, "AddFile: ");
    if (h.utf8)
        h.attachments = FromFsName(h.attachments);
    h.kanjiCode = KanjiCodeOf(Value(lines, "MailCode: "));
    h.type = TypeOf(Value(lines, "Type: "));
    h.keepCopy = Value(lines, "OutBoxSave: ") == "ON";
    return h;
}

bool ReadOutboxHeader(store::MailStore& outbox, int32_t i, OutboxHeader& header) {
    std::vector<std::string> lines;
    // On failure `header` keeps its old contents.
    if (!outbox.HeaderLines(i, lines))
        return false;
    header = OutboxHeaderOf(lines);
    return true;
}

}  // namespace mavo::compose
