#include "jcodec/mailtext/mime_walk.h"

#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/content_field.h"
#include "jcodec/mailtext/header_fields.h"

namespace mailtext {
namespace {

TransferEncoding EncodingFromName(std::string_view name) {
    std::string n = LowerCopy(Trim(name));
    if (n.empty() || n == "7bit" || n == "8bit" || n == "binary")
        return TransferEncoding::kIdentity;
    if (n == "base64")
        return TransferEncoding::kBase64;
    if (n == "quoted-printable")
        return TransferEncoding::kQuotedPrintable;
    if (n == "x-uuencode" || n == "x-uue" || n == "uuencode")
        return TransferEncoding::kUuencode;
    return TransferEncoding::kOther;
}

// A boundary line of `boundary` at line: 1 a delimiter, 2 the close
// delimiter, 0 neither. White space may follow (RFC 2046 allows it).
int BoundaryLine(std::string_view line, std::string_view boundary) {
    if (line.size() < boundary.size() + 2 || line[0] != '-' || line[1] != '-' ||
        line.substr(2, boundary.size()) != boundary)
        return 0;
    std::string_view rest = line.substr(2 + boundary.size());
    int kind = 1;
    if (rest.starts_with("--")) {
        kind = 2;
        rest.remove_prefix(2);
    }
    for (char c : rest) {
        if (!IsMailSpace(c))
            return 0;
    }
    return kind;
}

}  // namespace

MimePart ReadPartHeader(std::string_view header, std::string_view defaultType) {
    MimePart p;
    p.contentType.assign(defaultType);
    ContentField type;
    if (auto v = FieldValue(header, "content-type")) {
        type = ParseContentField(*v);
        if (type.value.find('/') != std::string::npos)
            p.contentType = type.value;
        p.charsetName = type.Raw("charset");
        p.charset = CharsetFromName(p.charsetName);
        if (p.contentType.starts_with("multipart/"))
            p.boundary = type.Raw("boundary");
    }
    if (auto v = FieldValue(header, "content-transfer-encoding"))
        p.encoding = EncodingFromName(*v);
    ContentField disposition;
    if (auto v = FieldValue(header, "content-disposition")) {
        disposition = ParseContentField(*v);
        p.disposition = disposition.value;
    }
    p.fileName = disposition.FileNameText("filename");
    if (p.fileName.empty())
        p.fileName = type.FileNameText("name");
    return p;
}

bool IsTextCandidate(const MimePart& p) {
    if ((p.contentType != "text/plain" && p.contentType != "text/html") ||
        p.disposition == "attachment" || p.encoding == TransferEncoding::kUuencode ||
        p.encoding == TransferEncoding::kOther)
        return false;
    // A name makes a text part of a multipart a file; a message of one text
    // part is read whatever it is called.
    return p.fileName.empty() || p.container.empty();
}

bool IsAttachedMessage(const MimePart& p) {
    return p.contentType == "message/rfc822" && p.encoding == TransferEncoding::kIdentity;
}

namespace {

class Walker {
  public:
    explicit Walker(std::string_view message) : m_(message) {}

    // The part whose header starts at `begin` and whose text ends at `end`.
    void Part(size_t begin, size_t end, int depth, std::string_view container,
              std::vector<MimePart>& out) {
        std::string_view text = m_.substr(begin, end - begin);
        size_t bodyOff = BodyOffset(text);
        std::string_view header = text.substr(0, bodyOff);

        MimePart p =
            ReadPartHeader(header, container == "digest" ? "message/rfc822" : "text/plain");
        p.headerBegin = begin;
        p.bodyBegin = begin + bodyOff;
        p.bodyEnd = end;
        p.depth = depth;
        p.container.assign(container);
        p.nested = nested_;

        if (p.contentType.starts_with("multipart/") && depth < kMaxMimeDepth) {
            if (!p.boundary.empty() && Multipart(p, p.boundary, out))
                return;
            p.contentType = "text/plain";  // shown as it stands
            p.boundary.clear();
            p.fileName.clear();
            p.disposition.clear();
        }
        if (IsAttachedMessage(p) && depth < kMaxMimeDepth) {
            AttachedMessage(std::move(p), out);
            return;
        }
        p.role = IsTextCandidate(p) ? PartRole::kBody : PartRole::kAttachment;
        out.push_back(std::move(p));
    }

