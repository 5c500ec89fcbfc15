#include "jcodec/mailtext/content_field.h"

#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/rfc2231.h"

namespace mailtext {
namespace {

// Reads a field value left to right.
class Scanner {
  public:
    explicit Scanner(std::string_view s) : s_(s) {}
    bool AtEnd() const { return i_ >= s_.size(); }
    char Peek() const { return s_[i_]; }
    void Skip() { ++i_; }

    // White space and comments, nested, with quoted pairs inside.
    void SkipCfws() {
        while (i_ < s_.size()) {
            if (IsMailSpace(s_[i_])) {
                ++i_;
            } else if (s_[i_] == '(') {
                int depth = 0;
                while (i_ < s_.size()) {
                    char c = s_[i_++];
                    if (c == '\\' && i_ < s_.size())
                        ++i_;
                    else if (c == '(')
                        ++depth;
                    else if (c == ')' && --depth == 0)
                        break;
                }
            } else {
                break;
            }
        }
    }

    // Characters up to one of `stops`, white space or a comment.
    std::string_view Token(std::string_view stops) {
        size_t start = i_;
        while (i_ < s_.size() && stops.find(s_[i_]) == std::string_view::npos &&
               !IsMailSpace(s_[i_]) && s_[i_] != '(')
            ++i_;
        return s_.substr(start, i_ - start);
    }

    // A quoted string at the current '"', escapes undone; an unclosed one
    // runs to the end.
    std::string Quoted() {
        std::string out;
        ++i_;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"')
                break;
            if (c == '\\' && i_ < s_.size())
                c = s_[i_++];
            out += c;
        }
        return out;
    }

    // A value not in quotes: up to ';', trailing white space and comments
    // left out. Spaces inside are kept, as some mailers write names so.
    std::string Bare() {
        size_t start = i_;
        while (i_ < s_.size() && s_[i_] != ';' && s_[i_] != '(')
            ++i_;
        std::string_view v = Trim(s_.substr(start, i_ - start));
        return std::string(v);
    }

    // Skips to just after the next ';' (or to the end).
    void NextParameter() {
        while (i_ < s_.size() && s_[i_] != ';') {
            if (s_[i_] == '"')
                Quoted();
            else if (s_[i_] == '(')
                SkipCfws();
            else
                ++i_;
        }
        if (i_ < s_.size())
            ++i_;
    }

  private:
    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

const Parameter* ContentField::Find(std::string_view name) const {
    for (const Parameter& p : params) {
        if (EqualNoCase(p.name, name))
            return &p;
    }
    return nullptr;
}

std::string ContentField::Text(std::string_view name) const {
    const Parameter* p = Find(name);
    if (!p)
        return {};
    return p->decoded ? p->value : DecodeEncodedWords(p->value);
}

std::string ContentField::FileNameText(std::string_view name) const {
    std::string text = Text(name);
    if (text.size() > kMaxFileNameBytes) {
        size_t cut = kMaxFileNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

std::string ContentField::Raw(std::string_view name) const {
    const Parameter* p = Find(name);
    return p ? p->value : std::string();
}

ContentField ParseContentField(std::string_view value) {
    std::string unfolded = Unfold(value);
    Scanner sc(unfolded);
    ContentField field;
    sc.SkipCfws();
    // The type may have spaces or comments around its "/".
    std::string type(sc.Token(";/"));
    sc.SkipCfws();
    if (!sc.AtEnd() && sc.Peek() == '/') {
        sc.Skip();
        sc.SkipCfws();
        type += '/';
        type += sc.Token(";");
    }
    field.value = LowerCopy(type);
    sc.NextParameter();

    std::vector<RawParameter> raw;
    while (!sc.AtEnd()) {
        sc.SkipCfws();
        std::string name = LowerCopy(sc.Token(";="));
        sc.SkipCfws();
        if (name.empty() || sc.AtEnd() || sc.Peek() != '=') {
            sc.NextParameter();
            continue;
        }
        sc.Skip();
        sc.SkipCfws();
        std::string v = (!sc.AtEnd() && sc.Peek() == '"') ? sc.Quoted() : sc.Bare();
        raw.push_back(RawParameter{std::move(name), std::move(v)});
        sc.NextParameter();
    }
    for (JoinedParameter& j : JoinParameters(raw))
        field.params.push_back(Parameter{std::move(j.name), std::move(j.value), j.decoded});
    return field;
}

}  // namespace mailtext
