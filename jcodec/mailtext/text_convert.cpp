/*
 * Converts mail text between its charsets and UTF-8 or Shift_JIS. EUC-JP and ISO-2022-JP first
 * become Shift_JIS and then UTF-8; Latin-1 and UTF-8 are handled directly, and other declared
 * names go to iconv. When the charset is undeclared or no converter knows it, GuessCharset decides
 * from the bytes. The Stored functions need no declared charset: they tell kept UTF-8 from
 * Shift_JIS by checking whether the whole text is well-formed.
 */
#include "jcodec/mailtext/text_convert.h"

#include <string>

#include "jcodec/jcodec.hpp"
#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/utf8.h"
#include "platform/encoding.h"
#include "platform/iconv_converter.h"

namespace mailtext {
namespace {

using mavo::IconvConverter;

void SkipOne(char*& in, size_t& left) {
    ++in;
    --left;
}

std::string Latin1ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    // The byte must be unsigned here: as a negative char, 0xE9 would not give the code point
    // U+00E9. Each byte needs at most two in UTF-8, hence the reserve above.
    for (unsigned char c : s)
        AppendUtf8(out, c);
    return out;
}

// Plausible iconv names only: letters, digits and - _ . : ( ).
bool PlausibleName(std::string_view name) {
    if (name.empty() || name.size() > 40)
        return false;
    for (char c : name) {
        // "/" is not accepted, so a declared name cannot carry an iconv suffix such as "//IGNORE"
        // that changes how errors are treated.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.' || c == ':' || c == '(' || c == ')';
        if (!ok)
            return false;
    }
    return true;
}

// A declared name without quotes and RFC 2231 language.
std::string IconvName(std::string_view charsetName) {
    std::string name(Trim(charsetName));
    if (size_t star = name.find('*'); star != std::string::npos)
        name.resize(star);
    return name;
}

}  // namespace

std::string EucToSjisKeepKana(std::string_view euc) {
    std::string out;
    out.reserve(euc.size());
    size_t runStart = 0, i = 0;
    // Hands the ordinary bytes collected since runStart to JCODEC in one piece. Every special
    // character flushes first, to keep the order, and then moves runStart past itself.
    auto flush = [&](size_t end) {
        if (end > runStart)
            out += jcodec::EucToSjis(euc.substr(runStart, end - runStart));
    };
    while (i < euc.size()) {
        unsigned char c = static_cast<unsigned char>(euc[i]);
        if (c < 0x80) {
            ++i;
        } else if (c == 0x8E && i + 1 < euc.size()) {
            flush(i);
            unsigned char k = static_cast<unsigned char>(euc[i + 1]);
            // The second byte of half-width katakana is already its Shift_JIS code: 8E B1 becomes
            // B1. A byte outside A1-DF gives "@".
            out += (k >= 0xA1 && k <= 0xDF) ? static_cast<char>(k) : '@';
            i += 2;
            runStart = i;
        } else if (c == 0x8F && i + 2 < euc.size()) {
            flush(i);
            out += kGetaSjis;
            i += 3;
            runStart = i;
        } else {
            // Also reached by a lead byte cut off at the end of the text. Then i may pass the size
            // by one, which is harmless because the last flush goes by euc.size().
            i += 2;
        }
    }
    flush(euc.size());
    return out;
}

std::string JisToSjisKeepKana(std::string_view jis) {
    constexpr std::string_view kKanaIn = "\x1B(I";
    size_t at = jis.find(kKanaIn);
    if (at == std::string_view::npos)
        return jcodec::JisToSjis(jis);
    std::string out;
    out.reserve(jis.size());
    size_t pos = 0;
    while (at != std::string_view::npos) {
        // The text between katakana runs begins at the escape sequence that ended the last run, so
        // each separate JCODEC call sees the mode it starts in.
        out += jcodec::JisToSjis(jis.substr(pos, at - pos));
        size_t k = at + kKanaIn.size();
        while (k < jis.size() && jis[k] != '\x1B') {
            unsigned char c = static_cast<unsigned char>(jis[k]);
            // 0x31 becomes 0xB1. Bytes outside the range, such as line ends, pass unchanged and do
            // not end the run; only ESC does.
            out += (c >= 0x21 && c <= 0x5F) ? static_cast<char>(c + 0x80) : static_cast<char>(c);
            ++k;
        }
        pos = k;
        at = jis.find(kKanaIn, pos);
    }
    out += jcodec::JisToSjis(jis.substr(pos));
    return out;
}

