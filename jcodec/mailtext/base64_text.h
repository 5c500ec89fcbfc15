// Base64 as text parts and encoded words carry it. (JCODEC's own base64
// reading follows the attachment file format, in which every character
// counts; mail bodies need the RFC 2045 reading.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mailtext {

// A body in base64: characters outside the alphabet (line breaks, spaces)
// are skipped; "=" ends a group, and decoding goes on after it, so
// concatenated encodings decode whole. A last lone character is dropped.
std::string DecodeBase64(std::string_view text);

// The text of a "B" encoded word: only alphabet characters, then at most two
// "=" at the very end; missing padding is accepted. Nothing when the text is
// not of that form or leaves a lone character over.
std::optional<std::string> DecodeBase64Word(std::string_view text);

// Appends the bytes in base64 with "=" padding, on one line.
void AppendBase64(std::string& out, std::string_view bytes);

}  // namespace mailtext
