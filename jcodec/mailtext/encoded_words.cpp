/*
 * Turns a header value with encoded words into UTF-8. The value is unfolded, then scanned for
 * "=?"; each word that parses and has a convertible charset adds its raw bytes to a pending run.
 * The run is converted only when other text, another charset or the end of the value follows. Text
 * between words goes through the conversion for stored text.
 */
#include "jcodec/mailtext/encoded_words.h"

#include <optional>

#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/base64_text.h"
#include "jcodec/mailtext/quoted_printable.h"
#include "jcodec/mailtext/text_convert.h"

namespace mailtext {
namespace {

// The charset is a view into the scanned string, which must outlive the word; the bytes are still
// in that charset.
struct Word {
    size_t end = 0;  // just after "?="
    std::string_view charset;
    std::string bytes;
};

// The encoded word that starts at s[at] ("=?" there), when it is one.
std::optional<Word> ParseWord(std::string_view s, size_t at) {
    size_t q1 = s.find('?', at + 2);
    if (q1 == std::string_view::npos || q1 == at + 2)
        return std::nullopt;
    std::string_view charset = s.substr(at + 2, q1 - at - 2);
    for (char c : charset) {
        if (IsMailSpace(c))
            return std::nullopt;
    }
    // The encoding is exactly one letter, so the next "?" must stand two places after the one that
    // ends the charset.
    if (q1 + 2 >= s.size() || s[q1 + 2] != '?')
        return std::nullopt;
    char enc = LowerAscii(s[q1 + 1]);
    if (enc != 'b' && enc != 'q')
        return std::nullopt;
    size_t textStart = q1 + 3;
    // The search starts after the third "?". In "=?utf-8?Q?=41?=" that "?" and the "=" of "=41"
    // would otherwise be taken for the end of the word.
    size_t close = s.find("?=", textStart);
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view text = s.substr(textStart, close - textStart);
    Word w;
    w.end = close + 2;
    w.charset = charset;
    if (enc == 'b') {
        std::optional<std::string> bytes = DecodeBase64Word(text);
        if (!bytes)
            return std::nullopt;
        w.bytes = std::move(*bytes);
    } else {
        w.bytes = DecodeQWord(text);
    }
    return w;
}

bool SameCharset(std::string_view a, std::string_view b) {
    auto bare = [](std::string_view n) {
        size_t star = n.find('*');
        return star == std::string_view::npos ? n : n.substr(0, star);
    };
    return EqualNoCase(bare(a), bare(b));
}

// True for an empty string too, so words that touch count as adjacent.
bool AllWsp(std::string_view s) {
    for (char c : s) {
        if (!IsWsp(c))
            return false;
    }
    return true;
}

// Accepts the charsets it has been told about, asking iconv once per name.
class CharsetCache {
  public:
    // Only the last name is remembered, which suits a value whose words share one charset.
    bool CanConvert(std::string_view name) {
        if (!lastName_.empty() && SameCharset(name, lastName_))
            return lastAnswer_;
        lastName_.assign(name);
        lastAnswer_ = CanConvertCharset(name);
        return lastAnswer_;
    }

  private:
    std::string lastName_;
    bool lastAnswer_ = false;
};

}  // namespace

std::string Unfold(std::string_view value) {
    if (value.find('\n') == std::string_view::npos)
        return std::string(value);
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // The CR is held back until the LF is judged, and is put back below if the line break is
        // kept.
        if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            continue;  // the LF decides
        if (c == '\n') {
            // Only the break goes; the space or tab after it stays, so "a", CR LF, " b" becomes "a
            // b".
            if (i + 1 >= value.size() || IsWsp(value[i + 1]))
                continue;
            if (i > 0 && value[i - 1] == '\r')
                out += '\r';
        }
        out += c;
    }
    return out;
}

std::string DecodeEncodedWords(std::string_view raw) {
    std::string unfolded = Unfold(raw);
    std::string_view s = unfolded;
    if (s.find("=?") == std::string_view::npos)
        return StoredToUtf8(s);

    std::string out;
    out.reserve(s.size());
    CharsetCache cache;
    // A view into the unfolded copy, which lives until the function returns.
    std::string_view pendingCharset;  // of the words not yet converted
    std::string pending;
    bool afterWord = false;
    size_t plainStart = 0;  // start of the text not yet written
    size_t pos = 0;

    auto flushWords = [&] {
        if (!pendingCharset.empty())
            out += ToUtf8(pending, pendingCharset);
        pending.clear();
        pendingCharset = {};
    };
    while (true) {
        size_t at = s.find("=?", pos);
        if (at == std::string_view::npos)
            break;
        std::optional<Word> w = ParseWord(s, at);
        if (!w || !cache.CanConvert(w->charset)) {
            // Only the search position moves. The start of unwritten text stays put, so the
            // rejected word is later written out as ordinary text.
            pos = at + 2;
            continue;
        }
        std::string_view between = s.substr(plainStart, at - plainStart);
        // Between adjacent words the white space is never written. Their bytes are joined if the
        // charset is the same, so a three-byte UTF-8 character split two and one is converted
        // whole.
        if (!(afterWord && AllWsp(between))) {
            flushWords();
            out += StoredToUtf8(between);
        } else if (!SameCharset(w->charset, pendingCharset)) {
            flushWords();
        }
        pendingCharset = w->charset;
        pending += w->bytes;
        afterWord = true;
        plainStart = pos = w->end;
    }
    // Pending words precede the remaining text, so they must be written first.
    flushWords();
    out += StoredToUtf8(s.substr(plainStart));
    return out;
}

}  // namespace mailtext
