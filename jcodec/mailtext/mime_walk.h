// The MIME structure of one message: its leaf parts, which of them are the
// text the reader sees, which are listed as attachments, and the messages
// attached to it (message/rfc822 parts, digest entries) with their parts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "jcodec/mailtext/charset.h"

namespace mailtext {

enum class TransferEncoding { kIdentity, kBase64, kQuotedPrintable, kUuencode, kOther };

enum class PartRole {
    kBody,         // shown as text
    kAlternative,  // another form of a text that is shown (the HTML of an alternative)
    kAttachment,   // listed, not shown
    // An attached message: [bodyBegin, bodyEnd) is its header block; its
    // parts follow, `nested` one higher. It has no text of its own.
    kMessage,
};

struct MimePart {
    std::string contentType = "text/plain";  // lower case
    std::string charsetName;                 // as declared, empty when none
    Charset charset = Charset::kUnknown;
    TransferEncoding encoding = TransferEncoding::kIdentity;
    std::string disposition;  // lower case, empty when none
    std::string fileName;     // UTF-8, empty when none
    std::string boundary;     // of a multipart, as written
    // Byte offsets in the message text: the part's first header line, its
    // first body byte, and the end of its body (the line break before the
    // next boundary line belongs to that line).
    size_t headerBegin = 0;
    size_t bodyBegin = 0;
    size_t bodyEnd = 0;
    int depth = 0;          // 0: the message itself is the part
    std::string container;  // subtype of the enclosing multipart ("mixed"), empty at the top
    PartRole role = PartRole::kBody;
    int nested = 0;  // attached messages the part lies in (0: the message's own)

    bool IsHtml() const { return contentType == "text/html"; }
};

struct MimeLayout {
    std::vector<MimePart> parts;  // leaf parts in message order
    int shown = -1;               // the first kBody part, -1 when none
};

// Multiparts and attached messages nested deeper than this are listed as
// one attachment each.
inline constexpr int kMaxMimeDepth = 12;

// The fields of a part header that the walk reads: type and charset, a
// multipart's boundary, transfer encoding, disposition and file name. The type is "text/plain"
// when the header names none (`defaultType` in a digest).
MimePart ReadPartHeader(std::string_view header, std::string_view defaultType = "text/plain");

// Whether a leaf part can be text the reader sees (plain text or HTML, not
// an attachment by its disposition, nor by its name unless it is the whole
// message, in an encoding that is read as text); the others are files.
// `container` must be set.
bool IsTextCandidate(const MimePart& p);

// Whether a part is an attached message that is read as one: message/rfc822
// in an encoding that leaves its lines as they are.
bool IsAttachedMessage(const MimePart& p);

// Walks a whole message (header, empty line, body; LF or CR LF lines).
// Every leaf that is not text the reader sees is an attachment, whatever its
// type and encoding. An attached message gives a kMessage entry followed by
// its own parts, chosen by the same rules. In multipart/alternative the text/plain form is the body
// and the others are kAlternative; when there is none, the first form holding text (HTML, possibly
// inside multipart/related) is. A multipart without a boundary, or whose boundary never appears, is
// one text/plain body, so nothing of the message goes unseen.
MimeLayout WalkMime(std::string_view message);

}  // namespace mailtext
