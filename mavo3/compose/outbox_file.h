// A message waiting in the outbox "送信ﾄﾚｲ": option lines for the later send
// (Bcc, reply address, kanji code, type, attached files, keep-a-copy), then
// the ordinary header, the "."-stuffed body, the signature block and the
// terminator, stored as one message of that folder through the mail store.
//
// The option lines are read back by the readers in outbox_readers.h. Their
// names are part of the stored format, "Replay-To: " included.
//
// A message whose texts Shift_JIS cannot hold is kept in UTF-8 and says so
// with the option line "TextCode: UTF-8" after "MailCode: ": its values,
// the sender's name, the body and the signature block are UTF-8, and
// "AddFile: " holds file-system names. Without that line a message is
// Shift_JIS throughout, as every outbox message written before.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace mavo {
class File;
}

namespace mavo::compose {

// Message types, as MailRecord numbers them.
enum MailType : int16_t { kTypeText = 0, kTypeBin = 1, kTypeMulti = 2 };
// Kanji codes of outgoing text (the MailCode setting), and UTF-8, which a
// message takes when its chosen code cannot carry it.
enum KanjiCode : int16_t { kCodeEuc = 0, kCodeJis = 1, kCodeSjis = 2, kCodeUtf8 = 3 };

// What the sender's settings give every written message.
struct SenderInfo {
    std::string realName;     // RealUserName, Shift_JIS; may be empty
    std::string address;      // the mail address (the login name when that is empty)
    bool outBoxSave = false;  // the OutBoxSave setting
};

struct OutboxFields {
    bool utf8 = false;  // the texts (and the body source) are UTF-8, else Shift_JIS
    std::string subject;
    std::string to;
    std::string cc;
    std::string bcc;
    std::string replyTo;
    std::string signaturePath;  // "" for none
    std::string attachments;    // full paths separated by ",", as MIME_FILEENCODE takes them
    int16_t type = kTypeText;
    int16_t kanjiCode = kCodeJis;
};

// "EUC", "JIS" or "SJIS" (anything but 0 and 1 is SJIS).
std::string_view KanjiCodeName(int kanjiCode);

// Writes the outbox form of the message to `out` (opened in text mode); the
// body source is read from its start. `now` gives the Date line.
bool WriteOutboxText(File& out, const OutboxFields& fields, const SenderInfo& sender, File& body,
                     std::time_t now);

// Builds the message in a temporary file and appends it to "送信ﾄﾚｲ" of
// `home`. The caller closes any other open store of the outbox first and has
// the window reopen it afterwards.
bool WriteOutbox(std::string_view home, const OutboxFields& fields, const SenderInfo& sender,
                 File& body, std::time_t now = std::time(nullptr));

}  // namespace mavo::compose
