/*
 * Converts HTML in one forward pass that keeps no element tree, so unbalanced markup cannot stop
 * it. HtmlToText alternates between the text up to the next "<" and the tag that starts there,
 * moving one index on past each. Text is decoded only after it has been cut at the tags, so a
 * decoded "&lt;" never opens one. Tags write almost nothing themselves: they ask TextOut for a
 * space or line breaks, which it holds back until more text arrives, so neighbouring requests
 * merge and those at either end of the text vanish.
 */
#include "jcodec/mailtext/html_text.h"

#include <array>
#include <cstdint>
#include <utility>

#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/utf8.h"

namespace mailtext {
namespace {

// Searched in order with an exact, case-sensitive match. DecodeCharReference reads at most 10
// letters or digits of a name, so a longer entry added here would never be found.
constexpr std::array<std::pair<std::string_view, uint32_t>, 52> kEntities = {{
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},     {"nbsp", 0xA0},     {"copy", 0xA9},     {"reg", 0xAE},
    {"trade", 0x2122},  {"hellip", 0x2026}, {"mdash", 0x2014},  {"ndash", 0x2013},
    {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"laquo", 0xAB},    {"raquo", 0xBB},    {"yen", 0xA5},      {"euro", 0x20AC},
    {"pound", 0xA3},    {"cent", 0xA2},     {"times", 0xD7},    {"divide", 0xF7},
    {"deg", 0xB0},      {"plusmn", 0xB1},   {"para", 0xB6},     {"sect", 0xA7},
    {"middot", 0xB7},   {"bull", 0x2022},   {"ensp", 0x2002},   {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},    {"shy", 0xAD},
    {"larr", 0x2190},   {"rarr", 0x2192},   {"uarr", 0x2191},   {"darr", 0x2193},
    {"hearts", 0x2665}, {"star", 0x2606},   {"check", 0x2713},  {"iexcl", 0xA1},
    {"iquest", 0xBF},   {"micro", 0xB5},    {"frac12", 0xBD},   {"sup2", 0xB2},
    {"prime", 0x2032},  {"permil", 0x2030}, {"dagger", 0x2020}, {"loz", 0x25CA},
}};

enum class TagKind { kInline, kLine, kParagraph, kCell, kItem, kBreak };

// Expects a lower-case name. Opening and closing tags get the same kind, so a block asks for its
// break on both sides. Unknown names, and the empty name that "<!DOCTYPE" yields, are inline and
// leave no trace.
TagKind KindOf(std::string_view name) {
    static constexpr std::string_view kLines[] = {
        "div",    "tr",         "dt",   "dd",      "hr",   "section", "article",
        "header", "footer",     "nav",  "aside",   "form", "address", "center",
        "figure", "figcaption", "main", "caption", "dl",   "body",    "html"};
    static constexpr std::string_view kParagraphs[] = {
        "p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "table", "blockquote", "pre"};
    if (name == "br")
        return TagKind::kBreak;
    if (name == "li")
        return TagKind::kItem;
    if (name == "td" || name == "th")
        return TagKind::kCell;
    for (std::string_view p : kParagraphs) {
        if (name == p)
            return TagKind::kParagraph;
    }
    for (std::string_view l : kLines) {
        if (name == l)
            return TagKind::kLine;
    }
    return TagKind::kInline;
}

// Builds the text with white space collapsed and line breaks merged.
class TextOut {
  public:
    void Text(std::string_view s) {
        if (s.empty())
            return;
        Settle();
        out_ += s;
    }
    // Only notes that a space is due, so a run of white space counts once and white space before
    // the first text is dropped.
    void Space() {
        if (!out_.empty() && out_.back() != '\n')
            space_ = true;
    }
    // At least n line ends before the next text (2: a blank line).
    void Break(int n) {
        space_ = false;
        // The larger request wins instead of the sum: "</p><p>" asks for 2 twice and still gives
        // one blank line.
        if (breaks_ < n)
            breaks_ = n;
    }
    // Unlike Break, this adds up: two br in a row give a blank line. The cap of 3 leaves at most
    // two blank lines, within pre as well.
    void ForcedBreak() {
        space_ = false;
        if (breaks_ < 3)
            ++breaks_;
    }
    // Text of a pre element: kept as it stands.
    void Literal(std::string_view s) {
        for (char c : s) {
            // Dropped so that CR LF counts as one line break.
            if (c == '\r')
                continue;
            if (c == '\n') {
                ForcedBreak();
            } else {
                Settle();
                out_ += c;
            }
        }
    }
    // Pending spaces and breaks are never written, and trailing ones are cut, so non-empty text
    // ends in exactly one line end and empty text stays empty. The buffer is moved out, so call
    // this last.
    std::string Finish() {
        while (!out_.empty() && (out_.back() == ' ' || out_.back() == '\n'))
            out_.pop_back();
        if (!out_.empty())
            out_ += '\n';
        return std::move(out_);
    }

  private:
    // Writes what is pending and must run before text is appended. Breaks win over a space, and
    // blanks at the end of the line before them are removed. With nothing written yet, the breaks
    // are discarded, so the result never starts with an empty line.
    void Settle() {
        if (breaks_ > 0) {
            while (!out_.empty() && out_.back() == ' ')
                out_.pop_back();
            if (!out_.empty())
                out_.append(static_cast<size_t>(breaks_), '\n');
            breaks_ = 0;
            space_ = false;
        } else if (space_) {
            out_ += ' ';
            space_ = false;
        }
    }

    std::string out_;
    bool space_ = false;
    int breaks_ = 0;
};

constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The end of the tag starting at s[at] ('<'): just after its '>', quoted
// attribute values skipped; the end of the text when it is not closed.
size_t TagEnd(std::string_view s, size_t at) {
    char quote = 0;
    for (size_t i = at + 1; i < s.size(); ++i) {
        char c = s[i];
        // Inside quotes a ">" is plain data, as in title="a > b". A quote that never closes makes
        // the tag run to the end of the text.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            // Only a quote that starts an attribute value counts.
            if (s[i - 1] == '=' || IsMailSpace(s[i - 1]))
                quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return s.size();
}

// The position of "</name" (any case) from `from`, or npos.
size_t FindClosing(std::string_view s, size_t from, std::string_view name) {
    for (size_t i = s.find("</", from); i != std::string_view::npos; i = s.find("</", i + 2)) {
        if (StartsWithNoCase(s.substr(i + 2), name)) {
            size_t after = i + 2 + name.size();
            // A letter here means a longer name: "</header" must not end a skipped "head".
            if (after >= s.size() || !IsAsciiLetter(s[after]))
                return i;
        }
    }
    return std::string_view::npos;
}

// Decodes text between tags into `chars`, references included.
void DecodeText(std::string_view s, std::string& chars) {
    chars.clear();
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '&') {
            // On 0 nothing was consumed, so the "&" is copied as it stands. Decoded output is not
            // scanned again: "&amp;lt;" becomes "&lt;".
            size_t used = DecodeCharReference(s, i, chars);
            if (used > 0) {
                i += used;
                continue;
            }
        }
        chars += s[i++];
    }
}

// U+00A0 as a plain space that does not collapse.
std::string NbspAsSpace(std::string_view word) {
    // Must run after the text is split into words, or these spaces would be collapsed with the
    // others. Text in pre does not pass through here and keeps U+00A0.
    std::string out;
    out.reserve(word.size());
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\xC2' && i + 1 < word.size() && word[i + 1] == '\xA0') {
            out += ' ';
            ++i;
        } else {
            out += word[i];
        }
    }
    return out;
}

}  // namespace

