#include "mavo3/app/send_file_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "mavo3/app/field_check.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/settings_store.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo {
namespace {

// A label's text as its control's accessible name: without the "&" of its
// mnemonic and the closing colon.
QString NameOf(const QString& label) {
    QString s = label;
    s.remove(QRegularExpression("\\(&.\\)"));
    s.remove('&');
    if (s.endsWith(':'))
        s.chop(1);
    return s;
}

}  // namespace

SendFileDialog::SendFileDialog(QWidget* parent, SettingsStore& settings, const std::string& subject)
    : QDialog(parent), settings_(settings) {
    setObjectName("SendFileDialog");
    setWindowTitle(qt::ToQ(compose::SendFileCaption()));
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout->addLayout(form_);
    to_ = AddField(kToId, "宛先(&T):", "to");
    cc_ = AddField(kCcId, "写し(&C):", "cc");
    subject_ = AddField(kSubjectId, "題名(&S):", "subject");
    subject_->setReadOnly(true);
    subject_->setText(qt::ToQ(subject));
    bcc_ = AddField(kBccId, "Bcc(&B):", "bcc");
    replyTo_ = AddField(kReplyToId, "返信先(&R):", "replyTo");

    auto* buttons = new QDialogButtonBox(this);
    send_ = buttons->addButton(qt::ToQ(compose::SendFileButtonText(settings.ConnectionState())),
                               QDialogButtonBox::AcceptRole);
    send_->setObjectName("send");
    send_->setProperty("controlId", 1);
    send_->setDefault(true);
    send_->setAccessibleName(NameOf(send_->text()));
    QPushButton* cancel =
        buttons->addButton(QString::fromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    cancel->setProperty("controlId", 2);
    cancel->setAccessibleName(cancel->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    to_->setFocus();
}

QLineEdit* SendFileDialog::AddField(int id, const char* label, const char* objectName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setProperty("controlId", id);
    const QString text = QString::fromUtf8(label);
    auto* l = new QLabel(text, this);
    l->setBuddy(edit);
    edit->setAccessibleName(NameOf(text));
    form_->addRow(l, edit);
    return edit;
}

compose::SendFileFields SendFileDialog::Fields() const {
    return {FieldText(to_), FieldText(cc_), FieldText(bcc_), FieldText(replyTo_),
            FieldText(subject_)};
}

void SendFileDialog::accept() {
    // The subject is the chosen file's name and cannot be edited here, so
    // its limit is not checked: a long name must not lock the dialog.
    if (!CheckFieldLength(to_, kAddressMax, res::kMsgToLength) ||
        !CheckFieldLength(cc_, kAddressMax, res::kMsgCcLength) ||
        !CheckFieldLength(bcc_, kAddressMax, res::kMsgBccLength) ||
        !CheckFieldLength(replyTo_, kAddressMax, res::kMsgReplyToLength))
        return;
    switch (compose::SendFileButton(settings_.ConnectionState(), FieldText(to_))) {
        case compose::SendFileAction::kNoRecipient:
            RefuseField(to_, compose::NoRecipientText());
            return;
        case compose::SendFileAction::kBusy:
            AppMessageBox(compose::BusyText(), MB_OK | MB_ICONEXCLAMATION);
            return;
        case compose::SendFileAction::kQueue:
            settings_.SetConnectionState(kQueueing);
            break;
        case compose::SendFileAction::kSend:
            settings_.SetConnectionState(kBusy);
            break;
    }
    QDialog::accept();
}

std::optional<compose::SendFileFields> SendFileDialog::Run(QWidget* parent, SettingsStore& settings,
                                                           const std::string& subject) {
    SendFileDialog dialog(parent, settings, subject);
    if (qt::ExecModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Fields();
}

}  // namespace mavo
