// The directory search: selection-key conditions and a free keyword, all of
// which must hold on the same line; the hits in file order, at most a given
// number of them.
//
// Matching is by bytes and case-sensitive, and a match counts only where it
// starts on a character of the line, never on the second byte of a
// double-byte Shift_JIS character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "mavo3/directory/directory_text.h"
#include "mavo3/directory/search_definition.h"

namespace mavo::directory {

inline constexpr size_t kHitLimit = 250;

struct KeyCondition {
    int key = 0;     // 1 to kKeyCount
    int choice = 0;  // 1 to the key's number of choices
    bool operator==(const KeyCondition&) const = default;
};

struct SearchOutcome {
    std::vector<uint32_t> lines;  // line numbers in file order
    // True when one more line matched after `limit` had been collected; the
    // search stopped there.
    bool overLimit = false;
};

// With no condition and an empty keyword nothing is searched (no hits). A
// condition naming a key not in use or a choice it does not have matches no
// line.
SearchOutcome FindLines(const SearchDefinition& def, const DirectoryText& text,
                        const std::vector<KeyCondition>& conditions, std::string_view keyword,
                        size_t limit = kHitLimit);

// True when byte `pos` of `line` begins a character (a single byte or the
// first byte of a double-byte character).
bool StartsCharacter(std::string_view line, size_t pos);

}  // namespace mavo::directory
