/*
 * Shows the login form and turns it into a ConnectValues. Run is the whole path: StartConnect
 * supplies the first contents, Start puts them into the controls, and after the modal loop
 * ConfirmConnect stores or drops the password. The rules sit in the connect form functions, while
 * the dialog moves values, focus and messages.
 */
#include "mavo3/app/connect_dialog.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "mavo3/app/field_check.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo {

ConnectDialog::ConnectDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ConnectDialog");
    setWindowTitle(QString::fromUtf8("接続"));
    userName_ = new QLineEdit(this);
    userName_->setObjectName("userName");
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    save_ = new QCheckBox(QString::fromUtf8("ﾊﾟｽﾜｰﾄﾞの保存"), this);
    save_->setObjectName("savePassword");
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("ﾛｸﾞｲﾝ名(&L)"), userName_);
    form->addRow(QString::fromUtf8("ﾊﾟｽﾜｰﾄﾞ(&P)"), password_);
    form->addRow(QString(), save_);
    const qt::DialogButtons buttons = qt::OkCancel(*this);
    ok_ = buttons.ok;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
    qt::NameControls(*this);
}

void ConnectDialog::Start(const ConnectStart& start) {
    userName_->setText(qt::ToQ(start.values.userName));
    password_->setText(qt::ToQ(start.values.password));
    save_->setChecked(start.values.savePassword);
    // The cast gives the conditional a common type, since pointers to a button and to a line edit
    // do not convert to each other.
    QWidget* focus = start.focus == ConnectField::OkButton   ? static_cast<QWidget*>(ok_)
                     : start.focus == ConnectField::Password ? password_
                                                             : userName_;
    ok_->setDefault(true);
    focus->setFocus(Qt::OtherFocusReason);
}

ConnectValues ConnectDialog::Values() const {
    return {FieldText(userName_), FieldText(password_), save_->isChecked()};
}

void ConnectDialog::accept() {
    // On a problem the base accept is not reached, so the dialog stays open and the field at fault
    // gets the message.
    if (std::optional<ConnectProblem> p = CheckConnect(Values())) {
        qt::RefuseField(p->field == ConnectField::Password ? password_ : userName_, p->message);
        return;
    }
    QDialog::accept();
}

std::optional<ConnectValues> ConnectDialog::Run(QWidget* parent, const SettingsStore& settings,
                                                SavedPassword& saved) {
    ConnectDialog dialog(parent);
    dialog.Start(StartConnect(settings, saved));
    if (qt::ExecModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Only an accepted dialog gets here, with values that passed CheckConnect. A cancel returns
    // earlier, before ConfirmConnect can change the saved password.
    ConnectValues v = dialog.Values();
    ConfirmConnect(v, saved);
    return v;
}

}  // namespace mavo
