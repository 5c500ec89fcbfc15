/*
 * Matches text in Shift_JIS lines by comparing bytes at character starts, so a needle is never
 * found beginning on the second byte of a double-byte character. FindForward and FindBackward work
 * on one line; SearchDown and SearchUp fetch display lines one by one through the callback and
 * apply the caller's byte position to the first of them alone. Neither wraps around at the end of
 * the text. Folding keeps every byte at its offset, so a position found in the folded copy is also
 * valid in the original line.
 */
#include "mavo3/compose/text_find.h"

#include <vector>

#include "platform/encoding.h"

namespace mavo::compose {
namespace {

// Offsets at which a character starts, and the length as the last entry.
std::vector<size_t> CharStarts(std::string_view s) {
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < s.size()) {
        starts.push_back(i);
        // A lead byte that ends the string has no trail byte and counts as one, so the last entry
        // is exactly the length.
        i += IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    }
    starts.push_back(s.size());
    return starts;
}

}  // namespace

std::string SjisLower(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        // A trail byte can lie between 'A' and 'Z': 0x83 0x41 is one character, and lowering the
        // 0x41 would make it another.
        if (IsSjisLead(c)) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool SameText(std::string_view a, std::string_view b, bool matchCase) {
    return matchCase ? a == b : SjisLower(a) == SjisLower(b);
}

size_t FindForward(std::string_view line, std::string_view needle, size_t from, bool matchCase) {
    if (needle.empty() || needle.size() > line.size())
        return std::string_view::npos;
    const std::string hay = matchCase ? std::string(line) : SjisLower(line);
    const std::string pin = matchCase ? std::string(needle) : SjisLower(needle);
    for (size_t start : CharStarts(line)) {
        if (start < from)
            continue;
        // The starts rise, so once the needle no longer fits, no later start can fit either.
        if (start + pin.size() > hay.size())
            break;
        if (hay.compare(start, pin.size(), pin) == 0)
            return start;
    }
    return std::string_view::npos;
}

// Walks the starts from the right. With line "abcabc", needle "abc" and end 5, the match at 3
// would end at 6 and is passed over, so 0 is returned.
size_t FindBackward(std::string_view line, std::string_view needle, size_t end, bool matchCase) {
    if (needle.empty() || needle.size() > line.size())
        return std::string_view::npos;
    const std::string hay = matchCase ? std::string(line) : SjisLower(line);
    const std::string pin = matchCase ? std::string(needle) : SjisLower(needle);
    const std::vector<size_t> starts = CharStarts(line);
    for (size_t k = starts.size(); k-- > 0;) {
        const size_t start = starts[k];
        if (start + pin.size() > end || start + pin.size() > hay.size())
            continue;
        if (hay.compare(start, pin.size(), pin) == 0)
            return start;
    }
    return std::string_view::npos;
}

std::optional<FoundText> SearchDown(const LineSource& lineAt, size_t count, size_t fromLine,
                                    size_t fromByte, std::string_view needle, bool matchCase) {
    for (size_t i = fromLine; i < count; ++i) {
        const size_t at = FindForward(lineAt(i), needle, i == fromLine ? fromByte : 0, matchCase);
        if (at != std::string_view::npos)
            return FoundText{i, at};
    }
    return std::nullopt;
}

std::optional<FoundText> SearchUp(const LineSource& lineAt, size_t count, size_t fromLine,
                                  size_t beforeByte, std::string_view needle, bool matchCase) {
    if (count == 0)
        return std::nullopt;
    if (fromLine >= count)
        fromLine = count - 1;
    for (size_t i = fromLine + 1; i-- > 0;) {
        const std::string line = lineAt(i);
        const size_t at =
            FindBackward(line, needle, i == fromLine ? beforeByte : line.size(), matchCase);
        if (at != std::string_view::npos)
            return FoundText{i, at};
    }
    return std::nullopt;
}

}  // namespace mavo::compose
