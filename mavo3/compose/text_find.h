// Finding text in the compose body's display lines (Shift_JIS): each line
// is searched in its first 256 bytes, matches start on character
// boundaries, and without match case ASCII letters are compared folded
// (the trail bytes of double-byte characters are never folded).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mavo::compose {

inline constexpr size_t kFindLineLimit = 256;

// The find and replace state a compose window keeps.
struct FindSettings {
    std::string findText;
    std::string replaceText;
    bool matchCase = false;
    bool down = true;
    enum class Kind { Find, Replace } kind = Kind::Find;
    bool dialogOpen = false;
};

// ASCII letters lowered, double-byte characters as they are.
std::string SjisLower(std::string_view s);

// The first match of `needle` in `line` starting at or after byte `from`
// (on a character boundary); npos when none.
size_t FindForward(std::string_view line, std::string_view needle, size_t from, bool matchCase);
// The last match that ends at or before byte `end`; npos when none.
size_t FindBackward(std::string_view line, std::string_view needle, size_t end, bool matchCase);

// True when `a` and `b` are equal under the case rule.
bool SameText(std::string_view a, std::string_view b, bool matchCase);

struct FoundText {
    size_t line = 0;  // display line
    size_t byte = 0;  // offset in that line's bytes
};
// Display line `i` of `count` as Shift_JIS (already cut to kFindLineLimit).
using LineSource = std::function<std::string(size_t i)>;

// Downward from byte `fromByte` of line `fromLine` to the last line.
std::optional<FoundText> SearchDown(const LineSource& lineAt, size_t count, size_t fromLine,
                                    size_t fromByte, std::string_view needle, bool matchCase);
// Upward from before byte `beforeByte` of line `fromLine` to the first line;
// within a line the last occurrence.
std::optional<FoundText> SearchUp(const LineSource& lineAt, size_t count, size_t fromLine,
                                  size_t beforeByte, std::string_view needle, bool matchCase);

}  // namespace mavo::compose
