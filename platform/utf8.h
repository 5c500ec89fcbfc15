// UTF-8 well-formedness (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF), whole or over a text that comes in pieces: the one check
// of the program, the libraries and the mail text module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mavo {

bool HasNonAscii(std::string_view s);

// Length of the well-formed sequence at s[0, left), or 0.
size_t Utf8SequenceLength(const unsigned char* s, size_t left);
// The code point of a well-formed sequence of `length` bytes at s.
char32_t Utf8CodePoint(const unsigned char* s, size_t length);

bool IsValidUtf8(std::string_view s);

// The text with every ill-formed byte as U+FFFD.
std::string SanitizeUtf8(std::string_view s);

// Appends code point cp (U+FFFD for a surrogate or a value above U+10FFFF).
void AppendUtf8(std::string& out, uint32_t cp);

// Checks pieces of one text as they come; a sequence may be cut between two
// pieces.
class Utf8Checker {
  public:
    void Feed(std::string_view piece);
    // Well-formed so far, a cut sequence at the end not counted against it.
    bool ValidSoFar() const { return valid_; }
    // Well-formed as a whole text (nothing left cut at the end).
    bool Valid() const { return valid_ && need_ == 0; }
    bool SawNonAscii() const { return nonAscii_; }
    void Reset() { *this = Utf8Checker(); }

  private:
    bool valid_ = true;
    bool nonAscii_ = false;
    int need_ = 0;                         // continuation bytes still expected
    unsigned char lo_ = 0x80, hi_ = 0xBF;  // range of the next continuation byte
};

}  // namespace mavo
