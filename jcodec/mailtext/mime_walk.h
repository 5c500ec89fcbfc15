// The MIME structure of one message: its leaf parts, which of them are the
// text the reader sees, and which are listed as attachments.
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
};

struct MimePart {
    std::string contentType = "text/plain";  // lower case
    std::string charsetName;                 // as declared, empty when none
    Charset charset = Charset::kUnknown;
    TransferEncoding encoding = TransferEncoding::kIdentity;
    std::string disposition;  // lower case, empty when none
    std::string fileName;     // UTF-8, empty when none
    // Byte offsets in the message text: the part's first header line, its
    // first body byte, and the end of its body (the line break before the
    // next boundary line belongs to that line).
    size_t headerBegin = 0;
    size_t bodyBegin = 0;
    size_t bodyEnd = 0;
    int depth = 0;          // 0: the message itself is the part
    std::string container;  // subtype of the enclosing multipart ("mixed"), empty at the top
    PartRole role = PartRole::kBody;

    bool IsHtml() const { return contentType == "text/html"; }
};

struct MimeLayout {
    std::vector<MimePart> parts;  // leaf parts in message order
    int shown = -1;               // the first kBody part, -1 when none
};

// Multiparts nested deeper than this are listed as one attachment each.
inline constexpr int kMaxMimeDepth = 12;

// Walks a whole message (header, empty line, body; LF or CR LF lines).
// In multipart/alternative the text/plain form is the body and the others
// are kAlternative; when there is none, the first form holding text (HTML,
// possibly inside multipart/related) is. A multipart without a boundary, or
// whose boundary never appears, is one text/plain body, so nothing of the
// message goes unseen.
MimeLayout WalkMime(std::string_view message);

}  // namespace mailtext
