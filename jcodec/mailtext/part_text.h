// The text of the parts a reader sees, as UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "jcodec/mailtext/mime_walk.h"

namespace mailtext {

enum class TextOrigin {
    // Text from the mailbox: a part that was not transfer-encoded was
    // converted on arrival, so legacy Japanese text is Shift_JIS whatever
    // its declared charset, and UTF-8 text was kept as received.
    kStored,
    // Text as it came from the server, nothing converted.
    kReceived,
};

// A part's text: the transfer encoding undone, the charset converted and an
// HTML part reduced to its text. With `dotStuffed`, lines that begin with
// "." lose that first "." (the mailbox keeps POP3's stuffing).
std::string PartText(std::string_view message, const MimePart& part, TextOrigin origin,
                     bool dotStuffed = false);

// A part's content with its base64 or quoted-printable encoding undone (any
// other encoding as it stands), its line ends as written.
std::string PartBytes(std::string_view message, const MimePart& part, bool dotStuffed = false);

// A part's content as UTF-8: the transfer encoding undone and the charset
// converted, an HTML part left as HTML, its line ends as written.
std::string PartUtf8(std::string_view message, const MimePart& part, TextOrigin origin,
                     bool dotStuffed = false);

// Put in front of each line of an attached message, once per level.
inline constexpr std::string_view kQuotePrefix = "> ";

// The opening lines of an attached message's quoted block (entry: its
// kMessage part): its From, To, Date and Subject fields, those it has, each
// joined over its lines and decoded, then an empty line. UTF-8, LF lines,
// without the prefix.
std::string AttachedMessageHead(std::string_view message, const MimePart& entry);

// `text` (LF lines) with `levels` quote prefixes in front of every line.
std::string Quoted(std::string_view text, int levels);

// The text of every kBody part of the layout, in order, each ending with a
// line break; an attached message as its quoted block (its head, then its
// text), after an empty line.
std::string BodyText(std::string_view message, const MimeLayout& layout, TextOrigin origin,
                     bool dotStuffed = false);

// Undoes POP3 dot-stuffing line by line.
std::string Unstuff(std::string_view text);

}  // namespace mailtext
