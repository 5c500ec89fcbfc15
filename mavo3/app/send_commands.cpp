/*
 * Sends the queued messages of the outbox, or a single file as a message, from the main window.
 * Both commands do their network work off the GUI thread inside a SendingScope, which keeps the
 * window disabled and marks the connection busy, and report results after that scope has ended.
 * The file command passes its text through the scratch file and, in the queueing state, puts the
 * message in the outbox instead of sending it.
 */
#include "mavo3/app/send_commands.h"

#include <QMetaObject>
#include <QPointer>
#include <string>

#include "mavo3/app/folder_pane.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/outbox_view_pause.h"
#include "mavo3/app/send_file_dialog.h"
#include "mavo3/compose/send_engine.h"
#include "mavo3/compose/send_file.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/settings/settings_store.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/off_gui_thread.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo {
namespace {

const std::string& OutboxName() {
    return store::SystemFolderName(store::kOutbox);
}

const std::string& OutboxWriteFailedText() {
    static const std::string t = res::Sjis("送信ﾄﾚｲへの書き込みに失敗しました。");
    return t;
}
const std::string& OutboxUpdateFailedText() {
    static const std::string t =
        res::Sjis("送信ﾄﾚｲを更新できませんでした。\n送信済みのﾒｰﾙは次回の送信時に整理されます。");
    return t;
}
const std::string& CopyFailedText() {
    static const std::string t = res::Sjis("保管ﾄﾚｲへ保存できなかったﾒｰﾙがあります。");
    return t;
}
std::string ResendHeldText(const compose::HeldMessage& m) {
    return res::Sjis("送信済みか確認できないﾒｰﾙです。再送信しますか。\n宛先: ") + m.to +
           res::Sjis("\n題名: ") + m.subject;
}

// The sender as the settings give it: the mail address, or the login name
// when that is empty.
compose::SenderInfo Sender(SettingsStore& s) {
    std::string address = s.MailAddress();
    if (address.empty())
        address = s.UserName();
    // The last field tells whether a copy is kept, which is any OutBoxSave value other than 0.
    return {s.Get(StrSetting::RealUserName), address, s.Get(IntSetting::OutBoxSave) != 0};
}

// For the length of a send: ConnectionState 2, the wait cursor, the main
// window disabled and the sending status; afterwards the status text as it
// was, the window enabled and ConnectionState 1.
class SendingScope {
  public:
    // The status text is saved in the initializer list, before the body replaces it with the
    // sending text.
    explicit SendingScope(MainFrame& frame)
        : frame_(frame), status_(qt::FromQ(frame.MessagePane()->text())) {
        frame.Settings().SetConnectionState(kBusy);
        frame.setEnabled(false);
        frame.SetStatusText(compose::SendingStatusText());
    }
    // Runs on every way out of the block, so the window cannot stay disabled after an early return
    // or an exception. The wait cursor is a member and therefore ends after this body.
    ~SendingScope() {
        frame_.SetStatusText(status_);
        frame_.setEnabled(true);
        frame_.Settings().SetConnectionState(kConnected);
    }
    SendingScope(const SendingScope&) = delete;
    SendingScope& operator=(const SendingScope&) = delete;

