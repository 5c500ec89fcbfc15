#include "mavo3/app/field_check.h"

#include "mavo3/app/field_length.h"
#include "mavo3/app/message_box.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo {

void RefuseField(QWidget* field, const std::string& message) {
    AppMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

bool CheckFieldLength(QLineEdit* field, size_t limit, unsigned messageId) {
    if (auto msg = FieldLengthError(FieldText(field), limit, messageId)) {
        RefuseField(field, *msg);
        return false;
    }
    return true;
}

std::string FieldText(const QLineEdit* field) {
    return qt::FromQ(field->text());
}

}  // namespace mavo
