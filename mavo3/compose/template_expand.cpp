/*
 * Fills a message template with values from a source mail, the user's identity and the clock. The
 * source values are gathered from header lines first; ExpandTemplate then splits the template at
 * each '$' into literal runs and macro values, and joins them in one encoding. The split comes
 * before the joining because the encoding depends on all the values together. The result has "\n"
 * line ends and blank lines around it, or is empty when the template is off or expands to nothing.
 */
#include "mavo3/compose/template_expand.h"

#include <cstdio>
#include <vector>

#include "mavo3/store/header_reader.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/text_case.h"
#include "platform/encoding.h"
#include "platform/text_form.h"

namespace mavo::compose {

TemplateSource TemplateSourceOf(const std::vector<std::string>& headerLines) {
    TemplateSource s;
    s.sender = store::SenderDisplayKeptOf(headerLines);
    s.subject = store::SubjectKeptOf(headerLines);
    s.messageId = store::MessageIdOf(headerLines);
    s.date = store::DateValueOf(headerLines);
    return s;
}

// When the header lines cannot be read, out keeps what it held before.
bool ReadTemplateSource(store::MailStore& store, int32_t m, TemplateSource& out) {
    std::vector<std::string> lines;
    if (!store.HeaderLines(m, lines))
        return false;
    out = TemplateSourceOf(lines);
    return true;
}

std::string TemplateTime(const std::tm& now) {
    // The full year: a count of years since 1900 reads as "125" today.
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 125, 0 and 5 at 9:03:07 give "2025/01/05
    // 9:03:07". The hour is not padded.
    std::snprintf(buf, sizeof buf, "%d/%02d/%02d  %d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return buf;
}

std::string ExpandTemplate(const MessageTemplates& templates, TemplateKind kind,
                           const TemplateSource* source, const UserIdentity& user,
                           const std::tm& now) {
    if (templates.Off(kind))
        return {};
    const std::string& text = templates.Text(kind);
    // The pieces of the result: runs of the template and macro values.
    struct Piece {
        // Literal runs and values are kept apart because their encoding is judged differently when
        // they are joined.
        std::string text;
        bool value;
    };
    std::vector<Piece> pieces;
    size_t i = 0;
    while (i < text.size()) {
        size_t dollar = text.find('$', i);
        if (dollar == std::string::npos) {
            pieces.push_back({text.substr(i), false});
            break;
        }
        pieces.push_back({text.substr(i, dollar - i), false});
        // Lower-case letters work like capitals, so "$f" is "$F". A '$' at the very end yields
        // '\0', which matches no macro and leaves the '$' as text.
        char letter = dollar + 1 < text.size() ? store::UpperAscii(text[dollar + 1]) : '\0';
        const std::string* value = nullptr;
        std::string computed;
        switch (letter) {
            case 'F':
            case 'S':
            case 'M':
            case 'D':
                if (source) {
                    value = letter == 'F'   ? &source->sender
                            : letter == 'S' ? &source->subject
                            : letter == 'M' ? &source->messageId
                                            : &source->date;
                } else {
                    // Without a source mail, computed is still empty, so these four macros vanish
                    // from the text instead of staying as typed.
                    value = &computed;
                }
                break;
            case 'N':
                value = &user.realName;
                break;
            case 'A':
                // The user name stands in when no mail address is set.
                value = user.mailAddress.empty() ? &user.userName : &user.mailAddress;
                break;
            case 'T':
                computed = TemplateTime(now);
                value = &computed;
                break;
            default:
                break;
        }
        // A known macro uses up two characters. Otherwise only the '$' is taken and the next
        // character is looked at again, so "$$N" gives a '$' followed by the real name. Inserted
        // values are not searched, so a "$T" inside a subject stays as it is.
        if (value) {
            pieces.push_back({*value, true});
            i = dollar + 2;
        } else {
            pieces.push_back({"$", false});
            i = dollar + 1;
        }
    }
    // One form for the whole text: UTF-8 as soon as the template or a value
    // holds what Shift_JIS cannot (the template's runs are pieces of one
    // text, converted as that text's form says).
    const bool templateUtf8 = IsUtf8Text(text);
    bool utf8 = templateUtf8;
    // Only values are tested one by one; a literal run may look different from the whole template
    // it was cut from, which has been judged above.
    for (const Piece& p : pieces)
        utf8 = utf8 || (p.value && IsUtf8Text(p.text));
    std::string out;
    for (const Piece& p : pieces) {
        if (!utf8)
            out.append(p.text);
        else if (p.value)
            out.append(TextToUtf8(p.text));
        else
            out.append(templateUtf8 ? p.text : SjisToUtf8(p.text));
    }
    // Pieces that each count as Shift_JIS can form bytes that pass for UTF-8 once joined.
    // Converting them makes the text really UTF-8, so a later test of its form reads it correctly.
    if (!utf8 && IsUtf8Text(out))
        out = SjisToUtf8(out);
    std::erase(out, '\r');
    // Tested after the '\r' are gone and before the padding, so a template whose macros are all
    // empty adds no blank lines.
    if (out.empty())
        return out;
    // Adds a line end only where one is missing: "Hi" and "Hi\n" both come out as "\nHi\n\n\n",
    // one blank line before and two after.
    if (out.back() != '\n')
        out.push_back('\n');
    return "\n" + out + "\n\n";
}

// Takes the current local time for "$T"; the overload above accepts a given time instead.
std::string ExpandTemplate(const MessageTemplates& templates, TemplateKind kind,
                           const TemplateSource* source, const UserIdentity& user) {
    std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    return ExpandTemplate(templates, kind, source, user, now);
}

}  // namespace mavo::compose
