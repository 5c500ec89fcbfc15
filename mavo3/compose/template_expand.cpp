#include "mavo3/compose/template_expand.h"

#include <cstdio>

#include "mavo3/store/header_reader.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/text_case.h"

namespace mavo::compose {

TemplateSource TemplateSourceOf(const std::vector<std::string>& headerLines) {
    TemplateSource s;
    s.sender = store::SenderDisplayOf(headerLines);
    s.subject = store::SubjectTextOf(headerLines);
    s.messageId = store::MessageIdOf(headerLines);
    s.date = store::DateValueOf(headerLines);
    return s;
}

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
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t dollar = text.find('$', i);
        if (dollar == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, dollar - i);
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
                    value = &computed;
                }
                break;
            case 'N':
                value = &user.realName;
                break;
            case 'A':
                value = user.mailAddress.empty() ? &user.userName : &user.mailAddress;
                break;
            case 'T':
                computed = TemplateTime(now);
                value = &computed;
                break;
            default:
                break;
        }
        if (value) {
            out.append(*value);
            i = dollar + 2;
        } else {
            out.push_back('$');
            i = dollar + 1;
        }
    }
    std::erase(out, '\r');
    if (out.empty())
        return out;
    if (out.back() != '\n')
        out.push_back('\n');
    return "\n" + out + "\n\n";
}

std::string ExpandTemplate(const MessageTemplates& templates, TemplateKind kind,
                           const TemplateSource* source, const UserIdentity& user) {
    std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    return ExpandTemplate(templates, kind, source, user, now);
}

}  // namespace mavo::compose