// Appends to `out` only when it returns a non-zero length, so a caller can fall back to the raw
// "&".
size_t DecodeCharReference(std::string_view s, size_t at, std::string& out) {
    size_t i = at + 1;
    if (i < s.size() && s[i] == '#') {
        ++i;
        bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex)
            ++i;
        size_t digitsStart = i;
        uint32_t cp = 0;
        // Eight digits fit in 32 bits even in hexadecimal, so `cp` cannot wrap. "&#x41;" gives 4 *
        // 16 + 1 = 65 and a length of 6.
        while (i < s.size() && i - digitsStart < 8) {
            int v = hex ? HexValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
            if (v < 0)
                break;
            cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
            ++i;
        }
        if (i == digitsStart)
            return 0;
        // Surplus digits are consumed too, so they don't show up as text. The value becomes one
        // past the last code point, even if the extra length came from leading zeros.
        while (i < s.size() && (hex ? HexValue(s[i]) >= 0 : (s[i] >= '0' && s[i] <= '9'))) {
            cp = 0x110000;  // too many digits
            ++i;
        }
        // The ";" is optional after a number.
        if (i < s.size() && s[i] == ';')
            ++i;
        AppendUtf8(out, cp == 0 ? 0xFFFD : cp);
        return i - at;
    }
    size_t start = i;
    while (i < s.size() && i - start < 10 && (IsAsciiLetter(s[i]) || (s[i] >= '0' && s[i] <= '9')))
        ++i;
    // A named reference needs its ";", which leaves the "&copy=2" of a query string alone.
    if (i == start || i >= s.size() || s[i] != ';')
        return 0;
    std::string_view name = s.substr(start, i - start);
    for (const auto& [known, cp] : kEntities) {
        if (name == known) {
            AppendUtf8(out, cp);
            return i + 1 - at;
        }
    }
    return 0;
}

