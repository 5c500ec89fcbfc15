// CMavoSend: the field check, sending at once and the transfer to the
// outbox, and the attachments dialog.
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "mailnet/mailnet.h"
#include "mavo3/compose/compose_window.h"
#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/outgoing_mail.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/compose/signature_files.h"
#include "mavo3/compose/smtp_transport.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/off_gui_thread.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"
#include "platform/tempfile.h"
#include "platform/text_form.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

// Clears the flag on every way out of a command.
class SendingScope {
  public:
    // Holds a reference to the window's flag, so the scope must not outlive the window. It does
    // not look whether the flag was set before, and an inner scope would clear it for the outer
    // one; OnSend hands over to the other senders before opening its own.
    explicit SendingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~SendingScope() { flag_ = false; }
    SendingScope(const SendingScope&) = delete;
    SendingScope& operator=(const SendingScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace

// Stops at the first field over its limit, shows the message and selects that field's text for
// correction. A field the header does not have is passed over. In list mode a blank To is no
// error, as the recipients come from the list.
bool CMavoSend::CheckFields() {
    for (HeaderField f : CheckedFields(preset_.listMode)) {
        QLineEdit* e = header_->Field(f);
        if (!e)
            continue;
        if (auto msg = FieldOverLimit(f, header_->Text(f))) {
            AskText(*msg, MB_OK | MB_ICONEXCLAMATION);
            e->setFocus();
            e->selectAll();
            return false;
        }
    }
    if (!preset_.listMode && BlankRecipient(header_->Text(HeaderField::To))) {
        Ask(res::kMsgNoRecipient, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// Called after the user has confirmed, so a cancelled send changes none of these settings.
// Sender() and the saved copy read OutBoxSave back from the settings, which makes this call
// necessary before them.
void CMavoSend::StoreOptions() {
    host_.Settings().Set(IntSetting::AddSignature, header_->SignatureBox()->isChecked() ? 1 : 0);
    host_.Settings().Set(IntSetting::OutBoxSave, header_->SaveBox()->isChecked() ? 1 : 0);
    host_.Settings().Set(StrSetting::Signature, header_->SignatureName());
}

std::string CMavoSend::SignaturePathChosen() const {
    return SignatureFor(host_.Settings().HomeDir(), header_->SignatureName(),
                        header_->SignatureBox()->isChecked());
}

// Writes the body to a temporary file, opens it again for reading and hands it with the fields to
// WriteOutbox. No mail session is opened, so OnSend can come here when offline.
void CMavoSend::OnTransfer() {
    SendingScope scope(sending_);
    if (!CheckFields())
        return;
    if (Ask(res::kMsgTransferAsk, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    StoreOptions();
    const OutgoingMail mail = MailOfWindow();
    // Declared before both File objects, so it is destroyed after them.
    TempFile temp("mavo");
    File body;
    if (!temp.Valid() || !body.Open(temp.Path(), File::kWriteText)) {
        Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    {
        WaitCursorScope wait;
        body_->WriteBodyLines(body, mail.utf8);
    }
    // Closed before the second open, so that the reader finds the whole body.
    body.Close();
    File source;
    if (!source.Open(temp.Path(), File::kReadText)) {
        Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    OutboxFields f;
    f.utf8 = mail.utf8;
    f.subject = mail.subject;
    f.to = mail.addresses.to;
    f.cc = mail.addresses.cc;
    f.bcc = mail.addresses.bcc;
    f.replyTo = mail.addresses.replyTo;
    f.signaturePath = mail.signaturePath;
    f.attachments = mail.attachments;
    f.type = mail.type;
    f.kanjiCode = mail.kanjiCode;
    const SenderInfo sender = Sender();
    // The host is told before and after the write, and also when the write fails, so the two calls
    // stay paired.
    host_.OutboxWillChange();
    const bool ok = WriteOutbox(host_.Settings().HomeDir(), f, sender, source);
    host_.OutboxChanged();
    // On failure the window stays open with its text. On success sent_ spares the question about
    // unsent text, and the close is queued because closeEvent refuses while the scope holds
    // sending_.
    if (ok) {
        sent_ = true;
        host_.Delivered();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// Offline, an ordinary mail goes to the outbox and list mode gets a message instead. Online, list
// mode goes to SendToRecipients and the rest is sent here in one session.
void CMavoSend::OnSend() {
    if (host_.Settings().ConnectionState() == 0) {
        if (preset_.listMode)
            Ask(res::kMsgOfflineList, MB_OK | MB_ICONEXCLAMATION);
        else
            OnTransfer();
        return;
    }
    // Must stay ahead of the scope below: SendToRecipients returns at once when sending_ is
    // already set.
    if (preset_.listMode) {
        SendToRecipients();
        return;
    }
    SendingScope scope(sending_);
    if (!CheckFields())
        return;
    if (Ask(res::kMsgSendAsk, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    StoreOptions();
    TempFile bodyTemp("mavo");
    if (!bodyTemp.Valid()) {
        Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A bare number with no owner: once it is valid, each return before the transfer has to call
    // ENDSOCKCTRL, and the transfer does so itself whether or not the login worked.
    const int16_t slot = host_.OpenSendSlot();
    if (slot == -1) {
        Ask(res::kMsgNoSocket, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The body as the window shows it.
    OutgoingMail mail = MailOfWindow();
    {
        File body;
        if (!body.Open(bodyTemp.Path(), File::kWriteText) ||
            !body_->WriteBodyLines(body, mail.utf8)) {
            ENDSOCKCTRL(slot);
            Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    mail.bodyPath = FromFsName(bodyTemp.Path());
    PreparedMail prepared;
    if (!prepared.Prepare(mail, Sender(), Handle())) {
        ENDSOCKCTRL(slot);
        Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    setEnabled(false);
    status_->setText(qt::ToQ(SendingStatusText()));
    // Remains refused if the login fails, so nothing is filed and the window stays.
    SendOutcome outcome = SendOutcome::kRefused;
    {
        WaitCursorScope wait;
        MailnetSmtp smtp(slot, Handle());
        qt::RunOffGuiThread(
            [&] {
                if (smtp.Login()) {
                    outcome = *prepared.Deliver(smtp);
                    smtp.Logout();
                }
                ENDSOCKCTRL(slot);
            },
            qt::WhileWaiting::kHoldInput);
    }
    status_->setText(qt::ToQ(res::String(res::kIdlePrompt)));
    setEnabled(true);
    const bool accepted = outcome == SendOutcome::kAccepted;
    // The window stays with the text; the user decides whether to send again.
    if (outcome == SendOutcome::kUnknown)
        AskText(UnknownDeliveryOneText(), MB_OK | MB_ICONEXCLAMATION);

    if (accepted && host_.Settings().Get(IntSetting::OutBoxSave) != 0)
        prepared.FileSavedCopy(host_.Settings().HomeDir(), mail.addresses.to, mail.addresses.cc);
    if (accepted) {
        sent_ = true;
        host_.Delivered();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

SenderInfo CMavoSend::Sender() const {
    return {host_.Settings().Get(StrSetting::RealUserName), host_.Settings().MailAddress(),
            host_.Settings().Get(IntSetting::OutBoxSave) != 0};
}

// Takes a snapshot of the header in one text form. bodyPath is left for the caller, who writes the
// body file with mail.utf8 so that body and header agree.
OutgoingMail CMavoSend::MailOfWindow() const {
    OutgoingMail mail;
    mail.addresses = {header_->Text(HeaderField::To), header_->Text(HeaderField::Cc),
                      header_->Text(HeaderField::Bcc), header_->Text(HeaderField::ReplyTo)};
    mail.subject = header_->Text(HeaderField::Subject);
    mail.signaturePath = SignaturePathChosen();
    mail.attachments = qt::PathFromQ(header_->Attachments()->text());
    mail.type = mail.attachments.empty() ? kTypeText : kTypeMulti;
    mail.kanjiCode = static_cast<int16_t>(header_->KanjiCode()->currentIndex());
    // One form for the whole message: UTF-8 as soon as one of its texts,
    // the sender's name or the signature needs it.
    std::string signature;
    // Read only to help decide the form; the mail itself carries the path, not this text.
    if (!mail.signaturePath.empty())
        ReadFile(mail.signaturePath, signature);
    MailAddresses& a = mail.addresses;
    // One text is enough: with plain To, Cc and subject but a signature that IsUtf8Text accepts,
    // all five header texts and the body are put in UTF-8.
    mail.utf8 = body_->BodyIsUtf8() || IsUtf8Text(mail.subject) || IsUtf8Text(a.to) ||
                IsUtf8Text(a.cc) || IsUtf8Text(a.bcc) || IsUtf8Text(a.replyTo) ||
                IsUtf8Text(host_.Settings().Get(StrSetting::RealUserName)) || IsUtf8Text(signature);
    for (std::string* text : {&mail.subject, &a.to, &a.cc, &a.bcc, &a.replyTo})
        *text = TextInForm(*text, mail.utf8);
    return mail;
}

// Works on entries, a local copy of the header's attachment line; the list widget is rebuilt from
// it after each change, so a row number is also an index into entries. The buttons' lambdas refer
// to locals, which last as long as ExecModal runs.
void CMavoSend::OnAttach() {
    QDialog dialog(this);
    dialog.setObjectName("AttachmentsDialog");
    dialog.setWindowTitle(QStringLiteral("添付ﾌｧｲﾙ"));
    auto* list = new QListWidget;
    list->setObjectName("attachments");
    qt::NameControl(list, QStringLiteral("添付ﾌｧｲﾙ"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    std::vector<std::string> entries =
        SplitAttachments(qt::PathFromQ(header_->Attachments()->text()));
    auto refresh = [&] {
        list->clear();
        int widest = 0;
        const QFontMetrics fm(list->font());
        for (const std::string& e : entries) {
            list->addItem(qt::PathToQ(e));
            widest = std::max(widest, fm.horizontalAdvance(qt::PathToQ(e)));
        }
        // Wide enough for the longest path, up to 600 pixels: 300 wide with an average character
        // of 7 gives 315, while 900 gives 600 and the scroll bar serves the rest.
        list->setMinimumWidth(std::min(600, widest + fm.averageCharWidth() + 8));
    };
    refresh();
    QPushButton* browse = qt::MakeButton(QStringLiteral("参照(&B)..."), "browse");
    QPushButton* remove = qt::MakeButton(QStringLiteral("削除(&D)"), "delete");
    QPushButton* close = qt::MakeButton(QStringLiteral("閉じる"), "close");
    connect(browse, &QPushButton::clicked, &dialog, [&] {
        qt::CommonDialogs::FileRequest r;
        r.owner = qt::HandleOf(&dialog);
        r.title = res::String(res::kStrAttachTitle);
        r.filter = res::String(res::kStrAllFilesFilter);
        r.initialDir = host_.Settings().HomeDir();
        r.mustExist = true;
        // A cancelled dialog gives no path, and a file already listed is not added twice.
        if (auto path = qt::Dialogs().OpenFile(r); path && !AttachmentListed(entries, *path)) {
            entries.push_back(*path);
            refresh();
        }
    });
    connect(remove, &QPushButton::clicked, &dialog, [&] {
        const int row = list->currentRow();
        if (row < 0 || row >= static_cast<int>(entries.size()))
            return;
        entries.erase(entries.begin() + row);
        refresh();
    });
    connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(browse);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* row = new QHBoxLayout(&dialog);
    row->addWidget(list, 1);
    row->addLayout(buttons);
    qt::ExecModal(dialog);
    // Runs however the dialog was closed; there is no way to discard the changes.
    header_->Attachments()->setText(qt::PathToQ(JoinAttachments(entries)));
}

}  // namespace mavo::compose
