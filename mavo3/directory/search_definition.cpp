/*
 * Turns profile text into a bounded SearchDefinition, and reads, checks and writes the display
 * options. ReadSearchDefinition lays the areas out one after another and then resolves the mail
 * area, the name area and the keys against their number, so the areas have to come first. AreaOf
 * later uses the computed offsets to cut a column out of a line. Stored display options are
 * accepted only as a complete arrangement of the areas; anything else is replaced by the default
 * and saved.
 */
#include "mavo3/directory/search_definition.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/encoding.h"
#include "platform/profile.h"

namespace mavo::directory {
namespace {

constexpr std::string_view kAreaSection = "FindArea";
constexpr std::string_view kOptionsSection = "SrchDspOpt";

// Leading blanks, an optional sign and decimal digits, saturated to int.
int ParseInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    int64_t n = 0;
    // Stops at the first other character: " -12x" gives -12, and a text without digits gives 0.
    // The cap is applied at every digit, so the 64-bit product cannot overflow however long the
    // number is.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        n = std::min<int64_t>(n * 10 + (s[i] - '0'), INT32_MAX);
    return static_cast<int>(negative ? -n : n);
}

std::string Value(const Profile& ini, std::string_view section, std::string_view key) {
    return ini.GetString(section, key, "", kMaxValueBytes + 1);
}

// "text,rest": the text before the first comma and the text after it.
std::pair<std::string, std::string> SplitAtComma(const std::string& v) {
    // Only the first comma splits, so "a,b,c" gives "a" and "b,c". A comma byte never occurs as
    // the second byte of a Shift_JIS character, so a plain byte search does not cut one in half.
    size_t comma = v.find(',');
    if (comma == std::string::npos)
        return {v, ""};
    return {v.substr(0, comma), v.substr(comma + 1)};
}

// Maps a number outside 1 to areaCount to 0, the mark for no area.
int AreaNumber(int n, int areaCount) {
    return n >= 1 && n <= areaCount ? n : 0;
}

SelectionKey ReadKey(const Profile& ini, int number, int areaCount) {
    const std::string section = "DisplayKey" + std::to_string(number);
    SelectionKey key;
    key.title = Value(ini, section, "DisplayTitle");
    key.area = AreaNumber(ini.GetInt(section, "FindArea", 0), areaCount);
    key.anywhere = SjisEqualNoCase(Value(ini, section, "FindType"), "ALL");
    // Any other KeyType leaves the key out of use and without choices.
    const std::string type = Value(ini, section, "KeyType");
    if (SjisEqualNoCase(type, "BIN"))
        key.type = KeyType::kRange;
    else if (SjisEqualNoCase(type, "STRING"))
        key.type = KeyType::kList;
    // A key on an area the definition does not have could never match.
    if (key.area == 0)
        key.type = KeyType::kNone;

    if (key.type == KeyType::kRange) {
        // In 64 bits neither the difference nor the increment can overflow at the ends of the int
        // range. Start 1, end 3 and unit "F" give "1F" to "3F" with the values "1" to "3"; a start
        // above the end gives no choices, and a wide range stops after kMaxKeyChoices.
        const int64_t start = ini.GetInt(section, "KeyStart", 0);
        const int64_t end = ini.GetInt(section, "KeyEnd", 0);
        const std::string unit = Value(ini, section, "KeyName");
        for (int64_t n = start; n <= end && n - start < kMaxKeyChoices; ++n)
            key.choices.push_back({std::to_string(n) + unit, std::to_string(n)});
    } else if (key.type == KeyType::kList) {
        // Clamped before the loop, so a negative count reads no entries and a huge one at most
        // kMaxKeyChoices.
        const int count = std::clamp(ini.GetInt(section, "KeyCnt", 0), 0, kMaxKeyChoices);
        for (int j = 1; j <= count; ++j) {
            auto [shown, value] = SplitAtComma(Value(ini, section, "Key" + std::to_string(j)));
            key.choices.push_back({std::move(shown), std::move(value)});
        }
    }
    return key;
}

}  // namespace

// The result is a view into `line` and lasts no longer than its text. With offset 10 and width 5,
// a line of 12 bytes gives its last 2 bytes.
std::string_view SearchDefinition::AreaOf(std::string_view line, int n) const {
    if (n < 1 || n > AreaCount())
        return {};
    const Area& a = areas[n - 1];
    // substr throws when the offset lies beyond the end, so short lines are caught first.
    if (static_cast<size_t>(a.offset) >= line.size())
        return {};
    return line.substr(a.offset, a.width);
}

