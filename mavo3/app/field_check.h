// The dialogs' length rule on OK: a field longer than its limit is refused
// (qt::RefuseField) and the dialog stays open.
#pragma once

#include <QLineEdit>
#include <string>

namespace mavo {

// False (after refusing the field) when the field's text is longer than
// `limit` Shift_JIS bytes; "%1" of message `messageId` is the limit.
bool CheckFieldLength(QLineEdit* field, size_t limit, unsigned messageId);

// The field's text as the program keeps it (Shift_JIS).
std::string FieldText(const QLineEdit* field);

}  // namespace mavo
