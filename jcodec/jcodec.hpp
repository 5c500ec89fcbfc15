// The JCODEC operations for C++ callers: no destination sizing by hand.
// Each one runs the same code as its C export.
//
// A view is taken whole: a NUL byte inside it is an ordinary 7-bit byte (the
// C exports end at their terminator, so they agree on every text without one).
// MimeDecode still ends a decoded word's bytes at a zero byte, as its C form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "jcodec/jcodec.h"

namespace jcodec {

std::string EucToSjis(std::string_view src);
std::string SjisToEuc(std::string_view src);
std::string SjisToJis(std::string_view src);
std::string JisToSjis(std::string_view src);
// 0 EUC, 2 SJIS, as CHECKEUCORSJIS.
int CheckEucOrSjis(std::string_view text);
std::string MimeDecode(std::string_view src);
std::string MimeEncode(std::string_view src);

// One of the four conversions over a text that comes in pieces (a file read
// in blocks): the bytes are the same as from one call on the whole text.
enum class Conversion { kEucToSjis, kSjisToEuc, kSjisToJis, kJisToSjis };

class KanjiStream {
  public:
    explicit KanjiStream(Conversion conversion) : conversion_(conversion) {}

    // Most bytes Convert can write for a piece of n bytes, and Finish at all.
    size_t MaxOutput(size_t n) const;
    static constexpr size_t kMaxFinishOutput = 3;

    // Converts the next piece into dst (room for MaxOutput(piece.size())).
    // A character or escape sequence cut at the end of the piece is held for
    // the next call. Returns the bytes written.
    size_t Convert(std::string_view piece, char* dst);
    // Ends the text: a held orphan byte is dropped and JIS output returns to
    // single-byte mode. Returns the bytes written. The stream starts afresh.
    size_t Finish(char* dst);

    void Convert(std::string_view piece, std::string& out);
    void Finish(std::string& out);

  private:
    size_t Run(const char* src, size_t n, char* dst, bool final, size_t& read);

    Conversion conversion_;
    bool dbcs_ = false;
    char held_[2] = {0, 0};
    size_t heldLength_ = 0;
};

}  // namespace jcodec
