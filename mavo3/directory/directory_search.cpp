#include "mavo3/directory/directory_search.h"

#include <string.h>

#include <string>

#include "platform/encoding.h"

namespace mavo::directory {
namespace {

// One key condition made ready: where to look and what to look for.
struct Test {
    int area = 0;
    bool anywhere = false;
    std::vector<std::string_view> alternatives;
};

// The first occurrence of `needle` in `hay` at or after `from`, or npos.
size_t Find(std::string_view hay, std::string_view needle, size_t from) {
    if (from > hay.size() || needle.size() > hay.size() - from)
        return std::string_view::npos;
    const void* p = memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
    return p ? static_cast<size_t>(static_cast<const char*>(p) - hay.data())
             : std::string_view::npos;
}

// `needle` occurs in line[begin, begin + length) at a character of the line.
bool OccursIn(std::string_view line, size_t begin, size_t length, std::string_view needle) {
    std::string_view part = line.substr(begin, length);
    for (size_t at = Find(part, needle, 0); at != std::string_view::npos;
         at = Find(part, needle, at + 1)) {
        if (StartsCharacter(line, begin + at))
            return true;
    }
    return false;
}

bool Holds(const SearchDefinition& def, const Test& t, std::string_view line) {
    std::string_view area = def.AreaOf(line, t.area);
    const size_t begin = area.empty() ? 0 : static_cast<size_t>(area.data() - line.data());
    for (std::string_view alt : t.alternatives) {
        if (t.anywhere ? OccursIn(line, begin, area.size(), alt) : area.starts_with(alt))
            return true;
    }
    return false;
}

bool Prepare(const SearchDefinition& def, const std::vector<KeyCondition>& conditions,
             std::vector<Test>& tests) {
    for (const KeyCondition& c : conditions) {
        if (c.key < 1 || c.key > kKeyCount)
            return false;
        const SelectionKey& key = def.keys[c.key - 1];
        if (!key.InUse() || c.choice < 1 || c.choice > static_cast<int>(key.choices.size()))
            return false;
        Test t;
        t.area = key.area;
        t.anywhere = key.anywhere;
        std::string_view value = key.choices[c.choice - 1].value;
        // Empty alternatives (as in "A||B") would match every line; they are skipped.
        while (!value.empty()) {
            size_t bar = value.find('|');
            std::string_view alt = value.substr(0, bar);
            if (!alt.empty())
                t.alternatives.push_back(alt);
            if (bar == std::string_view::npos)
                break;
            value.remove_prefix(bar + 1);
        }
        if (t.alternatives.empty())
            return false;
        tests.push_back(std::move(t));
    }
    return true;
}

// Adds a matching line; false when the search has to stop.
bool Collect(SearchOutcome& out, uint32_t line, size_t limit) {
    if (out.lines.size() >= limit) {
        out.overLimit = true;
        return false;
    }
    out.lines.push_back(line);
    return true;
}

}  // namespace

bool StartsCharacter(std::string_view line, size_t pos) {
    size_t i = 0;
    while (i < pos)
        i += IsSjisLead(static_cast<unsigned char>(line[i])) ? 2 : 1;
    return i == pos;
}

SearchOutcome FindLines(const SearchDefinition& def, const DirectoryText& text,
                        const std::vector<KeyCondition>& conditions, std::string_view keyword,
                        size_t limit) {
    SearchOutcome out;
    if (conditions.empty() && keyword.empty())
        return out;
    std::vector<Test> tests;
    if (!Prepare(def, conditions, tests))
        return out;
    auto keysHold = [&](std::string_view line) {
        for (const Test& t : tests) {
            if (!Holds(def, t, line))
                return false;
        }
        return true;
    };

    if (keyword.empty()) {
        for (size_t i = 0; i < text.LineCount(); ++i) {
            if (keysHold(text.Line(i)) && !Collect(out, static_cast<uint32_t>(i), limit))
                break;
        }
        return out;
    }

    // Lines never hold a line feed, so a keyword with one matches nothing;
    // otherwise the keyword is looked for in the whole buffer, which is much
    // faster than line by line, and each occurrence is judged in its line.
    if (keyword.find('\n') != std::string_view::npos)
        return out;
    const std::string_view all = text.Buffer();
    size_t from = 0;
    while (true) {
        const size_t at = Find(all, keyword, from);
        if (at == std::string_view::npos)
            break;
        const size_t li = text.LineAt(at);
        const size_t start = text.LineStart(li);
        const std::string_view line = text.Line(li);
        if (!StartsCharacter(line, at - start) && !OccursIn(line, 0, line.size(), keyword)) {
            from = start + line.size() + 1;
            continue;
        }
        if (keysHold(line) && !Collect(out, static_cast<uint32_t>(li), limit))
            break;
        from = start + line.size() + 1;
    }
    return out;
}

}  // namespace mavo::directory
