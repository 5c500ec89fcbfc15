// The option lines of an outbox message read back for sending and re-editing.
// Each reader looks at the header of message i of an open store of
// "送信ﾄﾚｲ"; the first line that begins with the name (case-sensitive, blank
// after the colon included) counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mavo::store {
class MailStore;
}

namespace mavo::compose {

std::string OutboxBcc(store::MailStore& outbox, int32_t i);          // "Bcc: "
std::string OutboxReplyTo(store::MailStore& outbox, int32_t i);      // "Replay-To: "
int16_t OutboxKanjiCode(store::MailStore& outbox, int32_t i);        // 0 EUC, 1 JIS, 2 else
int16_t OutboxType(store::MailStore& outbox, int32_t i);             // 0 TEXT, 2 MULTI, 1 else
bool OutboxKeepCopy(store::MailStore& outbox, int32_t i);            // "OutBoxSave: ON"
std::string OutboxAttachments(store::MailStore& outbox, int32_t i);  // "AddFile: "
bool OutboxUtf8(store::MailStore& outbox, int32_t i);                // "TextCode: UTF-8"

// Everything a send needs from the header, read in one pass: the options
// above, To and Cc as bare addresses joined by ",", and the subject. The
// attachments are program paths in either form.
struct OutboxHeader {
    bool utf8 = false;  // "TextCode: UTF-8": the texts are UTF-8
    std::string to;
    std::string cc;
    std::string bcc;
    std::string replyTo;
    std::string subject;
    std::string attachments;
    int16_t kanjiCode = 2;
    int16_t type = 1;
    bool keepCopy = false;
};
OutboxHeader OutboxHeaderOf(const std::vector<std::string>& headerLines);
bool ReadOutboxHeader(store::MailStore& outbox, int32_t i, OutboxHeader& header);

}  // namespace mavo::compose
