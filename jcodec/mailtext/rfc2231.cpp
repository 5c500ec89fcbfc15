#include "jcodec/mailtext/rfc2231.h"

#include <algorithm>
#include <optional>

#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/text_convert.h"

namespace mailtext {
namespace {

// Sections beyond this number are ignored: no real name needs them, and a
// hostile field cannot make us sort thousands of pieces.
constexpr int kMaxSection = 999;

struct Section {
    int number = -1;  // -1: the whole value in one ("name*" or "name")
    bool extended = false;
    std::string_view value;
};

struct Group {
    std::string name;
    std::vector<Section> plain;     // "name" as written
    std::vector<Section> sections;  // "name*", "name*N", "name*N*"
};

// Splits "name*N*" into name, section number and the extended mark.
void SplitName(std::string_view full, std::string& name, Section& s) {
    s.extended = !full.empty() && full.back() == '*';
    if (s.extended)
        full.remove_suffix(1);
    size_t star = full.find('*');
    if (star == std::string_view::npos) {
        name.assign(full);
        s.number = -1;
        return;
    }
    name.assign(full.substr(0, star));
    std::string_view digits = full.substr(star + 1);
    int n = 0;
    bool ok = !digits.empty() && digits.size() <= 3;
    // The count stops with the length check: a section number has at most
    // three digits, so a longer run only marks the name as no section.
    for (char c : digits) {
        if (c < '0' || c > '9' || !ok)
            ok = false;
        else
            n = n * 10 + (c - '0');
    }
    s.number = ok ? n : kMaxSection + 1;
}

}  // namespace

std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::vector<JoinedParameter> JoinParameters(const std::vector<RawParameter>& raw) {
    std::vector<Group> groups;
    for (const RawParameter& p : raw) {
        std::string name;
        Section s;
        s.value = p.value;
        bool marked = p.name.find('*') != std::string::npos;
        SplitName(p.name, name, s);
        if (s.number > kMaxSection)
            continue;
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& x) { return x.name == name; });
        if (g == groups.end()) {
            groups.push_back(Group{name, {}, {}});
            g = groups.end() - 1;
        }
        (marked ? g->sections : g->plain).push_back(s);
    }

    std::vector<JoinedParameter> out;
    for (Group& g : groups) {
        JoinedParameter j;
        j.name = g.name;
        if (g.sections.empty()) {
            j.value.assign(g.plain.front().value);
            out.push_back(std::move(j));
            continue;
        }
        std::stable_sort(g.sections.begin(), g.sections.end(),
                         [](const Section& a, const Section& b) { return a.number < b.number; });
        std::string charset;
        std::string bytes;
        bool anyExtended = false;
        int expect = g.sections.front().number < 0 ? -1 : 0;
        for (size_t k = 0; k < g.sections.size(); ++k) {
            const Section& s = g.sections[k];
            if (k > 0 && (s.number != expect || s.number < 0))
                break;  // a gap or a repeated section ends the value
            expect = s.number + 1;
            std::string_view v = s.value;
            if (s.extended) {
                if (k == 0) {
                    size_t q1 = v.find('\'');
                    size_t q2 = q1 == std::string_view::npos ? q1 : v.find('\'', q1 + 1);
                    if (q2 != std::string_view::npos) {
                        charset.assign(v.substr(0, q1));
                        v = v.substr(q2 + 1);
                    }
                }
                anyExtended = true;
                bytes += PercentDecode(v);
            } else {
                bytes.append(v);
            }
        }
        if (anyExtended) {
            j.value = ToUtf8(bytes, charset);
            j.decoded = true;
        } else {
            j.value = std::move(bytes);
        }
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace mailtext
