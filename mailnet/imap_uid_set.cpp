// UID sets as IMAP commands and responses write them.
#include <algorithm>

#include "mailnet/imap.h"

namespace mailnet::imap {
namespace {

// Reads one UID off the front of `s` and steps past it; on failure `s` and `out` are untouched.
// UID 0 is not valid in IMAP and is refused, as is "*".
bool ReadUid(std::string_view& s, uint32_t& out) {
    size_t i = 0;
    uint64_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + static_cast<uint64_t>(s[i] - '0');
        // Checked at each digit, so a long run of digits is refused before `v` can overflow.
        if (v > 0xFFFFFFFFu)
            return false;
        ++i;
    }
    if (i == 0 || v == 0)
        return false;
    out = static_cast<uint32_t>(v);
    s.remove_prefix(i);
    return true;
}

}  // namespace

// Sorts, drops duplicates and joins neighbours: {9, 3, 4, 5, 4} gives "3:5,9". An empty list gives
// an empty string, which is no valid set.
std::string UidSet(std::vector<uint32_t> uids) {
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    std::string out;
    for (size_t i = 0; i < uids.size();) {
        size_t j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1)
            ++j;
        if (!out.empty())
            out.push_back(',');
        out += std::to_string(uids[i]);
        if (j > i)
            out += ":" + std::to_string(uids[j]);
        i = j + 1;
    }
    return out;
}

bool ParseUidSet(std::string_view s, std::vector<uint32_t>& out, size_t limit) {
    out.clear();
    if (s.empty())
        return false;
    for (;;) {
        uint32_t a = 0, b = 0;
        if (!ReadUid(s, a))
            return false;
        b = a;
        if (!s.empty() && s[0] == ':') {
            s.remove_prefix(1);
            if (!ReadUid(s, b))
                return false;
        }
        // IMAP allows a range in either order, so "6:4" means 4 to 6.
        if (a > b)
            std::swap(a, b);
        // Tested before the range is expanded, so a short text like "1:4000000000" cannot fill the
        // memory.
        if (b - a >= limit || out.size() + (b - a) + 1 > limit)
            return false;
        // A 64-bit counter, since a 32-bit one would wrap and never end when `b` is 0xFFFFFFFF.
        for (uint64_t u = a; u <= b; ++u)
            out.push_back(static_cast<uint32_t>(u));
        if (s.empty())
            return true;
        if (s[0] != ',')
            return false;
        s.remove_prefix(1);
    }
}

}  // namespace mailnet::imap
