// A mailto: link (RFC 6068) read into the fields of a new message.
//
// Only the fields a user can see and change before sending are taken: the
// addresses of the path and of "to", "cc" and "bcc", "subject" and "body".
// Every other field is left out: "in-reply-to" and its like, and those that a
// web page could use against the user ("attach" naming a local file, "from").
// A value that holds a line break or another control character is left out
// as well, so a link cannot add header lines of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mavo::compose {

// The longest link taken, in bytes as written.
inline constexpr size_t kMailtoLinkLimit = 64 * 1024;

// True when `arg` starts with "mailto:" (in any case).
bool IsMailtoLink(std::string_view arg);

// The fields a link fills in, as UTF-8. Addresses are separated by ","; the
// body's lines end in "\n" (the last one may have none).
struct MailtoDraft {
    std::string to, cc, bcc, subject, body;
    // The link asked for files to be attached (which is never done).
    bool filesAsked = false;
};

enum class MailtoFault {
    NotMailto,  // no "mailto:" in front
    BadEscape,  // "%" not followed by two hexadecimal digits
    BadText,    // decoded bytes that are no text in UTF-8, Shift_JIS or EUC-JP
    TooLong,    // longer than kMailtoLinkLimit
};

struct MailtoReading {
    std::optional<MailtoDraft> draft;  // set when the link could be read
    MailtoFault fault = MailtoFault::NotMailto;
};

// Reads a link. Percent-encoded bytes are UTF-8 (a link of an older page in
// Shift_JIS or EUC-JP is read in its code); RFC 2047 words in the subject
// are decoded; "+" stays a plus sign; a "#" and what follows it is not part
// of the link. Repeated address fields add up; of a repeated subject or
// body the first counts.
MailtoReading ReadMailtoLink(std::string_view link);

}  // namespace mavo::compose
