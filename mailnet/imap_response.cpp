/*
 * Turns the raw text and literals of one response into a structured ImapResponse, and a FETCH
 * response further into an ImapFetch. ParseImapResponse tells the kind from the first character,
 * then uses a Tokens cursor that moves forward through the text and takes literals in the order
 * they arrived. Status responses give an optional bracketed code and free text, the others a list
 * of values. Nothing here does any I/O. A false result means malformed input, and the output may
 * then be partly filled.
 */
#include "mailnet/imap_response.h"

#include <algorithm>

namespace mailnet {
namespace {

// ASCII letters only, so that comparing protocol words does not depend on the locale, as toupper
// would.
char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = UpperChar(c);
    return out;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<uint64_t> ParseNumber(std::string_view s) {
    // Nineteen digits fit in 64 bits (9999999999999999999 is below 2^64), while twenty could wrap.
    if (s.empty() || s.size() > 19)
        return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (!IsDigit(c))
            return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
}

// Walks the text of a response, taking values one by one. Literals come
// from the raw response in order.
class Tokens {
  public:
    // s_ is a view into raw.text, so the raw response must outlive this object.
    explicit Tokens(const ImapRawResponse& raw) : raw_(raw), s_(raw.text) {}

    bool AtEnd() const { return pos_ >= s_.size(); }
    size_t Pos() const { return pos_; }
    std::string_view Rest() const { return s_.substr(std::min(pos_, s_.size())); }
    void SkipTo(size_t pos) { pos_ = pos; }

    // Skips one blank; false when none is there.
    bool Space() {
        if (pos_ < s_.size() && s_[pos_] == ' ') {
            ++pos_;
            return true;
        }
        return false;
    }
    void Spaces() {
        while (Space()) {
        }
    }

    // A run of atom characters (with "[...]" sections and a "<...>" partial
    // suffix taken whole), stopping at a blank, a parenthesis or the end.
    // `inCode` also stops at "]" (the end of a response code).
    bool Atom(std::string& out, bool inCode) {
        size_t start = pos_;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == ' ' || c == '(' || c == ')' || c == '"' || c == '{' || c == '\n' ||
                static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                break;
            if (c == ']' && inCode)
                break;
            // Jumps over the whole section, so that "BODY[HEADER.FIELDS (SUBJECT)]" is one atom
            // despite its blank and parentheses. The closing bracket must come before any line
            // break, which marks a literal. Inside a response code "[" is an ordinary character.
            if (c == '[' && !inCode) {
                size_t close = s_.find(']', pos_);
                size_t lf = s_.find('\n', pos_);
                if (close == std::string_view::npos || close > lf)
                    return false;
                pos_ = close + 1;
                continue;
            }
            ++pos_;
        }
        // Refusing an empty atom makes a stray ")" fail the parse; callers that loop over values
        // would otherwise never move on.
        if (pos_ == start)
            return false;
        out.assign(s_.substr(start, pos_ - start));
        return true;
    }

    bool Quoted(std::string& out) {
        // s_[pos_] == '"'
        ++pos_;
        out.clear();
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"')
                return true;
            // A line break stands only where a literal was taken out of the text, so it cannot
            // belong to a quoted string.
            if (c == '\n')
                return false;
            if (c == '\\') {
                if (pos_ >= s_.size())
                    return false;
                c = s_[pos_++];
                if (c != '\\' && c != '"')
                    return false;
            }
            out.push_back(c);
        }
        return false;
    }

    // "{n}" or "{n+}" and the line break after it; the literal's index.
    bool Literal(size_t& index) {
        size_t close = s_.find('}', pos_);
        if (close == std::string_view::npos || close + 1 >= s_.size() || s_[close + 1] != '\n')
            return false;
        std::string_view digits = s_.substr(pos_ + 1, close - pos_ - 1);
        if (!digits.empty() && digits.back() == '+')
            digits.remove_suffix(1);
        std::optional<uint64_t> n = ParseNumber(digits);
        // Literals are matched to their marks by order alone, so each mark takes the next one and
        // fails when none is left.
        if (!n || literal_ >= raw_.literals.size())
            return false;
        index = literal_++;
        // A streamed body left only an empty entry, so its size cannot be compared. For the others
        // a mismatch shows that text and literals are out of step.
        const bool streamed =
            std::find(raw_.streamed.begin(), raw_.streamed.end(), index) != raw_.streamed.end();
        if (!streamed && raw_.literals[index].size() != *n)
            return false;
        // Steps over the brace and the line break after it.
        pos_ = close + 2;
        return true;
    }

