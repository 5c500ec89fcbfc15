// Expansion of a message template: the "$" macros replaced by values of the
// source message and the user, the text framed by empty lines.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "mavo3/compose/message_templates.h"

namespace mavo::store {
class MailStore;
}

namespace mavo::compose {

// The values of a source message the macros use, every character kept
// (platform/text_form.h).
struct TemplateSource {
    std::string sender;     // $F: SenderDisplay
    std::string subject;    // $S: SubjectText
    std::string messageId;  // $M: MessageId
    std::string date;       // $D: DateValue
};
TemplateSource TemplateSourceOf(const std::vector<std::string>& headerLines);
// False when message m cannot be read.
bool ReadTemplateSource(store::MailStore& store, int32_t m, TemplateSource& out);

// The user's own values: $N the real name, $A the mail address (the login
// name when the address is empty).
struct UserIdentity {
    std::string realName;
    std::string mailAddress;
    std::string userName;
};

// "" when the kind is switched off or expands to nothing; otherwise "\n",
// the text without carriage returns and ending in "\n", then "\n\n"; in one
// form, UTF-8 when the template or a value it takes needs it.
// `source` null: no source message ($F, $S, $M, $D give nothing). `now` is
// the local time for $T.
std::string ExpandTemplate(const MessageTemplates& templates, TemplateKind kind,
                           const TemplateSource* source, const UserIdentity& user,
                           const std::tm& now);
// The same with the current local time.
std::string ExpandTemplate(const MessageTemplates& templates, TemplateKind kind,
                           const TemplateSource* source, const UserIdentity& user);

// $T: "2025/06/01  9:05:07" (year, month, day, two blanks, hour, minute,
// second).
std::string TemplateTime(const std::tm& now);

}  // namespace mavo::compose
