/*
 * Collects the addresses for sending one chosen file and turns a press of the send button into the
 * connection state the send then runs under. Run() shows the dialog modally; accept() checks the
 * fields, sets the state in the shared settings store and closes; Run() then reads the fields from
 * the closed dialog. A refusal leaves the dialog open and the state as it was.
 */
#include "mavo3/app/send_file_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "mavo3/app/field_check.h"
#include "mavo3/app/message_box.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/settings/settings_store.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo {

SendFileDialog::SendFileDialog(QWidget* parent, SettingsStore& settings, const std::string& subject)
    : QDialog(parent), settings_(settings) {
    setObjectName("SendFileDialog");
    setWindowTitle(qt::ToQ(compose::SendFileCaption()));
    auto* layout = new QVBoxLayout(this);
    // AddField() adds its row to form_, so the form must exist before the first call. The order of
    // the calls is the order of the rows on screen.
    form_ = new QFormLayout;
    layout->addLayout(form_);
    to_ = AddField("宛先(&T):", "to");
    cc_ = AddField("写し(&C):", "cc");
    subject_ = AddField("題名(&S):", "subject");
    subject_->setReadOnly(true);
    subject_->setText(qt::TextToQ(subject));
    bcc_ = AddField("Bcc(&B):", "bcc");
    replyTo_ = AddField("返信先(&R):", "replyTo");

    // The caption follows the connection state at opening; accept() reads the state again, so a
    // change while the dialog is open still counts.
    const qt::DialogButtons buttons = qt::ActionCancel(
        *this, qt::ToQ(compose::SendFileButtonText(settings.ConnectionState())), "send");
    send_ = buttons.ok;
    layout->addLayout(buttons.layout);
    to_->setFocus();
}

QLineEdit* SendFileDialog::AddField(const char* label, const char* objectName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    form_->addRow(qt::LabelFor(edit, QString::fromUtf8(label), this), edit);
    return edit;
}

// The values go by position: Bcc and reply address come before the subject here, unlike the order
// of the rows on screen.
compose::SendFileFields SendFileDialog::Fields() const {
    return {KeptFieldText(to_), KeptFieldText(cc_), KeptFieldText(bcc_), KeptFieldText(replyTo_),
            KeptFieldText(subject_)};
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
            qt::RefuseField(to_, compose::NoRecipientText());
            return;
        case compose::SendFileAction::kBusy:
            AppMessageBox(compose::BusyText(), MB_OK | MB_ICONEXCLAMATION);
            return;
        // The state is set before the dialog closes, so the caller can tell from it whether to
        // queue or to send.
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