    // One value, lists included (nesting kept by an explicit stack).
    bool Value(ImapValue& out, bool inCode) {
        // Holds the lists still open, innermost last. For "(a (b))" it grows to two entries, and
        // the value is complete when the second ")" empties it.
        std::vector<ImapValue*> open;
        ImapValue* target = &out;
        bool first = true;
        for (;;) {
            if (!first) {
                // Inside a list: blanks, then either its end or another item.
                Spaces();
                if (pos_ >= s_.size())
                    return false;
                if (s_[pos_] == ')') {
                    ++pos_;
                    open.pop_back();
                    if (open.empty())
                        return true;
                    continue;
                }
                // Adding an item may move the parent's earlier items in memory. The pointers in
                // the stack stay valid, because those items are already closed and the stack holds
                // only the parent and its ancestors.
                ImapValue& parent = *open.back();
                parent.items.emplace_back();
                target = &parent.items.back();
            }
            first = false;
            if (pos_ >= s_.size())
                return false;
            char c = s_[pos_];
            if (c == '(') {
                ++pos_;
                // Checked before the push, so at most kImapMaxDepth lists are open at once and
                // deeply nested input is refused.
                if (static_cast<int>(open.size()) >= kImapMaxDepth)
                    return false;
                target->kind = ImapValue::Kind::kList;
                open.push_back(target);
                continue;
            }
            if (!Scalar(*target, inCode))
                return false;
            if (open.empty())
                return true;
        }
    }

  private:
    bool Scalar(ImapValue& v, bool inCode) {
        char c = s_[pos_];
        if (c == '"') {
            v.kind = ImapValue::Kind::kString;
            return Quoted(v.text);
        }
        if (c == '{') {
            size_t index = 0;
            if (!Literal(index))
                return false;
            const bool streamed =
                std::find(raw_.streamed.begin(), raw_.streamed.end(), index) != raw_.streamed.end();
            // kBody tells callers that the bytes went to the sink; the text copied below is then
            // empty.
            v.kind = streamed ? ImapValue::Kind::kBody : ImapValue::Kind::kString;
            v.text = raw_.literals[index];
            return true;
        }
        if (!Atom(v.text, inCode))
            return false;
        // Only a bare NIL becomes kNil; a quoted "NIL" goes through Quoted and stays a string.
        v.kind = ImapEqualNoCase(v.text, "NIL") ? ImapValue::Kind::kNil : ImapValue::Kind::kAtom;
        if (v.kind == ImapValue::Kind::kNil)
            v.text.clear();
        return true;
    }

    const ImapRawResponse& raw_;
    std::string_view s_;
    size_t pos_ = 0;
    size_t literal_ = 0;
};

// "[CODE args]" at the start of a status text.
bool ReadCode(Tokens& t, ImapResponse& out) {
    // A text without a bracket is no error: the code stays empty and the position does not move.
    // For "[UIDNEXT 5] x" end is 10, the code is "UIDNEXT", the one argument is 5, and the cursor
    // stops at "x".
    std::string_view rest = t.Rest();
    if (rest.empty() || rest[0] != '[')
        return true;
    // The code ends at the first "]" outside parentheses.
    int depth = 0;
    // Brackets inside parentheses are passed over, as a list of arguments may contain them. The
    // search stops at a line break, so a code cannot span a literal.
    size_t end = std::string_view::npos;
    for (size_t i = 1; i < rest.size() && rest[i] != '\n'; ++i) {
        if (rest[i] == '(')
            ++depth;
        else if (rest[i] == ')')
            --depth;
        else if (rest[i] == ']' && depth <= 0) {
            end = i;
            break;
        }
    }
    if (end == std::string_view::npos)
        return false;
    const size_t base = t.Pos();
    t.SkipTo(base + 1);
    std::string code;
    if (!t.Atom(code, true))
        return false;
    out.code = Upper(code);
    while (t.Pos() < base + end) {
        t.Spaces();
        if (t.Pos() >= base + end)
            break;
        // A value that runs past the chosen bracket is refused, so a code is accepted only when
        // its arguments end at or before it.
        ImapValue v;
        if (!t.Value(v, true) || t.Pos() > base + end)
            return false;
        out.codeArgs.push_back(std::move(v));
    }
    t.SkipTo(base + end + 1);
    t.Spaces();
    return true;
}

// The free text to the end of the response (no literals in it).
void ReadText(Tokens& t, ImapResponse& out) {
    // When there is no line break, find gives npos and substr takes everything that is left.
    std::string_view rest = t.Rest();
    out.text.assign(rest.substr(0, rest.find('\n')));
}

}  // namespace

bool ImapEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i]))
            return false;
    return true;
}

bool ImapValue::IsAtom(std::string_view upper) const {
    return kind == Kind::kAtom && ImapEqualNoCase(text, upper);
}

std::optional<uint64_t> ImapValue::Number() const {
    if (kind != Kind::kAtom)
        return std::nullopt;
    return ParseNumber(text);
}

