// The dialogs' length rule on OK: a field longer than its limit is refused
// (qt::RefuseField) and the dialog stays open.
#pragma once

#include <QLineEdit>
#include <string>

namespace mavo {

// False (after refusing the field) when the field's text is longer than
// `limit` (Shift_JIS bytes, a character Shift_JIS lacks counting its UTF-8
// bytes); "%1" of message `messageId` is the limit.
bool CheckFieldLength(QLineEdit* field, size_t limit, unsigned messageId);

// The field's text as the program keeps it (Shift_JIS).
std::string FieldText(const QLineEdit* field);
// The text of a field that keeps every character typed (the real name, the
// fields of a message): Shift_JIS, else UTF-8 (platform/text_form.h).
std::string KeptFieldText(const QLineEdit* field);

}  // namespace mavo