  private:
    // The entry of an attached message, then its parts. A part whose header
    // is the message's own (a message of one part) starts at its body, so
    // that no two entries share bytes.
    void AttachedMessage(MimePart p, std::vector<MimePart>& out) {
        const size_t inner = p.bodyBegin;
        const size_t end = p.bodyEnd;
        const size_t headerEnd = inner + BodyOffset(m_.substr(inner, end - inner));
        p.role = PartRole::kMessage;
        p.bodyEnd = headerEnd;
        const int depth = p.depth;
        out.push_back(std::move(p));
        const size_t first = out.size();
        ++nested_;
        Part(inner, end, depth + 1, "", out);
        --nested_;
        if (out.size() > first && out[first].headerBegin == inner)
            out[first].headerBegin = out[first].bodyBegin;
    }

    // The children of a multipart; false when it has none (its boundary
    // never appears, or only as the close delimiter).
    bool Multipart(const MimePart& self, std::string_view boundary, std::vector<MimePart>& out) {
        std::string subtype = self.contentType.substr(10);
        std::vector<std::vector<MimePart>> children;
        size_t partStart = std::string_view::npos;
        size_t line = self.bodyBegin;
        bool closed = false;
        while (line < self.bodyEnd && !closed) {
            size_t eol = m_.find('\n', line);
            size_t next =
                (eol == std::string_view::npos || eol >= self.bodyEnd) ? self.bodyEnd : eol + 1;
            int kind = BoundaryLine(m_.substr(line, next - line), boundary);
            if (kind != 0) {
                if (partStart != std::string_view::npos)
                    ChildPart(partStart, LineBreakBefore(partStart, line), self.depth + 1, subtype,
                              children);
                partStart = next;
                closed = kind == 2;
            }
            line = next;
        }
        if (partStart == std::string_view::npos)
            return false;
        if (!closed)
            ChildPart(partStart, self.bodyEnd, self.depth + 1, subtype, children);
        if (children.empty())
            return false;
        if (subtype == "alternative")
            ChooseAlternative(children);
        for (auto& c : children) {
            for (auto& p : c)
                out.push_back(std::move(p));
        }
        return true;
    }

    void ChildPart(size_t begin, size_t end, int depth, std::string_view container,
                   std::vector<std::vector<MimePart>>& children) {
        children.emplace_back();
        Part(begin, end, depth, container, children.back());
    }

    // The end of a part's text: before the line break that precedes the
    // boundary line at `line`.
    size_t LineBreakBefore(size_t partStart, size_t line) const {
        size_t end = line;
        if (end > partStart && m_[end - 1] == '\n')
            --end;
        if (end > partStart && m_[end - 1] == '\r')
            --end;
        return end;
    }

    // Keeps one form of an alternative as the body: the first plain text
    // form, else the first form with any text. The text of the others is
    // kAlternative; their attachments stay listed.
    static void ChooseAlternative(std::vector<std::vector<MimePart>>& forms) {
        int chosen = -1;
        for (size_t i = 0; i < forms.size() && chosen < 0; ++i) {
            if (forms[i].size() == 1 && forms[i][0].role == PartRole::kBody &&
                !forms[i][0].IsHtml())
                chosen = static_cast<int>(i);
        }
        for (size_t i = 0; i < forms.size() && chosen < 0; ++i) {
            for (const MimePart& p : forms[i]) {
                if (p.role == PartRole::kBody)
                    chosen = static_cast<int>(i);
            }
        }
        for (size_t i = 0; i < forms.size(); ++i) {
            if (static_cast<int>(i) == chosen)
                continue;
            for (MimePart& p : forms[i]) {
                if (p.role == PartRole::kBody)
                    p.role = PartRole::kAlternative;
            }
        }
    }

    std::string_view m_;
    int nested_ = 0;
};

}  // namespace

MimeLayout WalkMime(std::string_view message) {
    MimeLayout layout;
    Walker(message).Part(0, message.size(), 0, "", layout.parts);
    for (size_t i = 0; i < layout.parts.size(); ++i) {
        if (layout.parts[i].role == PartRole::kBody) {
            layout.shown = static_cast<int>(i);
            break;
        }
    }
    return layout;
}

}  // namespace mailtext
