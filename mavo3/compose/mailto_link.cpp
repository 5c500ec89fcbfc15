#include "mavo3/compose/mailto_link.h"

#include <vector>

#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/text_convert.h"
#include "jcodec/mailtext/utf8.h"
#include "platform/hex.h"

namespace mavo::compose {
namespace {

constexpr std::string_view kScheme = "mailto:";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct Fault {
    MailtoFault fault;
};

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

std::string_view TrimBlanks(std::string_view s) {
    const size_t from = s.find_first_not_of(" \t");
    if (from == std::string_view::npos)
        return {};
    return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

// The bytes a piece of the link stands for; throws Fault on a bad escape.
std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        const int hi = i + 1 < s.size() ? HexDigitValue(s[i + 1]) : -1;
        const int lo = i + 2 < s.size() ? HexDigitValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            throw Fault{MailtoFault::BadEscape};
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Decoded bytes as UTF-8: UTF-8 as they are, else the Japanese code they
// are written in; throws Fault when they are neither.
std::string AsText(std::string_view bytes) {
    if (mailtext::IsValidUtf8(bytes))
        return std::string(bytes);
    std::string text = mailtext::ToUtf8(bytes, mailtext::GuessCharset(bytes));
    if (text.find(kReplacement) != std::string::npos)
        throw Fault{MailtoFault::BadText};
    return text;
}

std::string Decode(std::string_view piece) {
    return AsText(PercentDecode(piece));
}

// A header value may hold no control character but the tab, which becomes
// a space.
std::optional<std::string> HeaderValue(std::string text) {
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\t')
            c = ' ';
        else if (b < 0x20 || b == 0x7F)
            return std::nullopt;
    }
    return text;
}

// The body with its line breaks (CR LF, CR or LF) as "\n" and no other
// control character but the tab.
std::string BodyText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (b == '\n' || b == '\t' || (b >= 0x20 && b != 0x7F)) {
            out += text[i];
        }
    }
    return out;
}

// Appends the addresses of one list, split at "," before decoding so that an
// encoded comma inside a quoted name stays in its address.
void AddAddresses(std::string& field, std::string_view list) {
    size_t from = 0;
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        if (comma == std::string_view::npos)
            comma = list.size();
        std::optional<std::string> address = HeaderValue(Decode(list.substr(from, comma - from)));
        from = comma + 1;
        if (!address)
            continue;
        const std::string_view trimmed = TrimBlanks(*address);
        if (trimmed.empty())
            continue;
        if (!field.empty())
            field += ',';
        field += trimmed;
    }
}

std::optional<std::string> Subject(std::string_view value) {
    std::optional<std::string> text = HeaderValue(Decode(value));
    if (!text || text->find("=?") == std::string::npos)
        return text;
    // Encoded words may hide line breaks of their own.
    return HeaderValue(mailtext::DecodeEncodedWords(*text));
}

MailtoDraft Read(std::string_view link) {
    MailtoDraft d;
    if (const size_t hash = link.find('#'); hash != std::string_view::npos)
        link = link.substr(0, hash);
    const size_t question = link.find('?');
    AddAddresses(d.to, link.substr(0, question));
    if (question == std::string_view::npos)
        return d;
    bool haveSubject = false, haveBody = false;
    std::string_view fields = link.substr(question + 1);
    while (!fields.empty()) {
        const size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        fields = amp == std::string_view::npos ? std::string_view() : fields.substr(amp + 1);
        const size_t eq = field.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string name = Lower(Decode(field.substr(0, eq)));
        const std::string_view value = field.substr(eq + 1);
        if (name == "to") {
            AddAddresses(d.to, value);
        } else if (name == "cc") {
            AddAddresses(d.cc, value);
        } else if (name == "bcc") {
            AddAddresses(d.bcc, value);
        } else if (name == "subject") {
            std::optional<std::string> subject = Subject(value);
            if (subject && !haveSubject) {
                d.subject = std::move(*subject);
                haveSubject = true;
            }
        } else if (name == "body") {
            std::string body = BodyText(Decode(value));
            if (!haveBody) {
                d.body = std::move(body);
                haveBody = true;
            }
        } else {
            // Still read, so that a malformed link is refused as a whole.
            Decode(value);
            if (name == "attach" || name == "attachment")
                d.filesAsked = true;
        }
    }
    return d;
}

}  // namespace

bool IsMailtoLink(std::string_view arg) {
    return arg.size() >= kScheme.size() && Lower(arg.substr(0, kScheme.size())) == kScheme;
}

MailtoReading ReadMailtoLink(std::string_view link) {
    MailtoReading r;
    if (link.size() > kMailtoLinkLimit) {
        r.fault = MailtoFault::TooLong;
        return r;
    }
    if (!IsMailtoLink(link)) {
        r.fault = MailtoFault::NotMailto;
        return r;
    }
    try {
        r.draft = Read(link.substr(kScheme.size()));
    } catch (const Fault& f) {
        r.fault = f.fault;
    }
    return r;
}

}  // namespace mavo::compose
