/*
 * Converts a text that arrives in pieces cut anywhere. The bytes a conversion leaves unread at the
 * end of one piece are held and joined to the start of the next, while dbcs_ carries the JIS mode
 * across calls. Finish must end each text: it settles the held bytes and readies the object for
 * another.
 */
#include <cstdint>
#include <cstring>

#include "jcodec/export.h"
#include "jcodec/jcodec.hpp"
#include "jcodec/kanji_convert.h"

namespace jcodec {

JCODEC_EXPORT size_t KanjiStream::MaxOutput(size_t n) const {
    // Held bytes count as input, since a call may convert them along with the piece.
    size_t in = n + sizeof held_;
    return conversion_ == Conversion::kSjisToJis ? 3 * in + kMaxFinishOutput : in;
}

size_t KanjiStream::Run(const char* src, size_t n, char* dst, bool final, size_t& read) {
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    auto* d = reinterpret_cast<uint8_t*>(dst);
    internal::Progress p{};
    switch (conversion_) {
        case Conversion::kEucToSjis:
            p = internal::EucToSjis(s, n, d, final);
            break;
        case Conversion::kSjisToEuc:
            p = internal::SjisToEuc(s, n, d, final);
            break;
        case Conversion::kSjisToJis:
            p = internal::SjisToJis(s, n, d, dbcs_, final);
            break;
        case Conversion::kJisToSjis:
            p = internal::JisToSjis(s, n, d, dbcs_, final);
            break;
    }
    read = p.read;
    return p.written;
}

JCODEC_EXPORT size_t KanjiStream::Convert(std::string_view piece, char* dst) {
    size_t written = 0;
    size_t from = 0;
    if (heldLength_ > 0) {
        // Finish the held unit with the first bytes of this piece; a unit is
        // at most three bytes long, so a few of them always suffice.
        char joint[sizeof held_ + 4];
        std::memcpy(joint, held_, heldLength_);
        size_t take = piece.size() < 4 ? piece.size() : 4;
        std::memcpy(joint + heldLength_, piece.data(), take);
        size_t read = 0;
        written = Run(joint, heldLength_ + take, dst, false, read);
        // For example ESC is held and the piece is just "$": nothing is read and both bytes are
        // kept. The whole piece is already in joint here, so nothing else is left to convert.
        if (read < heldLength_) {
            // Still incomplete: the piece was too short to finish it.
            size_t keep = heldLength_ + take - read;
            std::memmove(held_, joint + read, keep);
            heldLength_ = keep;
            return written;
        }
        // Skips only what the joint run used of this piece. With 0x88 held and 0x9F 'a' 'b' 0x88
        // taken, 4 of 5 bytes are read, so the main run starts at offset 3, on the second 0x88.
        from = read - heldLength_;
        heldLength_ = 0;
    }
    size_t read = 0;
    written += Run(piece.data() + from, piece.size() - from, dst + written, false, read);
    // At most two bytes: a lone lead byte, or an ESC with one byte after it.
    heldLength_ = piece.size() - from - read;
    std::memcpy(held_, piece.data() + from + read, heldLength_);
    return written;
}

JCODEC_EXPORT size_t KanjiStream::Finish(char* dst) {
    size_t read = 0;
    size_t written = Run(held_, heldLength_, dst, true, read);
    heldLength_ = 0;
    // JIS input may end in double-byte mode; the next text must not inherit it.
    dbcs_ = false;
    return written;
}

JCODEC_EXPORT void KanjiStream::Convert(std::string_view piece, std::string& out) {
    size_t at = out.size();
    // Grows to the upper bound, then trims to what was written. The piece must not point into out,
    // as the resize may move its buffer.
    out.resize(at + MaxOutput(piece.size()));
    out.resize(at + Convert(piece, out.data() + at));
}

JCODEC_EXPORT void KanjiStream::Finish(std::string& out) {
    size_t at = out.size();
    out.resize(at + kMaxFinishOutput + sizeof held_);
    out.resize(at + Finish(out.data() + at));
}

}  // namespace jcodec