SearchDefinition ReadSearchDefinition(const Profile& ini) {
    SearchDefinition def;
    const int count = std::clamp(ini.GetInt(kAreaSection, "AreaCnt", 0), 0, kMaxAreas);
    int offset = 0;
    for (int n = 1; n <= count; ++n) {
        auto [name, width] = SplitAtComma(Value(ini, kAreaSection, "Area" + std::to_string(n)));
        Area a;
        a.name = std::move(name);
        // An entry without a comma or with a bad number has width 0, but still takes up its place
        // and its separator.
        a.width = std::clamp(ParseInt(width), 0, static_cast<int>(kMaxLineBytes));
        a.offset = offset;
        // The extra byte is the separator: widths 10 and 5 put the first three areas at offsets 0,
        // 11 and 17.
        offset += a.width + 1;
        def.areas.push_back(std::move(a));
    }
    def.mailArea = AreaNumber(ini.GetInt(kAreaSection, "MailRecNo", 0), count);
    def.nameArea = AreaNumber(ini.GetInt(kAreaSection, "DispRecNo", 0), count);
    for (int k = 0; k < kKeyCount; ++k)
        def.keys[k] = ReadKey(ini, k + 1, count);
    return def;
}

DisplayOptions AllAreasShown(int areaCount) {
    DisplayOptions o;
    for (int n = 1; n <= areaCount; ++n)
        o.shown.push_back(n);
    return o;
}

bool DisplayOptionsValid(const DisplayOptions& options, int areaCount) {
    // The right total, together with no repeats and no number out of range below, proves that no
    // area is missing. For 3 areas, {1, 3} and {3} pass this test but fail at the second 3.
    if (static_cast<int>(options.shown.size() + options.hidden.size()) != areaCount)
        return false;
    std::vector<bool> seen(areaCount + 1, false);
    for (const auto* list : {&options.shown, &options.hidden}) {
        for (int n : *list) {
            if (n < 1 || n > areaCount || seen[n])
                return false;
            seen[n] = true;
        }
    }
    return true;
}

DisplayOptions ReadDisplayOptions(Profile& profile, int areaCount) {
    const int shownCount = profile.GetInt(kOptionsSection, "DspCnt", 0);
    const int hiddenCount = profile.GetInt(kOptionsSection, "NoDspCnt", 0);
    DisplayOptions o;
    // Counts are checked before anything is read, so a huge count reads nothing.
    if (shownCount >= 0 && hiddenCount >= 0 && shownCount <= kMaxAreas &&
        hiddenCount <= kMaxAreas && shownCount + hiddenCount == areaCount) {
        // A missing entry reads as -1, which DisplayOptionsValid rejects, so a gap discards the
        // whole set.
        for (int i = 1; i <= shownCount; ++i)
            o.shown.push_back(profile.GetInt(kOptionsSection, "DspData" + std::to_string(i), -1));
        for (int i = 1; i <= hiddenCount; ++i)
            o.hidden.push_back(
                profile.GetInt(kOptionsSection, "NoDspData" + std::to_string(i), -1));
    }
    // With at least one area, empty lists already fail the validity check. The test for two zero
    // counts matters only when there are no areas: the empty options are then written as well.
    if ((shownCount == 0 && hiddenCount == 0) || !DisplayOptionsValid(o, areaCount)) {
        o = AllAreasShown(areaCount);
        WriteDisplayOptions(profile, o);
    }
    return o;
}

bool WriteDisplayOptions(Profile& profile, const DisplayOptions& options) {
    Profile::Batch batch(profile);
    // Deleting first removes numbered entries that a shorter list would not overwrite: going from
    // 5 shown areas to 3 would otherwise leave DspData4 and DspData5 behind.
    profile.DeleteSection("SrchDsp");
    profile.DeleteSection(kOptionsSection);
    profile.WriteInt(kOptionsSection, "DspCnt", static_cast<long>(options.shown.size()));
    for (size_t i = 0; i < options.shown.size(); ++i)
        profile.WriteInt(kOptionsSection, "DspData" + std::to_string(i + 1), options.shown[i]);
    profile.WriteInt(kOptionsSection, "NoDspCnt", static_cast<long>(options.hidden.size()));
    for (size_t i = 0; i < options.hidden.size(); ++i)
        profile.WriteInt(kOptionsSection, "NoDspData" + std::to_string(i + 1), options.hidden[i]);
    return batch.Commit();
}

}  // namespace mavo::directory