std::string HtmlToText(std::string_view s) {
    TextOut out;
    std::string chars;
    // Counts open pre elements, so text stays literal until the outermost one closes.
    int pre = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t lt = s.find('<', i);
        size_t textEnd = lt == std::string_view::npos ? s.size() : lt;
        if (textEnd > i) {
            DecodeText(s.substr(i, textEnd - i), chars);
            if (pre > 0) {
                out.Literal(chars);
            } else {
                size_t k = 0;
                while (k < chars.size()) {
                    size_t w = k;
                    while (w < chars.size() && !IsMailSpace(chars[w]))
                        ++w;
                    if (w > k) {
                        // Space is requested only where white space stood, so "<b>a</b>b" comes
                        // out as "ab".
                        out.Text(NbspAsSpace(std::string_view(chars).substr(k, w - k)));
                    }
                    k = w;
                    if (k < chars.size()) {
                        out.Space();
                        while (k < chars.size() && IsMailSpace(chars[k]))
                            ++k;
                    }
                }
            }
        }
        if (lt == std::string_view::npos)
            break;
        i = lt;
        std::string_view rest = s.substr(i);
        if (rest.starts_with("<!--")) {
            // The search starts after "<!--", so the opening's own dashes cannot close it. An
            // unclosed comment takes the rest of the text.
            size_t end = s.find("-->", i + 4);
            i = end == std::string_view::npos ? s.size() : end + 3;
            continue;
        }
        size_t nameStart = i + 1;
        bool closing = nameStart < s.size() && s[nameStart] == '/';
        if (closing)
            ++nameStart;
        if (nameStart >= s.size() ||
            !(IsAsciiLetter(s[nameStart]) || s[nameStart] == '!' || s[nameStart] == '?')) {
            out.Text("<");  // a "<" that opens no tag
            // Moves past the "<" alone, so what follows is read as ordinary text and the loop
            // still advances.
            i = lt + 1;
            continue;
        }
        size_t nameEnd = nameStart;
        while (nameEnd < s.size() &&
               (IsAsciiLetter(s[nameEnd]) || (s[nameEnd] >= '0' && s[nameEnd] <= '9')))
            ++nameEnd;
        std::string name = LowerCopy(s.substr(nameStart, nameEnd - nameStart));
        i = TagEnd(s, lt);
        if (!closing && (name == "script" || name == "style" || name == "head" || name == "title" ||
                         name == "template")) {
            // The content is skipped unparsed, because a script may hold "<" that opens no tag.
            // Without a closing tag, the rest of the text is dropped.
            size_t close = FindClosing(s, i, name);
            i = close == std::string_view::npos ? s.size() : TagEnd(s, close);
            continue;
        }
        switch (KindOf(name)) {
            case TagKind::kBreak:
                out.ForcedBreak();
                break;
            case TagKind::kLine:
                out.Break(1);
                break;
            case TagKind::kParagraph:
                out.Break(2);
                // A stray "</pre>" leaves the count at 0; a negative one would make the next pre
                // collapse its white space.
                if (name == "pre")
                    pre = closing ? (pre > 0 ? pre - 1 : 0) : pre + 1;
                break;
            case TagKind::kItem:
                out.Break(1);
                // The marker is text and so settles the break just requested, which means that an
                // empty item still shows.
                if (!closing)
                    out.Text("・");
                break;
            case TagKind::kCell:
                // For the first cell of a row this space is lost to the row's pending break;
                // between cells it separates their text.
                out.Space();
                break;
            case TagKind::kInline:
                break;
        }
    }
    return out.Finish();
}

}  // namespace mailtext
