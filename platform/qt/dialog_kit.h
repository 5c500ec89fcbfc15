// What every dialog is built from: one rule for accessible names, buttons,
// the OK/Cancel row, and the way a dialog refuses a field or asks a question
// (through the program's message-box routine).
//
// The naming rule: a control's accessible name is its visible label without
// the mnemonic ("削除(&D)" and "&Delete" read "削除" and "Delete"), the
// trailing ":" and the trailing "..."; a toolbar button's name is its tip.
// Object names say what a control holds, in lower camel case ("password",
// "folderName"); the OK and Cancel buttons are "ok" and "cancel" everywhere;
// a dialog is named after its class ("ConnectDialog"), and a window's
// actions and tool buttons after the number of their command.
#pragma once

#include <QString>
#include <Qt>
#include <functional>
#include <initializer_list>
#include <string_view>

class QBoxLayout;
class QDialog;
class QLabel;
class QPushButton;
class QToolBar;
class QWidget;

namespace mavo::qt {

// The accessible name of a control whose visible label is `label`.
QString AccessibleLabel(const QString& label);

// Names `w` after `label` by that rule.
void NameControl(QWidget* w, const QString& label);

// Names every control under `root` that has no name yet by the rule: a
// field after the label whose buddy it is, a button or box after its text, a
// group after its title. Dialogs call it once their controls exist; a control
// without a visible label (a list, a value shown) is named with NameControl.
void NameControls(QWidget& root);

// Names each button of `bar` after its action's tip.
void NameToolButtons(QToolBar& bar);

// A label showing `label` whose buddy (and name) is `field`.
QLabel* LabelFor(QWidget* field, const QString& label, QWidget* parent = nullptr);

// A push button showing `label`, with object name `name`, named by the rule;
// it is not a default button unless made one.
QPushButton* MakeButton(const QString& label, const char* name, QWidget* parent = nullptr);

// The row of "OK" and "ｷｬﾝｾﾙ" that ends a dialog: right-aligned (or, as a
// column beside the controls, at the top), OK the default button and
// connected to accept(), ｷｬﾝｾﾙ to reject(). `extra` buttons follow ｷｬﾝｾﾙ.
// OkOnly is the row of a box with OK alone.
struct DialogButtons {
    QBoxLayout* layout = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;  // none in OkOnly's row
};
DialogButtons OkCancel(QDialog& dialog, std::initializer_list<QPushButton*> extra = {},
                       Qt::Orientation orientation = Qt::Horizontal);
DialogButtons OkOnly(QDialog& dialog);
// The same row where the confirming button does more than OK says
// ("送信(&G)"): it shows `label` and has the object name `name`.
DialogButtons ActionCancel(QDialog& dialog, const QString& label, const char* name,
                           std::initializer_list<QPushButton*> extra = {},
                           Qt::Orientation orientation = Qt::Horizontal);

// The program's message-box routine as the dialogs reach it: shows `text`
// (Shift_JIS) with the MB_ type bits and returns the ID* of the button
// pressed. The program installs its routine at start-up; until then boxes go
// to the platform's message-box service without owner or caption.
using MessageRoutine = std::function<int(std::string_view text, unsigned type)>;
// Returns the routine installed before (empty: the default).
MessageRoutine SetMessageRoutine(MessageRoutine routine);

// Shows `text` through the routine.
int ShowMessage(std::string_view text, unsigned type);
// Asks `question` with Yes and No and the question icon; true for Yes.
bool Ask(std::string_view question);
// Shows `message` with the exclamation icon, then gives `field` the focus
// and selects its text (a line edit's, an editable combo box's): the dialog
// stays open on the field to correct.
void RefuseField(QWidget* field, std::string_view message);

// Program texts are Shift_JIS: a source literal (UTF-8) passed here instead
// would be shown garbled, so these refuse one at compile time.
int ShowMessage(const char*, unsigned) = delete;
bool Ask(const char*) = delete;
void RefuseField(QWidget*, const char*) = delete;

}  // namespace mavo::qt
