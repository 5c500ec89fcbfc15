// CMavoSend: sending in recipients-list mode, as one message with the
// addresses in To and Cc when they fit, else one message per person under
// the progress dialog whose stop button ends the run after the message
// under way.
#include <QTimer>
#include <memory>

#include "mailnet/mailnet.h"
#include "mavo3/compose/compose_window.h"
#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/outgoing_mail.h"
#include "mavo3/compose/recipients_dialogs.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/file.h"
#include "platform/qt/modal.h"
#include "platform/qt/off_gui_thread.h"
#include "platform/qt/text.h"
#include "platform/tempfile.h"
#include "platform/text_form.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

// One SMTP session for the length of a run, over a slot of its own; ended
// off the GUI thread.
class SmtpRun {
  public:
    SmtpRun(int16_t slot, MAVO_HWND owner) : slot_(slot), smtp_(slot, owner) {}
    ~SmtpRun() { End(); }
    SmtpRun(const SmtpRun&) = delete;
    SmtpRun& operator=(const SmtpRun&) = delete;
    int16_t Slot() const { return slot_; }
    MailnetSmtp& Smtp() { return smtp_; }
    // May run twice: slot_ is swapped for -1 first, so the explicit call after a run and the one
    // from the destructor log out and free the slot once. An early return from the sender is
    // covered by the destructor.
    void End() {
        if (slot_ < 0)
            return;
        const int16_t slot = std::exchange(slot_, -1);
        qt::RunOffGuiThread(
            [this, slot] {
                smtp_.Logout();
                ENDSOCKCTRL(slot);
            },
            qt::WhileWaiting::kHoldInput);
    }

  private:
    int16_t slot_;
    MailnetSmtp smtp_;
};

}  // namespace

