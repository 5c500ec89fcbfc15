// The connection commands for an IMAP account: the login test at Connect
// (103), the synchronisation of the account's folders at Receive (120), and
// the watch on the server's INBOX (IDLE) that has the notification window
// check at once when mail arrives. The network work runs off the GUI thread
// while the main window is disabled, as for POP3.
#include <QCoreApplication>
#include <QPointer>
#include <optional>

#include "mailnet/imap.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/imap_account_use.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/server_folders_dialog.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/imap_sync.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/qt/off_gui_thread.h"

namespace mavo {
namespace {

std::string Text(const char* utf8) {
    return res::Sjis(utf8);
}

}  // namespace

bool MavoApp::ConnectImap(int16_t slot) {
    const mailnet::imap::Options options = ImapOptionsOf(*settings_);
    const MAVO_HWND owner = frame_->Handle();
    return qt::RunOffGuiThread([slot, options, owner] {
        mailnet::imap::Session session;
        mailnet::Failure f = session.Open(slot, options, owner);
        if (f.cause != mailnet::Cause::kNone) {
            session.Report(f);
            return false;
        }
        session.Logout();
        return true;
    });
}

void MavoApp::ReceiveImap() {
    std::string home = settings_->HomeDir();
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (home.empty() || !IsDirectory(home)) {
        AppMessageBox(Text("ﾎｰﾑﾃﾞｨﾚｸﾄﾘが存在しないため実行できません。"), MB_OK);
        return;
    }
    settings_->SetConnectionState(kBusy);
    store::ImapSync sync = ImapSyncOf(*settings_);
    const std::vector<store::ImapFolderPair> folders = ImapFoldersOf(*settings_);
    // The synchronisation changes its folders through stores of its own:
    // the one on display is closed first and opened again afterwards.
    const std::string& inboxName = store::SystemFolderName(store::kInbox);
    const bool inboxShown = folder_->IsOpen() && folder_->FolderName() == inboxName;
    const int caret = frame_->Panes().Caret();
    bool shownSynced = false;
    for (const store::ImapFolderPair& p : folders)
        shownSynced |= folder_->IsOpen() && SjisEqualNoCase(folder_->FolderName(), p.local);
    if (shownSynced)
        frame_->CloseCurrentFolder();

    const std::string status = Text("ﾒｰﾙ読込中...");
    SetNetworkBusy(true, status);
    const int16_t slot = connection_;
    const MAVO_HWND owner = frame_->Handle();
    const mailnet::imap::Options options = ImapOptionsOf(*settings_);
    QPointer<MainFrame> frame = frame_.get();
    store::ImapSyncOutcome outcome;
    qt::RunOffGuiThread([&](qt::WorkContext& context) {
        mailnet::imap::Session session;
        mailnet::Failure f = session.Open(slot, options, owner);
        if (f.cause != mailnet::Cause::kNone) {
            session.Report(f);
            outcome.failure = f;
            return;
        }
        outcome = sync.Run(session, [&](int done, int total) {
            const std::string text =
                status + " " + std::to_string(done) + "/" + std::to_string(total);
            context.Post([frame, text] {
                if (frame)
                    frame->SetStatusText(text);
            });
        });
        if (outcome.failure.cause != mailnet::Cause::kNone)
            session.Report(outcome.failure, outcome.failedFolder);
        session.Logout();
    });
    // The progress texts still queued land before this one.
    QCoreApplication::sendPostedEvents(frame_.get());
    SetNetworkBusy(false, res::String(res::kIdlePrompt));
    if (settings_->ConnectionState() == kBusy)
        settings_->SetConnectionState(kConnected);
    if (!outcome.localError.empty())
        AppMessageBox(Text("ｻｰﾊﾞｰのﾒｰﾙを同期できませんでした。\n") + outcome.localError, MB_OK);
    if (outcome.tooLarge > 0)
        AppMessageBox(Text("大きすぎるため受信できないﾒｰﾙがｻｰﾊﾞｰに ") +
                          std::to_string(outcome.tooLarge) + Text(" 通あります。"),
                      MB_OK);

    // The inbox opens with its first new message selected; without new mail
    // the caret line stays; a sorted list goes to its last line.
    int inboxArrived = 0;
    for (const auto& [name, n] : outcome.arrivedIn)
        if (name == inboxName)
            inboxArrived += n;
    int sel = -1;
    if (inboxShown && settings_->Get(IntSetting::MailSortType) == 0) {
        store::MailStore inbox(settings_->HomeDir());
        const int count =
            inbox.Open(inboxName, store::MailStore::Access::ReadOnly) ? inbox.Count() : 0;
        sel = inboxArrived > 0 ? count - inboxArrived : std::max(std::min(caret, count - 1), 0);
    }
    // The folders of the server's other folders may be new.
    if (folders.size() > 1)
        PostToWindow(frame_->Handle(), MSG_RELOAD_FOLDERS, 0, 0);
    frame_->FolderPane()->Select(0);
    PostToWindow(frame_->Handle(), MSG_OPEN_FOLDER, 0, sel);
    if (MAVO_HWND w = NoticeWindow())
        PostToWindow(w, MSG_MAIL_COUNT, 0, 0);
    AfterNetworkCall();
}

void MavoApp::ServerFolders() {
    const int16_t state = settings_->ConnectionState();
    if (state == kOffline || !settings_->IsImap())
        return;
    if (state == kBusy) {
        AppMessageBoxId(res::kMsgBusy, MB_OK);
        return;
    }
    settings_->SetConnectionState(kBusy);
    SetNetworkBusy(true, Text("ﾎｽﾄに接続中..."));
    const int16_t slot = connection_;
    const MAVO_HWND owner = frame_->Handle();
    const mailnet::imap::Options options = ImapOptionsOf(*settings_);
    std::vector<mailnet::imap::Folder> folders;
    const bool listed = qt::RunOffGuiThread([&] {
        mailnet::imap::Session session;
        mailnet::Failure f = session.Open(slot, options, owner);
        if (f.cause == mailnet::Cause::kNone)
            f = session.List(folders);
        if (f.cause != mailnet::Cause::kNone)
            session.Report(f);
        session.Logout();
        return f.cause == mailnet::Cause::kNone;
    });
    SetNetworkBusy(false, res::String(res::kIdlePrompt));
    if (settings_->ConnectionState() == kBusy)
        settings_->SetConnectionState(kConnected);
    AfterNetworkCall();
    if (!listed)
        return;
    std::optional<std::vector<std::string>> chosen = ServerFoldersDialog::Run(
        frame_.get(), ServerFolderRows(folders, settings_->Imap().folders));
    if (!chosen || *chosen == settings_->Imap().folders)
        return;
    ImapAccount account = settings_->Imap();
    account.folders = *chosen;
    settings_->SetImap(std::move(account));
    // The local folders exist from now on; the next receive fills them.
    for (const store::ImapFolderPair& p : ImapFoldersOf(*settings_)) {
        store::MailStore local(settings_->HomeDir());
        local.Open(p.local);
    }
    PostToWindow(frame_->Handle(), MSG_RELOAD_FOLDERS, 0, 0);
    frame_->PostCommand(cmd::kReceive);
}

void MavoApp::StartImapWatch() {
    StopImapWatch();
    const MAVO_HWND notice = NoticeWindow();
    if (!notice || connection_ == -1)
        return;
    imapWatch_ = std::make_unique<mailnet::imap::IdleWatch>();
    // New mail on the server: the notification window checks now (the
    // one-minute check stays, for servers without IDLE and as a fallback).
    imapWatch_->Start(connection_, ImapOptionsOf(*settings_), "INBOX",
                      [notice](uint32_t) { PostToWindow(notice, MSG_CHECK_MAIL, 0, 0); });
}

void MavoApp::StopImapWatch() {
    if (imapWatch_)
        imapWatch_->Stop();
    imapWatch_.reset();
}

}  // namespace mavo
