// A stored message read by its MIME structure: the reading that mail of
// today needs (UTF-8 text, quoted-printable and base64 text parts,
// multipart/alternative, HTML, header words of every form), beside the
// line-by-line reading that the program's own kind of mail keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jcodec/mailtext/mime_walk.h"

namespace mavo::store {

class LineSink;
class MailStore;

struct StoredMessage {
    std::string text;    // as stored, without its terminator line
    int64_t offset = 0;  // mailbox offset of text[0]
    mailtext::MimeLayout layout;

    std::string_view Header() const;
};

// Reads message m of the open folder; false when it cannot be read.
bool ReadStoredMessage(MailStore& store, int32_t m, StoredMessage& message);

// True when the old line-by-line reading would show the message wrongly: a
// header word MIME_DECODE does not read, UTF-8 header text, a text part that
// is transfer-encoded, in UTF-8 or another charset the program does not
// store as Shift_JIS, an HTML text, an alternative or related structure, an
// undeclared body that is UTF-8, a multipart nested in another, or an
// attached message.
bool NeedsMimeReading(const StoredMessage& message);

// The text a reader sees (the shown parts decoded, HTML as its text), UTF-8
// with LF lines.
std::string ReadableBodyUtf8(const StoredMessage& message);

// The HTML the sender wrote as the message's text (an HTML-only message, or
// the HTML form of an alternative), UTF-8; nothing when there is none.
std::optional<std::string> HtmlFormUtf8(const StoredMessage& message);

// How CopyReadableText went.
enum class ReadableCopy {
    kOldReading,  // the message keeps the old reading: nothing was copied
    kCopied,
    kFailed,
};
// For a message that needs the MIME reading: its readable text with every
// character (platform/text_form.h: Shift_JIS where that holds it, else
// UTF-8, the prefix then in UTF-8 too), each line with `prefix` in front,
// then the sink is finished. Replies and forwards quote mail this way.
ReadableCopy CopyReadableText(MailStore& store, int32_t m, LineSink& sink, std::string_view prefix);

// A header block as UTF-8 lines (LF): each field joined over its
// continuation lines and decoded (DecodeHeaderUtf8).
std::string DecodedHeaderUtf8(std::string_view header);

// Whether stored messages that need the MIME reading hold a text in their
// decoded header or readable text (Shift_JIS; ASCII letters compared
// without case unless `matchCase`). Messages that keep the old reading
// never match: their stored bytes are what a search looks at.
class MimeTextSearch {
  public:
    MimeTextSearch(std::string_view text, bool matchCase);

    // `stored` is the message's text as MessageText gives it, from mailbox
    // offset `offset`.
    bool Matches(int64_t offset, std::string_view stored);

    // False when no message whose text lies in `bytes` (each starting a
    // line of them) can need the MIME reading, so none of them can match.
    static bool MayMatchIn(std::string_view bytes);

  private:
    std::string needle_;
    bool matchCase_;
    StoredMessage message_;
};

// The first message in [first, end) that needs the MIME reading and whose
// decoded header or readable text holds `text` (Shift_JIS; ASCII letters
// compared without case unless `matchCase`); `otherwise` when none.
int32_t SearchMimeText(MailStore& store, int32_t first, int32_t end, std::string_view text,
                       bool matchCase, int32_t otherwise);

}  // namespace mavo::store
