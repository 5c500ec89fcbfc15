// CMavoSend: sending in recipients-list mode, as one message with the
// addresses in To and Cc when they fit, else one message per person under
// the progress dialog whose stop button ends the run after the message
// under way.
#include <QTimer>
#include <memory>

#include "jcodec/jcodec.h"
#include "mailnet/mailnet.h"
#include "mavo3/compose/cmavo_send.h"
#include "mavo3/compose/off_gui_thread.h"
#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/recipients_dialogs.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/compose/saved_copy.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/file.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/tempfile.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

constexpr unsigned kMsgNoListEntries = 8;
constexpr unsigned kMsgCannotStart = 198;

// One SMTP session for the length of a run; closed off the GUI thread.
class SmtpRun {
  public:
    explicit SmtpRun(int16_t slot) : slot_(slot) {}
    ~SmtpRun() { End(); }
    SmtpRun(const SmtpRun&) = delete;
    SmtpRun& operator=(const SmtpRun&) = delete;
    int16_t Slot() const { return slot_; }
    void LoggedIn() { loggedIn_ = true; }
    void End() {
        if (slot_ < 0)
            return;
        const int16_t slot = slot_;
        const bool logout = loggedIn_;
        slot_ = -1;
        RunOffGuiThread([slot, logout] {
            if (logout)
                SMTPLOGOUT(slot);
            ENDSOCKCTRL(slot);
        });
    }

  private:
    int16_t slot_;
    bool loggedIn_ = false;
};

// The parts of a MailRecord that stay the same for every recipient.
struct RunTexts {
    std::string from, realName, subject, body, signature, attach, mailer;
    int16_t kanjiCode = 1;
    int16_t type = kTypeText;
    // The record points into `to` and `cc`: they outlive it.
    MailRecord Record(const std::string& to, const std::string& cc) const {
        MailRecord r{};
        r.from = from.c_str();
        r.to = to.c_str();
        r.cc = cc.c_str();
        r.bcc = "";
        r.replyTo = "";
        r.realName = realName.c_str();
        r.subject = subject.c_str();
        r.bodyPath = body.c_str();
        r.signaturePath = signature.empty() ? nullptr : signature.c_str();
        r.attachPath = attach.empty() ? nullptr : attach.c_str();
        r.kanjiCode = kanjiCode;
        r.type = type;
        return r;
    }
};

}  // namespace

void CMavoSend::SendToRecipients() {
    RecipientsList* list = host_.Recipients();
    if (host_.ConnectionState() == 0) {
        Ask(kMsgOfflineList, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!list || list->Empty()) {
        Ask(kMsgNoListEntries, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (sending_)
        return;
    sending_ = true;
    struct Clear {
        bool& f;
        ~Clear() { f = false; }
    } clear{sending_};

    if (!CheckFields())
        return;
    if (Ask(kMsgSendAsk, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    StoreOptions();
    host_.Set(ComposeInt::SendMailAll, header_->Combined()->isChecked() ? 1 : 0);

    TempFile bodyTemp("mavo");
    if (!bodyTemp.Valid()) {
        Ask(kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const RecipientsList::Combined combined = list->CombinedLists();
    const bool together = combined.allFit && host_.Get(ComposeInt::SendMailAll) == 1;
    std::unique_ptr<SendProgressDialog> progress;
    if (!together) {
        try {
            progress = std::make_unique<SendProgressDialog>(this);
        } catch (const std::bad_alloc&) {
            Ask(kMsgCannotStart, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    {
        File body;
        if (!body.Open(bodyTemp.Path(), File::kWriteText) || !body_->WriteBodyLines(body)) {
            Ask(kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    header_->SetText(HeaderField::To, combined.first);
    header_->SetText(HeaderField::Cc, combined.second);

    RunTexts t;
    t.from = host_.Get(ComposeStr::MailAddress);
    t.realName = host_.Get(ComposeStr::RealUserName);
    t.subject = header_->Text(HeaderField::Subject);
    t.body = bodyTemp.Path();
    t.signature = SignaturePathChosen();
    t.kanjiCode = static_cast<int16_t>(header_->KanjiCode()->currentIndex());
    t.mailer = MailerText();
    if (host_.Get(ComposeInt::OutBoxSave) != 0) {
        File body;
        if (body.Open(bodyTemp.Path(), File::kReadText)) {
            SenderInfo sender{t.realName, t.from, true};
            WriteSavedCopy(host_.Get(ComposeStr::HomeDir),
                           {t.subject, combined.first, combined.second, t.signature}, sender, body);
        }
    }

    const std::string user = host_.Get(ComposeStr::UserName);
    const std::string server = host_.Get(ComposeStr::Server);
    SmtpRun run(INITSOCKCTRL(user.c_str(), "", server.c_str()));
    if (run.Slot() == -1) {
        Ask(kMsgNoSocket, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    TempFile attachTemp;
    const std::string attachments = qt::FromQ(header_->Attachments()->text());
    if (!attachments.empty()) {
        if (!attachTemp.Create("mavo")) {
            Ask(kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        WaitCursorScope wait;
        MIME_FILEENCODE(Handle(), attachments.c_str(), attachTemp.Path().c_str());
        t.attach = attachTemp.Path();
        t.type = kTypeMulti;
    }
    const MAVO_HWND owner = Handle();
    const int16_t slot = run.Slot();

    setEnabled(false);
    status_->setText(qt::ToQ(SendingStatusText()));
    if (together) {
        int16_t result = -1;
        {
            WaitCursorScope wait;
            const MailRecord rec = t.Record(combined.first, combined.second);
            RunOffGuiThread([&] {
                if (SMTPLOGIN(slot, owner) == 0) {
                    result = SMTPMAIL(slot, owner, &rec, t.mailer.c_str());
                    SMTPLOGOUT(slot);
                }
            });
        }
        run.End();
        status_->setText(qt::ToQ(res::String(kStrReady)));
        setEnabled(true);
        if (result == 0) {
            list->Clear();
            sent_ = true;
            host_.Delivered();
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
        return;
    }

    int16_t login = -1;
    {
        WaitCursorScope wait;
        RunOffGuiThread([&] { login = SMTPLOGIN(slot, owner); });
    }
    setEnabled(true);
    if (login != 0) {
        status_->setText(qt::ToQ(res::String(kStrReady)));
        return;
    }
    run.LoggedIn();

    // One delivery per pass of the dialog's event loop, so that the stop
    // button and painting are served between messages.
    SendProgressDialog* dialog = progress.get();
    std::function<void()> step = [&] {
        if (dialog->StopAsked() || list->Empty()) {
            dialog->done(QDialog::Accepted);
            return;
        }
        dialog->ShowRecipient(list->Name(0));
        const std::string to = list->Address(0);
        static const std::string none;
        const MailRecord rec = t.Record(to, none);
        int16_t result = -1;
        RunOffGuiThread([&] { result = SMTPMAIL(slot, owner, &rec, t.mailer.c_str()); });
        if (result != 0) {
            dialog->done(QDialog::Rejected);
            return;
        }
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
    status_->setText(qt::ToQ(res::String(kStrReady)));
    if (list->Empty()) {
        sent_ = true;
        host_.Delivered();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

}  // namespace mavo::compose