// Goes from checks and the question to a body file and a prepared mail, then takes one of two
// ways: one Deliver to the whole To and Cc, or a zero timer that calls step for one list entry at
// a time inside the modal dialog. Entries leave the list only after the server has accepted their
// message, so what remains is what is still to be sent.
void CMavoSend::SendToRecipients() {
    RecipientsList* list = host_.Recipients();
    if (host_.Settings().ConnectionState() == 0) {
        Ask(res::kMsgOfflineList, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!list || list->Empty()) {
        Ask(res::kMsgNoListEntries, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (sending_)
        return;
    // Stays set until Clear goes out of scope. closeEvent ignores a close while it is set, and a
    // second call of this method returns just above.
    sending_ = true;
    struct Clear {
        bool& f;
        ~Clear() { f = false; }
    } clear{sending_};

    if (!CheckFields())
        return;
    if (Ask(res::kMsgSendAsk, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    StoreOptions();
    host_.Settings().Set(IntSetting::SendMailAll, header_->Combined()->isChecked() ? 1 : 0);

    TempFile bodyTemp("mavo");
    if (!bodyTemp.Valid()) {
        Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const RecipientsList::Combined combined = list->CombinedLists();
    // The choice of one message gives way to single ones when the addresses do not fit:
    // SendMailAll 1 with allFit false still goes through the dialog.
    const bool together = combined.allFit && host_.Settings().Get(IntSetting::SendMailAll) == 1;
    // Built before the slot is opened, so that failing here leaves no session to end.
    std::unique_ptr<SendProgressDialog> progress;
    if (!together) {
        try {
            progress = std::make_unique<SendProgressDialog>(this);
        } catch (const std::bad_alloc&) {
            Ask(res::kMsgCannotStart, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    OutgoingMail mail = MailOfWindow();
    {
        File body;
        if (!body.Open(bodyTemp.Path(), File::kWriteText) ||
            !body_->WriteBodyLines(body, mail.utf8)) {
            Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    header_->SetText(HeaderField::To, combined.first);
    header_->SetText(HeaderField::Cc, combined.second);
    // Replaces the addresses MailOfWindow read from the header; Bcc and reply-to are set empty.
    // The per-person pass hands Deliver its own address instead.
    mail.addresses = {combined.first, combined.second, "", ""};
    mail.bodyPath = FromFsName(bodyTemp.Path());
    SmtpRun run(host_.OpenSendSlot(), Handle());
    if (run.Slot() == -1) {
        Ask(res::kMsgNoSocket, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The attachments are encoded once for the whole run.
    PreparedMail prepared;
    if (!prepared.Prepare(mail, Sender(), Handle())) {
        Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const bool keepCopy = host_.Settings().Get(IntSetting::OutBoxSave) != 0;
    const std::string home = host_.Settings().HomeDir();

    setEnabled(false);
    status_->setText(qt::ToQ(SendingStatusText()));
    if (together) {
        // Starts as refused, so a login that fails counts as not accepted: the list is kept and
        // the window stays open.
        SendOutcome outcome = SendOutcome::kRefused;
        {
            WaitCursorScope wait;
            qt::RunOffGuiThread(
                [&] {
                    if (run.Smtp().Login())
                        outcome = *prepared.Deliver(run.Smtp());
                },
                qt::WhileWaiting::kHoldInput);
        }
        run.End();
        status_->setText(qt::ToQ(res::String(res::kIdlePrompt)));
        setEnabled(true);
        if (outcome == SendOutcome::kUnknown)
            AskText(UnknownDeliveryOneText(), MB_OK | MB_ICONEXCLAMATION);
        if (outcome != SendOutcome::kAccepted)
            return;
        // Filed once the server has taken the message.
        if (keepCopy)
            prepared.FileSavedCopy(home, combined.first, combined.second);
        list->Clear();
        sent_ = true;
        host_.Delivered();
        // Queued because sending_ is still set here and closeEvent would ignore a direct close; by
        // the time the event loop gets to it, Clear has reset the flag.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }

    bool loggedIn = false;
    {
        WaitCursorScope wait;
        qt::RunOffGuiThread([&] { loggedIn = run.Smtp().Login(); }, qt::WhileWaiting::kHoldInput);
    }
    // Enabled again before the dialog runs: disabling a Qt widget also disables its children, and
    // the dialog was built on this window.
    setEnabled(true);
    if (!loggedIn) {
        status_->setText(qt::ToQ(res::String(res::kIdlePrompt)));
        return;
    }

    // One delivery per pass of the dialog's event loop, so that the stop
    // button and painting are served between messages.
    SendProgressDialog* dialog = progress.get();
    std::string delivered;  // the addresses that took the message, for the copy
    bool unknown = false;
    // Holds references to locals and to itself, which last because the timers fire inside
    // ExecModal below. Each way through either ends the dialog with done() or sets the next timer.
    std::function<void()> step = [&] {
        if (dialog->StopAsked() || list->Empty()) {
            dialog->done(QDialog::Accepted);
            return;
        }
        dialog->ShowRecipient(list->Name(0));
        const MailAddresses to{list->Address(0), "", "", ""};
        SendOutcome outcome = SendOutcome::kRefused;
        qt::RunOffGuiThread([&] { outcome = *prepared.Deliver(run.Smtp(), to); },
                            qt::WhileWaiting::kHoldInput);
        // Refused and unknown both end the run with the entry still first in the list. With three
        // entries and the second refused, the first is gone, two remain and the copy names one
        // address.
        if (outcome != SendOutcome::kAccepted) {
            unknown = outcome == SendOutcome::kUnknown;
            dialog->done(QDialog::Rejected);
            return;
        }
        delivered = AppendAddress(delivered, to.to);
        list->Remove(0);
        emit dialog->delivered(static_cast<int>(list->Count()));
        if (list->Empty() || dialog->StopAsked()) {
            dialog->done(QDialog::Accepted);
            return;
        }
        QTimer::singleShot(0, dialog, step);
    };
    QTimer::singleShot(0, dialog, step);
    qt::ExecModal(*dialog);
    run.End();
    status_->setText(qt::ToQ(res::String(res::kIdlePrompt)));
    if (unknown)
        AskText(UnknownDeliveryOneText(), MB_OK | MB_ICONEXCLAMATION);
    // One copy for the run, to those who were sent the message.
    if (keepCopy && !delivered.empty())
        prepared.FileSavedCopy(home, delivered, "");
    // After a stop or failure with entries left, the window stays open and a later send goes on
    // with the rest.
    if (list->Empty()) {
        sent_ = true;
        host_.Delivered();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

}  // namespace mavo::compose
