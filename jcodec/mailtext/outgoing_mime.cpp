#include "jcodec/mailtext/outgoing_mime.h"

#include "jcodec/mailtext/base64_text.h"
#include "jcodec/mailtext/utf8.h"

namespace mailtext {
namespace {

constexpr std::string_view kWordStart = "=?UTF-8?B?";
constexpr std::string_view kWordEnd = "?=";
constexpr size_t kWordLimit = 75;  // characters of one encoded word
// A base64 line: 57 bytes give 76 characters.
constexpr size_t kBase64LineBytes = 57;
// Quoted-printable lines keep one place for the soft break's "=".
constexpr size_t kQuotedLineLimit = 75;

const char kHex[] = "0123456789ABCDEF";

// The most UTF-8 bytes an encoded word of at most `room` characters holds.
size_t WordBytes(size_t room) {
    const size_t limit = std::min(room, kWordLimit);
    if (limit <= kWordStart.size() + kWordEnd.size())
        return 0;
    return (limit - kWordStart.size() - kWordEnd.size()) / 4 * 3;
}

// The words of the text, the first on a line that already holds `used`
// characters, each later one on a line of its own after "\r\n "; every
// line keeps `reserve` characters free.
std::string EncodeWords(std::string_view text, size_t used, size_t reserve) {
    std::string out;
    size_t lineUsed = used;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    auto charLength = [&](size_t at) {
        const size_t n = Utf8SequenceLength(s + at, text.size() - at);
        return n == 0 ? size_t{1} : n;
    };
    bool firstWord = true;
    for (size_t i = 0; i < text.size();) {
        if (!firstWord) {
            out += "\r\n ";
            lineUsed = 1;
        }
        size_t most =
            WordBytes(kEncodedLineLimit - std::min(kEncodedLineLimit, lineUsed + reserve));
        if (most < charLength(i)) {
            if (firstWord && lineUsed > 1) {
                // The first word starts on the next line.
                firstWord = false;
                continue;
            }
            most = charLength(i);  // a word past the rule rather than none
        }
        size_t end = i;
        while (end < text.size() && end + charLength(end) - i <= most)
            end += charLength(end);
        const size_t start = out.size();
        out += kWordStart;
        AppendBase64(out, text.substr(i, end - i));
        out += kWordEnd;
        lineUsed += out.size() - start;
        firstWord = false;
        i = end;
    }
    return out;
}

// The length of the last line of a folded text.
size_t LastLineLength(std::string_view s) {
    const size_t nl = s.rfind('\n');
    return nl == std::string_view::npos ? s.size() : s.size() - nl - 1;
}

bool QuotedLiteral(unsigned char c, bool lastOfLine) {
    if (c == ' ' || c == '\t')
        return !lastOfLine;
    return c >= 33 && c <= 126 && c != '=';
}

// A quoted-string for an ASCII parameter value.
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

bool IsAttributeChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// "filename*=UTF-8''..." as one or more sections, each on a line of its own
// that stays within the limit; never splits a "%XX".
std::string FilenameSections(std::string_view name) {
    std::vector<std::string> pieces;
    for (unsigned char c : name) {
        if (IsAttributeChar(c))
            pieces.emplace_back(1, static_cast<char>(c));
        else
            pieces.push_back({'%', kHex[c >> 4], kHex[c & 0x0F]});
    }
    std::string whole = "UTF-8''";
    for (const std::string& p : pieces)
        whole += p;
    if (std::string_view(" filename*=").size() + whole.size() <= kEncodedLineLimit)
        return " filename*=" + whole;
    std::string out;
    std::string value = "UTF-8''";
    int section = 0;
    auto flush = [&] {
        if (!out.empty())
            out += ";\r\n";
        out += " filename*" + std::to_string(section++) + "*=" + value;
        value.clear();
    };
    for (const std::string& p : pieces) {
        const size_t head =
            std::string_view(" filename*").size() + std::to_string(section).size() + 2;
        if (head + value.size() + p.size() + 1 > kEncodedLineLimit)
            flush();
        value += p;
    }
    flush();
    return out;
}

}  // namespace

std::string Utf8HeaderField(std::string_view name, std::string_view utf8, std::string_view tail) {
    std::string out(name);
    if (!HasNonAscii(utf8)) {
        out.append(utf8);
        out.append(tail);
        return out;
    }
    const std::string text = SanitizeUtf8(utf8);
    // A tail that starts with a blank may go on a line of its own; any other
    // is kept room for on every line.
    const bool foldable = !tail.empty() && tail.front() == ' ';
    out += EncodeWords(text, name.size(), foldable ? 0 : tail.size());
    if (foldable && LastLineLength(out) + tail.size() > kEncodedLineLimit)
        out += "\r\n";
    out.append(tail);
    return out;
}

std::string_view TransferName(TextTransfer t) {
    return t == TextTransfer::kBase64 ? "base64" : "quoted-printable";
}

void TransferChoice::Line(std::string_view line) {
    bytes_ += line.size() + 2;
    uint64_t encoded = 0;
    for (size_t k = 0; k < line.size(); ++k)
        encoded += QuotedLiteral(static_cast<unsigned char>(line[k]), k + 1 == line.size()) ? 1 : 3;
    quoted_ += encoded + 2 + encoded / kQuotedLineLimit * 3;
}

TextTransfer TransferChoice::Choice() const {
    const uint64_t lines = (bytes_ + kBase64LineBytes - 1) / kBase64LineBytes;
    const uint64_t base64 = (bytes_ + 2) / 3 * 4 + lines * 2;
    return quoted_ <= base64 ? TextTransfer::kQuotedPrintable : TextTransfer::kBase64;
}

bool TextPartEncoder::Line(std::string_view line) {
    if (transfer_ == TextTransfer::kQuotedPrintable)
        return QuotedLine(line);
    pending_.append(line);
    pending_.append("\r\n");
    return Base64Lines(false);
}

bool TextPartEncoder::Finish() {
    return transfer_ == TextTransfer::kQuotedPrintable || Base64Lines(true);
}

bool TextPartEncoder::QuotedLine(std::string_view line) {
    line_.clear();
    for (size_t k = 0; k < line.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(line[k]);
        bool literal = QuotedLiteral(c, k + 1 == line.size());
        // A line that began "From " would get a ">" in front on the way.
        auto startsFrom = [&] { return c == 'F' && line.substr(k).starts_with("From "); };
        if (line_.empty() && startsFrom())
            literal = false;
        const size_t n = literal ? 1 : 3;
        if (line_.size() + n > kQuotedLineLimit) {
            line_ += '=';
            if (!out_(line_))
                return false;
            line_.clear();
            if (startsFrom())
                literal = false;
        }
        if (literal) {
            line_ += static_cast<char>(c);
        } else {
            line_ += '=';
            line_ += kHex[c >> 4];
            line_ += kHex[c & 0x0F];
        }
    }
    return out_(line_);
}

bool TextPartEncoder::Base64Lines(bool all) {
    size_t at = 0;
    while (pending_.size() - at >= kBase64LineBytes || (all && at < pending_.size())) {
        const size_t n = std::min(kBase64LineBytes, pending_.size() - at);
        line_.clear();
        AppendBase64(line_, std::string_view(pending_).substr(at, n));
        if (!out_(line_))
            return false;
        at += n;
    }
    pending_.erase(0, at);
    return true;
}

std::vector<std::string> AttachmentFields(std::string_view utf8Name) {
    if (!HasNonAscii(utf8Name))
        return {"Content-Type: application/octet-stream; name=" + Quoted(utf8Name),
                "Content-Disposition: attachment; filename=" + Quoted(utf8Name)};
    const std::string name = SanitizeUtf8(utf8Name);
    return {"Content-Type: application/octet-stream;\r\n" + Utf8HeaderField(" name=\"", name, "\""),
            "Content-Disposition: attachment;\r\n" + FilenameSections(name)};
}

}  // namespace mailtext
