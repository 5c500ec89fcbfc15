// The description of the staff directory's fixed-width columns and of its
// four selection keys, read from MAVOSRCH.INI in the home directory, and the
// display options of the search results (section SrchDspOpt of the program's
// profile).
//
// The file is outside input: counts and widths are bounded here, and numbers
// that point at no area are dropped, so that nothing later has to check them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mavo {
class Profile;
}

namespace mavo::directory {

inline constexpr int kMaxAreas = 7;
inline constexpr int kKeyCount = 4;
// Directory lines are taken at most this many bytes at a time.
inline constexpr size_t kMaxLineBytes = 255;
// A key offers at most this many choices, however wide its range or list.
inline constexpr int kMaxKeyChoices = 1000;
// Values of MAVOSRCH.INI are read with at most this many bytes.
inline constexpr size_t kMaxValueBytes = 127;

struct Area {
    std::string name;
    int width = 0;   // bytes, 0 to kMaxLineBytes
    int offset = 0;  // first byte in a line: widths before it plus one separator each
};

enum class KeyType { kNone, kRange, kList };

struct KeyChoice {
    std::string shown;  // text of the drop-down list
    std::string value;  // searched text; alternatives separated by '|'
};

struct SelectionKey {
    std::string title;
    int area = 0;           // 1-based; 0 when the key is not in use
    bool anywhere = false;  // "ALL": the value may occur anywhere in the area
    KeyType type = KeyType::kNone;
    std::vector<KeyChoice> choices;
    bool InUse() const { return type != KeyType::kNone; }
};

struct SearchDefinition {
    std::vector<Area> areas;  // at most kMaxAreas
    int mailArea = 0;         // 1-based, 0 when none
    int nameArea = 0;         // 1-based, 0 when none
    std::array<SelectionKey, kKeyCount> keys;

    int AreaCount() const { return static_cast<int>(areas.size()); }
    // Area `n` (1-based) of a line; the part beyond the line's end is absent,
    // and an area number out of range gives an empty text.
    std::string_view AreaOf(std::string_view line, int n) const;
};

// Reads MAVOSRCH.INI.
SearchDefinition ReadSearchDefinition(const Profile& ini);

struct DisplayOptions {
    std::vector<int> shown;   // area numbers in display order
    std::vector<int> hidden;  // area numbers not displayed
    bool operator==(const DisplayOptions&) const = default;
};

// Every area displayed in order 1 to areaCount.
DisplayOptions AllAreasShown(int areaCount);
// True when the two lists hold every area from 1 to areaCount exactly once.
bool DisplayOptionsValid(const DisplayOptions& options, int areaCount);
// Reads SrchDspOpt; options that do not describe every area once are replaced
// by AllAreasShown and written back at once.
DisplayOptions ReadDisplayOptions(Profile& profile, int areaCount);
// Replaces the sections SrchDsp and SrchDspOpt by the options.
bool WriteDisplayOptions(Profile& profile, const DisplayOptions& options);

}  // namespace mavo::directory
