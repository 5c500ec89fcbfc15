/*
 * Holds the rules for header texts as free functions on strings, with no state beyond two constant
 * texts built on first use. A length check goes from CheckedFields, which gives the fields and
 * their order, to FieldOverLimit, which takes limit and message from RuleOf. The attachment field
 * is a single comma-separated string that SplitAttachments and JoinAttachments convert to and from
 * a list.
 */
#include "mavo3/compose/compose_fields.h"

#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/text_form.h"

namespace mavo::compose {

FieldRule RuleOf(HeaderField f) {
    switch (f) {
        case HeaderField::To:
            return {512, res::kMsgToLength};
        case HeaderField::Cc:
            return {512, res::kMsgCcLength};
        case HeaderField::Subject:
            return {128, res::kMsgSubjectLength};
        case HeaderField::Bcc:
            return {512, res::kMsgBccLength};
        case HeaderField::ReplyTo:
            return {512, res::kMsgReplyToLength};
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new field lacks a case.
    return {512, res::kMsgToLength};
}

std::optional<std::string> FieldOverLimit(HeaderField f, std::string_view text) {
    const FieldRule r = RuleOf(f);
    // For the subject a count of 128 passes, while 129 returns the message with "128" filled in.
    if (LimitLength(text) <= r.limit)
        return std::nullopt;
    return res::Message(r.message, std::to_string(r.limit));
}

std::vector<HeaderField> CheckedFields(bool listMode) {
    if (listMode)
        return {HeaderField::Subject};
    return {HeaderField::To, HeaderField::Cc, HeaderField::Subject, HeaderField::Bcc,
            HeaderField::ReplyTo};
}

std::string AppendAddress(std::string_view current, std::string_view added) {
    if (current.empty())
        return std::string(added);
    // The two texts may be held in different encodings, so JoinTexts puts them together instead of
    // a plain +.
    return JoinTexts(JoinTexts(current, ","), added);
}

bool BlankRecipient(std::string_view to) {
    // Only the ASCII blank counts as blank; a tab or a full-width space makes the field non-blank.
    return to.find_first_not_of(' ') == std::string_view::npos;
}

const std::string& ComposeCaption() {
    static const std::string caption = res::Sjis("Mavo3ｴﾃﾞｨﾀ");
    return caption;
}

std::string ComposeTitle(std::string_view subject) {
    static const std::string fresh = res::Sjis("新規ﾒｯｾｰｼﾞ");
    return JoinTexts(ComposeCaption() + " - ", subject.empty() ? std::string_view(fresh) : subject);
}

std::vector<std::string> SplitAttachments(std::string_view field) {
    std::vector<std::string> out;
    if (field.empty())
        return out;
    size_t start = 0;
    while (true) {
        const size_t comma = field.find(',', start);
        // For the last item comma is npos and substr clamps the length to the rest. Empty items
        // are dropped: "a,,b," gives "a" and "b".
        std::string_view item = field.substr(start, comma - start);
        if (!item.empty())
            out.emplace_back(item);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out;
}

std::string JoinAttachments(const std::vector<std::string>& paths) {
    std::string out;
    for (const std::string& p : paths) {
        if (!out.empty())
            out += ',';
        out += p;
    }
    return out;
}

bool AttachmentListed(const std::vector<std::string>& listed, std::string_view path) {
    for (const std::string& e : listed) {
        // Only the first path.size() bytes of an entry are compared, so a listed "a.txt.bak"
        // counts as a match for "a.txt", but not the reverse.
        if (e.size() >= path.size() &&
            SjisEqualNoCase(std::string_view(e).substr(0, path.size()), path))
            return true;
    }
    return false;
}

}  // namespace mavo::compose
