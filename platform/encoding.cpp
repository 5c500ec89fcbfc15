#include "platform/encoding.h"

#include <cstring>

#include "platform/iconv_converter.h"

namespace mavo {
namespace {

// Opened on first use per thread.
IconvConverter& SjisToUtf8Conv() {
    thread_local IconvConverter c("UTF-8", "CP932");
    return c;
}
IconvConverter& Utf8ToSjisConv() {
    thread_local IconvConverter c("CP932", "UTF-8");
    return c;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Length of the UTF-8 sequence starting at s (0 when it is not valid UTF-8).
size_t Utf8SequenceLength(const unsigned char* s, size_t left) {
    unsigned char c = s[0];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || n > left)
        return 0;
    for (size_t i = 1; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return 0;
    return n;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    if (IsAscii(sjis))
        return std::string(sjis);
    return SjisToUtf8Conv().Run(sjis, [](char*& in, size_t& left, std::string& out) {
        out += "\xEF\xBF\xBD";
        // A lead byte with a bad trail byte stands for one character.
        size_t skip = (left >= 2 && IsSjisLead(static_cast<unsigned char>(*in))) ? 2 : 1;
        if (skip == 2 && static_cast<unsigned char>(in[1]) < 0x40)
            skip = 1;
        in += skip;
        left -= skip;
    });
}

std::string Utf8ToSjis(std::string_view utf8) {
    return Utf8ToSjis(utf8, "?");
}

std::string Utf8ToSjis(std::string_view utf8, std::string_view substitute) {
    if (IsAscii(utf8))
        return std::string(utf8);
    return Utf8ToSjisConv().Run(utf8, [substitute](char*& in, size_t& left, std::string& out) {
        out += substitute;
        size_t n = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(in), left);
        if (n == 0)
            n = 1;
        in += n;
        left -= n;
    });
}

// File-system names that Shift_JIS cannot hold come into the program with
// each such byte b escaped as 0xFD b (0xFD never occurs in Shift_JIS), except
// bytes that are invalid in Shift_JIS anyway, which stay as they are. Both
// directions undo each other for every valid Shift_JIS name and every
// file-system name.
constexpr unsigned char kFsEscape = 0xFD;

bool StaysRaw(unsigned char b) {
    return b == 0x80 || b == 0xA0 || b == 0xFE || b == 0xFF;
}

std::string ToFsName(std::string_view sjis) {
    if (IsAscii(sjis))
        return std::string(sjis);
    return SjisToUtf8Conv().Run(sjis, [](char*& in, size_t& left, std::string& out) {
        if (static_cast<unsigned char>(*in) == kFsEscape && left >= 2 &&
            static_cast<unsigned char>(in[1]) >= 0x80) {
            out += in[1];
            in += 2;
            left -= 2;
            return;
        }
        out += *in;
        ++in;
        --left;
    });
}

std::string FromFsName(std::string_view fs) {
    if (IsAscii(fs))
        return std::string(fs);
    std::string out;
    auto escape = [&out](std::string_view bytes) {
        for (unsigned char b : bytes) {
            if (!StaysRaw(b))
                out += static_cast<char>(kFsEscape);
            out += static_cast<char>(b);
        }
    };
    const auto* s = reinterpret_cast<const unsigned char*>(fs.data());
    size_t i = 0, n = fs.size();
    while (i < n) {
        size_t len = Utf8SequenceLength(s + i, n - i);
        if (len == 0) {
            escape(fs.substr(i, 1));
            ++i;
            continue;
        }
        std::string_view ch(fs.data() + i, len);
        if (len == 1) {
            out += ch;
        } else {
            bool bad = false;
            std::string conv =
                Utf8ToSjisConv().Run(ch, [&bad](char*& in, size_t& left, std::string&) {
                    bad = true;
                    in += left;
                    left = 0;
                });
            // Only a character that comes back as itself is taken as converted.
            if (bad || conv.empty() || SjisToUtf8(conv) != ch)
                escape(ch);
            else
                out += conv;
        }
        i += len;
    }
    return out;
}

std::string SjisUpper(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = out[i];
        if (IsSjisLead(c) && i + 1 < out.size()) {
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

int SjisCompareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0;
    bool trail = false;
    for (; i < a.size() && i < b.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (!trail) {
            if (x >= 'a' && x <= 'z')
                x = x - 'a' + 'A';
            if (y >= 'a' && y <= 'z')
                y = y - 'a' + 'A';
        }
        if (x != y)
            return x < y ? -1 : 1;
        trail = !trail && IsSjisLead(static_cast<unsigned char>(a[i]));
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SjisEqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SjisCompareNoCase(a, b) == 0;
}

}  // namespace mavo
