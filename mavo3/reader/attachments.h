// Attachments of a stored message: the tags the body rendering recorded,
// the first attachment of a multipart message, copying a part's encoded
// lines out of the mailbox, decoding them into a file, and a message
// rewritten without one of its parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace mavo {

namespace store {
class MailStore;
}

// Encoding of one attachment (the Type of its tag).
enum AttachmentEncoding : int { kEncodingUnsupported = 0, kEncodingBase64 = 1, kEncodingUu = 2 };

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

// Copies the encoded lines from mailbox offset `from` to the file (LF lines),
// one "." taken from lines that begin with "..", up to the terminator "."
// or, with a boundary, a line beginning "--" and the boundary. False on a
// read or write error.
bool CopyEncodedLines(store::MailStore& store, int64_t from, std::string_view boundary,
                      const std::string& outPath);
// The offset of message m's first body line, -1 when there is none.
int64_t BodyOffset(store::MailStore& store, int32_t m);

// Decodes a file of encoded lines into `outPath` with the codec library
// (its messages owned by `owner`). A failed decode leaves no output file.
bool DecodeAttachmentFile(MAVO_HWND owner, const std::string& inPath, const std::string& outPath,
                          int encoding);

// Message m as stored, up to and including its terminator line, without the
// part whose boundary line ends at `partStart` (that line and every line up
// to the next boundary line are left out). LF lines.
bool MessageWithoutPart(store::MailStore& store, int32_t m, std::string_view boundary,
                        int64_t partStart, std::string& text);

}  // namespace mavo
