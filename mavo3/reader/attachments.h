// Attachments of a stored message: the tags the body rendering recorded,
// the first attachment of a multipart message, copying a part's encoded
// lines out of the mailbox, decoding them into a file, and a message
// rewritten without one of its parts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace mavo {

namespace store {
class MailStore;
struct StoredMessage;
}  // namespace store

// Encoding of one attachment (the Type of its tag). Files found by the MIME
// structure may also be quoted-printable, or stored as they are (7bit,
// 8bit, binary, or an encoding the program does not know).
enum AttachmentEncoding : int {
    kEncodingUnsupported = 0,
    kEncodingBase64 = 1,
    kEncodingUu = 2,
    kEncodingQuotedPrintable = 3,
    kEncodingAsStored = 4,
};

struct AttachmentTagFields {
    int64_t start = 0;  // just past the part's boundary line
    int64_t pos = 0;    // the part's first encoded line
    std::string name;   // Shift_JIS, as shown
    int type = kEncodingUnsupported;
};
// The tags of a rendered message, one after another (each ends at "]").
std::vector<AttachmentTagFields> ParseAttachmentTags(std::string_view tags);
// The line of dialog 1557 for attachment `index` (from 0): its name, or
// "Encoding File(n)" with n counted from 1.
std::string AttachmentListName(const AttachmentTagFields& tag, int index);

// The first attachment of a multipart message, found from its part headers.
struct FirstAttachment {
    bool found = false;
    std::string name;
    int encoding = kEncodingUnsupported;
    int64_t start = 0;     // just past the part's boundary line
    int64_t dataPos = -1;  // its first data line
};
FirstAttachment ScanFirstAttachment(store::MailStore& store, int32_t m, std::string_view boundary);

// Where a tagged part lies in the mailbox, found from the message's MIME
// structure (so whatever its boundary's form or its nesting).
struct PartSpan {
    int64_t lineBegin = 0;      // its boundary line
    int64_t dataBegin = 0;      // its first encoded line
    int64_t dataEnd = 0;        // where its data ends (the line break there is the next line's)
    bool wholeMessage = false;  // the message is this one file
};
// The index of the file among the message's parts whose header begins at
// the tag's Start and whose data at its Pos; -1 when there is none.
int TaggedPartIndex(const store::StoredMessage& message, const AttachmentTagFields& tag);
// The file of message m whose header begins at the tag's Start and whose
// data at its Pos; nothing when the message holds no such file. The span of
// a file that is an attached message's only part covers that message.
std::optional<PartSpan> FindTaggedPart(store::MailStore& store, int32_t m,
                                       const AttachmentTagFields& tag);

// Copies the encoded lines from mailbox offset `from` to the file (LF lines),
// one "." taken from lines that begin with "..", up to the terminator ".",
// with a boundary up to a line beginning "--" and the boundary, and with
// `until` >= 0 up to that offset (a line running past it is cut there,
// without its line break). False on a read or write error.
bool CopyEncodedLines(store::MailStore& store, int64_t from, std::string_view boundary,
                      const std::string& outPath, int64_t until = -1);
// The offset of message m's first body line, -1 when there is none.
int64_t BodyOffset(store::MailStore& store, int32_t m);

// Decodes a file of encoded lines into `outPath`: base64 and uuencode with
// the codec library (its messages owned by `owner`), quoted-printable as
// RFC 2045 reads it, a file stored as it is copied. A failed decode leaves
// no output file.
bool DecodeAttachmentFile(MAVO_HWND owner, const std::string& inPath, const std::string& outPath,
                          int encoding);

// Message m as stored, up to and including its terminator line, without the
// part whose boundary line ends at `partStart` (that line and every line up
// to the next boundary line are left out). LF lines.
bool MessageWithoutPart(store::MailStore& store, int32_t m, std::string_view boundary,
                        int64_t partStart, std::string& text);
// Message m as stored, up to and including its terminator line, without the
// lines of `span` (its boundary line up to the line at dataEnd). LF lines.
bool MessageWithoutSpan(store::MailStore& store, int32_t m, const PartSpan& span,
                        std::string& text);

}  // namespace mavo
