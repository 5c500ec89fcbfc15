// The one routine through which every modal dialog runs, so that a test can
// drive dialogs: with a driver installed, the dialog is shown and handed to
// the driver, which fills it in, presses its buttons and returns when done.
#pragma once

#include <QDialog>
#include <functional>

namespace mavo::qt {

// Returns the dialog's result code (QDialog::Accepted, Rejected or done(n)).
int ExecModal(QDialog& dialog);

// A driver gets each dialog in turn; it returns the dialog's result. The
// previous driver is returned; an empty driver restores the real event loop.
using ModalDriver = std::function<int(QDialog&)>;
ModalDriver SetModalDriver(ModalDriver driver);
bool HasModalDriver();

// The dialog running modally at the moment (innermost), nullptr when none.
QDialog* CurrentModal();

}  // namespace mavo::qt
