// The parts of an outgoing message that do not depend on the connection:
// envelope recipients, header lines, boundary and line prefixes.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "mailnet/kanji.h"
#include "mailnet/mailnet.h"

namespace mailnet {

enum MailType : int { kText = 0, kBin = 1, kMulti = 2 };

// A MailRecord with missing texts read as empty ones.
struct MailParts {
    explicit MailParts(const MailRecord& r);
    std::string from, to, cc, bcc, replyTo, realName, subject;
    std::string bodyPath, signaturePath, attachPath;
    KanjiCode code;
    MailType type;
};

// The addresses of To, Cc and Bcc, in that order, split at every "," and
// blank; empty pieces are dropped.
std::vector<std::string> Recipients(const MailParts& m);

// "--------MV<a>-<b>--" for the time `now`: a is the time shifted right by
// 8 bits, b its bitwise complement, both as unsigned 32-bit numbers.
std::string MakeBoundary(std::time_t now);

// The header lines in the order they are sent, without line ends and
// without the empty line that ends the header. `boundary` is used for MULTI.
std::vector<std::string> HeaderLines(const MailParts& m, const char* mailer,
                                     const std::string& boundary);

// "Content-Type: application/octet-stream; name=..." with the name (Shift_JIS)
// as an encoded word where it holds Japanese text.
std::string AttachmentTypeLine(std::string_view name);

// The Content-Type line of the text for the kanji code.
std::string TextTypeLine(KanjiCode code);

// A line as it goes into DATA: "." in front of a line that begins with ".",
// else ">" in front of one that begins with "From ".
std::string StuffLine(std::string_view line);

// A header line longer than 998 bytes folded at address separators so that
// no physical line is longer; the value is unchanged when unfolded.
std::string FoldHeaderLine(std::string_view line);

}  // namespace mailnet