Charset GuessCharset(std::string_view bytes) {
    // Escapes are looked for first because ISO-2022-JP is 7-bit and would otherwise pass as plain
    // ASCII.
    if (bytes.find("\x1B$") != std::string_view::npos ||
        bytes.find("\x1B(") != std::string_view::npos)
        return Charset::kIso2022Jp;
    if (!HasNonAscii(bytes))
        return Charset::kUsAscii;
    if (IsValidUtf8(bytes))
        return Charset::kUtf8;
    return jcodec::CheckEucOrSjis(bytes) == 2 ? Charset::kShiftJis : Charset::kEucJp;
}

std::string ToUtf8(std::string_view bytes, Charset charset) {
    // A declared US-ASCII is guessed as well, since such text may hold 8-bit bytes or escapes. If
    // the guess is US-ASCII again, the default case below takes it.
    if (charset == Charset::kUnknown || charset == Charset::kOther || charset == Charset::kUsAscii)
        charset = GuessCharset(bytes);
    switch (charset) {
        case Charset::kShiftJis:
            return mavo::SjisToUtf8(bytes);
        case Charset::kEucJp:
            return mavo::SjisToUtf8(EucToSjisKeepKana(bytes));
        case Charset::kIso2022Jp:
            return mavo::SjisToUtf8(JisToSjisKeepKana(bytes));
        case Charset::kIso8859_1:
            return Latin1ToUtf8(bytes);
        default:
            return SanitizeUtf8(bytes);
    }
}

std::string ToUtf8(std::string_view bytes, std::string_view charsetName) {
    Charset charset = CharsetFromName(charsetName);
    // A charset of iconv's is converted even when every byte is 7-bit: UTF-7
    // and ISO-2022-KR text is.
    if (charset != Charset::kOther)
        return ToUtf8(bytes, charset);
    std::string name = IconvName(charsetName);
    if (PlausibleName(name)) {
        IconvConverter cd("UTF-8", name.c_str());
        if (cd.Ok()) {
            // Called where iconv cannot go on. It must move the input forward, or the conversion
            // would stop at the same byte again; one U+FFFD stands for each byte skipped.
            return cd.Run(bytes, [](char*& in, size_t& left, std::string& out) {
                out += "\xEF\xBF\xBD";
                SkipOne(in, left);
            });
        }
    }
    return ToUtf8(bytes, Charset::kUnknown);
}

bool CanConvertCharset(std::string_view charsetName) {
    Charset charset = CharsetFromName(charsetName);
    if (charset != Charset::kOther)
        return charset != Charset::kUnknown;
    std::string name(IconvName(charsetName));
    // The name is checked first, so iconv is never opened with an implausible one. This repeats
    // the conditions of ToUtf8 above, and the two have to change together.
    return PlausibleName(name) && IconvConverter("UTF-8", name.c_str()).Ok();
}

std::string Utf8ToSjis(std::string_view utf8) {
    if (!HasNonAscii(utf8))
        return std::string(utf8);
    // One converter per thread, opened on first use and kept for later calls; an iconv descriptor
    // must not be used by two threads at once.
    thread_local IconvConverter cd("CP932", "UTF-8");
    if (!cd.Ok())
        return mavo::Utf8ToSjis(utf8);
    return cd.Run(utf8, [](char*& in, size_t& left, std::string& out) {
        out += kGetaSjis;
        // Skips the whole character, so that a four-byte emoji gives one "〓" and not four. A
        // length of 0 is raised to 1 to keep the input moving.
        size_t n = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(in), left);
        if (n == 0)
            n = 1;
        in += n;
        left -= n;
    });
}

std::string StoredToUtf8(std::string_view stored) {
    // The check covers the whole text: a single ill-formed byte makes all of it count as
    // Shift_JIS.
    if (!HasNonAscii(stored) || IsValidUtf8(stored))
        return std::string(stored);
    return mavo::SjisToUtf8(stored);
}

std::string StoredToSjis(std::string_view stored) {
    if (HasNonAscii(stored) && IsValidUtf8(stored))
        return Utf8ToSjis(stored);
    return std::string(stored);
}

}  // namespace mailtext