bool ParseImapResponse(const ImapRawResponse& raw, ImapResponse& out) {
    out = ImapResponse{};
    Tokens t(raw);
    std::string_view s = raw.text;
    if (s.empty())
        return false;
    // The blank after "+" is optional, so a lone "+" is accepted with empty text.
    if (s[0] == '+') {
        out.kind = ImapResponse::Kind::kContinuation;
        t.SkipTo(1);
        t.Space();
        ReadText(t, out);
        return true;
    }
    std::string first;
    if (s[0] == '*') {
        out.kind = ImapResponse::Kind::kUntagged;
        t.SkipTo(1);
    } else {
        out.kind = ImapResponse::Kind::kTagged;
        // inCode is true here so that "[" gets no special treatment in a tag; the same goes for
        // the words read below.
        if (!t.Atom(out.tag, true))
            return false;
    }
    if (!t.Space())
        return false;
    std::string word;
    if (!t.Atom(word, true))
        return false;
    if (out.kind == ImapResponse::Kind::kUntagged) {
        // In "* 12 EXISTS" the first word is the number and the name follows it; in "* OK ready"
        // the first word is the name itself. Tagged responses skip this step.
        if (std::optional<uint64_t> n = ParseNumber(word)) {
            out.number = n;
            if (!t.Space() || !t.Atom(word, true))
                return false;
        }
    }
    // Stored in upper case, so that later code such as ReadFetch can compare the name directly.
    out.name = Upper(word);
    // A tagged line completes a command, so any name that is not a status is malformed.
    if (out.kind == ImapResponse::Kind::kTagged && !out.IsStatus())
        return false;
    if (out.IsStatus() && !out.number) {
        t.Spaces();
        if (!ReadCode(t, out))
            return false;
        ReadText(t, out);
        return true;
    }
    // Ends because each Value call either moves the cursor forward or fails. "* 12 FETCH (UID 7
    // FLAGS (\Seen))" gives one value, a list of four items.
    for (;;) {
        t.Spaces();
        if (t.AtEnd())
            return true;
        ImapValue v;
        if (!t.Value(v, false))
            return false;
        out.values.push_back(std::move(v));
    }
}

// Reads the single list as pairs of name and value: in "(UID 7 FLAGS (\Seen))" items 0 and 1 are
// the first pair, 2 and 3 the second. Items with other names are skipped, so a server may send
// more than was asked for.
bool ReadFetch(const ImapResponse& r, ImapFetch& out) {
    out = ImapFetch{};
    if (!r.number || r.name != "FETCH" || r.values.size() != 1 ||
        r.values[0].kind != ImapValue::Kind::kList)
        return false;
    out.sequence = *r.number;
    const std::vector<ImapValue>& items = r.values[0].items;
    // An odd count would leave the last name without a value, and items[i + 1] would read past the
    // end.
    if (items.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < items.size(); i += 2) {
        const ImapValue& key = items[i];
        const ImapValue& value = items[i + 1];
        if (key.kind != ImapValue::Kind::kAtom)
            return false;
        if (key.IsAtom("UID")) {
            std::optional<uint64_t> n = value.Number();
            // A UID is a nonzero 32-bit number, so the range is checked before the cast can cut
            // it.
            if (!n || *n == 0 || *n > 0xFFFFFFFFu)
                return false;
            out.uid = static_cast<uint32_t>(*n);
        } else if (key.IsAtom("FLAGS")) {
            if (value.kind != ImapValue::Kind::kList)
                return false;
            // Set even for an empty list, which tells "no flags set" from "flags not sent".
            out.hasFlags = true;
            for (const ImapValue& f : value.items) {
                if (f.kind != ImapValue::Kind::kAtom)
                    return false;
                out.flags.push_back(f.text);
            }
        } else if (key.IsAtom("MODSEQ")) {
            // The number comes wrapped in a list of its own, as in "MODSEQ (42)".
            if (value.kind != ImapValue::Kind::kList || value.items.size() != 1)
                return false;
            out.modseq = value.items[0].Number();
            if (!out.modseq)
                return false;
        } else if (key.IsAtom("RFC822.SIZE")) {
            out.size = value.Number();
            if (!out.size)
                return false;
        } else if (value.kind == ImapValue::Kind::kBody) {
            // Depends on the kind of the value, not on the item's name: a body kept in memory as a
            // small literal is a kString and does not set this.
            out.hasBody = true;
        }
    }
    return true;
}

// NIL gives an empty string, so callers cannot tell it from "" here and must look at the kind.
// Lists and streamed bodies from the parser also come out empty, as their text is not filled in.
std::string ImapText(const ImapValue& v) {
    switch (v.kind) {
        case ImapValue::Kind::kAtom:
            return v.text;
        case ImapValue::Kind::kNil:
            return {};
        default:
            return v.text;
    }
}

}  // namespace mailnet
