// The dialogs' shared field rule on OK: a field that breaks its rule shows its
// message through the program's message-box routine, takes the focus, and the
// dialog stays open.
#pragma once

#include <QLineEdit>
#include <QString>
#include <string>

namespace mavo {

// Shows `message` (Shift_JIS) with the exclamation icon and puts the focus
// (and a selection of its text) on `field`.
void RefuseField(QWidget* field, const std::string& message);

// The length rule: false (after RefuseField) when the field's text is longer
// than `limit` Shift_JIS bytes; "%1" of message `messageId` is the limit.
bool CheckFieldLength(QLineEdit* field, size_t limit, unsigned messageId);

// The field's text as the program keeps it (Shift_JIS).
std::string FieldText(const QLineEdit* field);

}  // namespace mavo
