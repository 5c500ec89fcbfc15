// The MIME forms of outgoing UTF-8 mail: header values as RFC 2047 "B" words
// of charset UTF-8, the text part in quoted-printable or base64, attachment
// names in RFC 2231 form with the RFC 2047 form beside it for older readers.
//
// Lines are given without their CR LF; a folded field holds "\r\n " where it
// continues.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mailtext {

// Lines holding encoded words are at most this long (RFC 2047).
inline constexpr size_t kEncodedLineLimit = 76;

// `name` (with its ": ") and the UTF-8 value as encoded words, folded so that
// no line passes 76 characters; each word holds whole characters. `tail`
// (ASCII, such as " <taro@example.jp>") follows the last word, on a line of
// its own when it would not fit. A value of ASCII alone comes back as it is.
std::string Utf8HeaderField(std::string_view name, std::string_view utf8,
                            std::string_view tail = {});

enum class TextTransfer { kQuotedPrintable, kBase64 };

// "quoted-printable" or "base64".
std::string_view TransferName(TextTransfer t);

// Chooses the transfer encoding of a text part from its lines: quoted-
// printable unless base64 is shorter, so mostly-ASCII text stays readable.
class TransferChoice {
  public:
    void Line(std::string_view line);
    TextTransfer Choice() const;

  private:
    uint64_t bytes_ = 0;   // the text with CR LF line ends
    uint64_t quoted_ = 0;  // its quoted-printable form, soft breaks included
};

// Encodes the lines of a text part as they come (each given without its
// line end; in the part each ends with CR LF) into lines of at most 76
// characters, handed to `out` without their CR LF. No encoded line begins
// with "From ", so none needs a ">" in front on the way.
class TextPartEncoder {
  public:
    using Sink = std::function<bool(std::string_view line)>;
    TextPartEncoder(TextTransfer transfer, Sink out) : transfer_(transfer), out_(std::move(out)) {}
    bool Line(std::string_view line);
    // Writes what base64 still holds; false when a write failed.
    bool Finish();

  private:
    bool QuotedLine(std::string_view line);
    bool Base64Lines(bool all);

    TextTransfer transfer_;
    Sink out_;
    std::string pending_;  // base64: bytes not yet written
    std::string line_;
};

// The fields of an attachment part named `utf8Name`:
//   Content-Type: application/octet-stream; name="..." (the name in RFC 2047
//   words when it is not ASCII), and
//   Content-Disposition: attachment; filename*=UTF-8''%E5... (in sections
//   filename*0*=, filename*1*=... when long), or filename="..." for ASCII.
std::vector<std::string> AttachmentFields(std::string_view utf8Name);

}  // namespace mailtext