  private:
    MainFrame& frame_;
    std::string status_;
    WaitCursorScope wait_;
};

// "ﾒｰﾙ送信中... 3/10"
std::string ProgressText(const compose::SendProgress& p) {
    return compose::SendingStatusText() + " " + std::to_string(p.done) + "/" +
           std::to_string(p.total);
}

// The checks are independent, so several boxes can follow one another: kStoreFailed with 2 copy
// failures and 1 unknown delivery shows three. A result that matches none of them shows nothing
// here.
void ShowOutcome(const compose::SendAllResult& r) {
    using Status = compose::SendAllResult::Status;
    if (r.status == Status::kEmpty)
        AppMessageBox(compose::OutboxEmptyText(), MB_OK | MB_ICONINFORMATION);
    if (r.status == Status::kStoreFailed)
        AppMessageBox(OutboxUpdateFailedText(), MB_OK | MB_ICONEXCLAMATION);
    if (r.copyFailures > 0)
        AppMessageBox(CopyFailedText(), MB_OK | MB_ICONEXCLAMATION);
    if (r.unknown > 0)
        AppMessageBox(compose::UnknownDeliveryText(r.unknown), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void AddSendCommands(MainFrame& frame, MavoApp& owner,
                     std::map<unsigned, std::function<void()>>& handlers) {
    handlers[cmd::kSendOutbox] = [&frame, &owner] { SendOutboxCommand(frame, owner); };
    handlers[cmd::kSendFile] = [&frame, &owner] { SendFileCommand(frame, owner); };
}

void SendOutboxCommand(MainFrame& frame, MavoApp& owner) {
    SettingsStore& settings = frame.Settings();
    // The connection state is checked before the outbox is touched; a stop is silent, while a busy
    // connection is reported.
    switch (compose::CheckSendAll(settings.ConnectionState())) {
        case compose::SendGate::kStop:
            return;
        case compose::SendGate::kBusy:
            AppMessageBox(compose::BusyText(), MB_OK | MB_ICONEXCLAMATION);
            return;
        case compose::SendGate::kGo:
            break;
    }
    const std::string home = settings.HomeDir();
    // Covers the recovery, the send and the outcome messages, and ends on the early return below
    // as well.
    OutboxViewPause pause(frame);
    {
        // What an interrupted send left is settled first, so that the count
        // is what waits.
        compose::RecoverOutbox(home);
        // The store is local to this block, so it is gone before SendAll works on the outbox. Only
        // a box that opened and holds nothing ends the command; if Open fails, the send goes on
        // and its result decides the message.
        store::MailStore box(home);
        if (box.Open(OutboxName()) && box.Count() == 0) {
            AppMessageBox(compose::OutboxEmptyText(), MB_OK | MB_ICONINFORMATION);
            return;
        }
    }

    compose::SendAllResult result;
    {
        // The block ends before ShowOutcome, so the window is enabled again when the boxes appear.
        SendingScope sending(frame);
        const compose::SenderInfo sender = Sender(settings);
        compose::SendAllOptions options;
        options.home = home;
        options.fromAddress = sender.address;
        options.realName = sender.realName;
        options.owner = frame.Handle();
        const MAVO_HWND window = frame.Handle();
        // Becomes null when the frame is destroyed, which the queued progress call checks before
        // it uses the window.
        QPointer<MainFrame> target(&frame);
        compose::SendAllHooks hooks;
        // Called on the network thread: the status is set on the window's.
        hooks.progress = [target](const compose::SendProgress& p) {
            // The text is built at once and copied into the queued call, because the progress
            // object is only a reference. The send does not wait for the window to show it.
            QMetaObject::invokeMethod(
                target.data(),
                [target, text = ProgressText(p)] {
                    if (target)
                        target->SetStatusText(text);
                },
                Qt::QueuedConnection);
        };
        // No is the default button, so a hasty Enter does not send a message a second time that
        // may already have arrived.
        hooks.resendHeld = [window](const compose::HeldMessage& m) {
            return ShowMessageBox(window, ResendHeldText(m), "",
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
        };
        const int16_t slot = owner.MainSlot();
        // The lambda captures locals by reference and fills result, which is read right after this
        // block, so the work has to be finished when this call returns.
        qt::RunOffGuiThread([&]() -> int16_t {
            compose::MailnetSmtp smtp(slot, window);
            result = compose::SendAll(smtp, options, hooks);
            return 0;
        });
    }
    ShowOutcome(result);
}

void SendFileCommand(MainFrame& frame, MavoApp& owner) {
    SettingsStore& settings = frame.Settings();
    const std::string scratch = FromFsName(owner.ScratchFilePath());
    // The question appears only when the scratch file holds text, since encoding the chosen file
    // will use it. Every answer but Yes leaves that text as it is and ends the command.
    if (compose::ScratchHoldsText(scratch) &&
        AppMessageBox(compose::ClearScratchText(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    qt::CommonDialogs::FileRequest request;
    request.owner = frame.Handle();
    request.title = compose::SendFileDialogTitle();
    request.filter = compose::SendFileDialogFilter();
    request.initialDir = settings.HomeDir();
    request.mustExist = true;
    std::optional<std::string> path = qt::Dialogs().OpenFile(request);
    if (!path)
        return;
    // The encoded text goes to the scratch file, from which both QueueFile and SendFileNow take it
    // later.
    if (!compose::EncodeFileForSending(frame.Handle(), *path, scratch)) {
        AppMessageBox(compose::NothingToSendText(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    std::optional<compose::SendFileFields> fields =
        SendFileDialog::Run(&frame, settings, compose::SendFileSubject(*path));
    if (!fields) {
        // Cancelling discards the encoded text; if it stayed, the next file command would ask
        // about leftover text.
        compose::EmptyScratch(scratch);
        return;
    }
    const compose::SenderInfo sender = Sender(settings);
    // In this state the message is written to the outbox without a network connection. The inner
    // block ends the pause and the wait cursor before the state goes to kOffline.
    if (settings.ConnectionState() == kQueueing) {
        {
            OutboxViewPause pause(frame);
            WaitCursorScope wait;
            if (!compose::QueueFile(settings.HomeDir(), *fields, sender, scratch))
                AppMessageBox(OutboxWriteFailedText(), MB_OK | MB_ICONEXCLAMATION);
        }
        settings.SetConnectionState(kOffline);
        return;
    }

    // A starting value only; the lambda below replaces it with the real result.
    compose::SendFileResult sent = compose::SendFileResult::kRefused;
    {
        // Set up after the file and field dialogs, which need an enabled main window and a normal
        // cursor.
        SendingScope sending(frame);
        const MAVO_HWND window = frame.Handle();
        const int16_t slot = owner.MainSlot();
        qt::RunOffGuiThread([&]() -> int16_t {
            compose::MailnetSmtp smtp(slot, window);
            sent = compose::SendFileNow(smtp, *fields, sender, scratch);
            return 0;
        });
    }
    // Only an unconfirmed delivery is reported here; the other results end the command without a
    // message from this function.
    if (sent == compose::SendFileResult::kUnknown)
        AppMessageBox(compose::UnknownDeliveryOneText(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace mavo
