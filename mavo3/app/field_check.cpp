/*
 * Converts field text and applies the length rule to it. CheckFieldLength measures the
 * KeptFieldText form, which can differ from what FieldText returns for the same field.
 */
#include "mavo3/app/field_check.h"

#include "mavo3/app/field_length.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo {

bool CheckFieldLength(QLineEdit* field, size_t limit, unsigned messageId) {
    if (auto msg = FieldLengthError(KeptFieldText(field), limit, messageId)) {
        qt::RefuseField(field, *msg);
        return false;
    }
    return true;
}

std::string FieldText(const QLineEdit* field) {
    return qt::FromQ(field->text());
}

std::string KeptFieldText(const QLineEdit* field) {
    return qt::TextFromQ(field->text());
}

}  // namespace mavo
