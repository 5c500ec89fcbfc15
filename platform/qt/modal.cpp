/*
 * Runs modal dialogs, nested ones included, and keeps them on a stack from outermost to innermost.
 */
#include "platform/qt/modal.h"

#include <QPointer>
#include <vector>

namespace mavo::qt {
namespace {

ModalDriver& Driver() {
    static ModalDriver d;
    return d;
}
std::vector<QPointer<QDialog>>& Stack() {
    static std::vector<QPointer<QDialog>> s;
    return s;
}

}  // namespace

int ExecModal(QDialog& dialog) {
    Stack().push_back(&dialog);
    int result;
    if (Driver()) {
        // show() alone does not make a dialog modal as exec() does, so it is set beforehand.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        // The driver may run further modal dialogs itself; keep our own copy.
        ModalDriver driver = Driver();
        // The driver's return value is the result; the dialog's own result code is not consulted.
        result = driver(dialog);
        dialog.hide();
    } else {
        result = dialog.exec();
    }
    Stack().pop_back();
    return result;
}

ModalDriver SetModalDriver(ModalDriver driver) {
    ModalDriver prev = std::move(Driver());
    Driver() = std::move(driver);
    return prev;
}

bool HasModalDriver() {
    return static_cast<bool>(Driver());
}

QDialog* CurrentModal() {
    auto& s = Stack();
    // A QPointer turns null when its dialog is destroyed, so such entries are skipped for the next
    // one outward.
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
}

}  // namespace mavo::qt
