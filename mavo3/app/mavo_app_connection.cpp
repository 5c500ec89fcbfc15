// The connection commands of the main window: Connect (103, after its
// dialog), Receive (120), delete read mail on the host and receive (32786)
// and Disconnect (32778). The network calls run off the GUI thread while the
// main window is disabled; receiving goes through the receive journal, so
// every message reaches the inbox exactly once whatever stops the program.
#include <string.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include "mailnet/mailnet.h"
#include "mavo3/app/connect_form.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/home_layout.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/receive_session.h"
#include "platform/qt/off_gui_thread.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

std::string Text(const char* utf8) {
    return res::Sjis(utf8);
}

// The status text of a running receive with its progress, "ﾒｰﾙ読込中... 12/40",
// handed back to the main window as the fetch goes on.
struct Progress {
    const qt::WorkContext& work;
    QPointer<MainFrame> frame;
    std::string base;
};

void OnProgress(void* context, int16_t done, int16_t total) {
    auto* p = static_cast<Progress*>(context);
    const std::string text = p->base + " " + std::to_string(done) + "/" + std::to_string(total);
    p->work.Post([frame = p->frame, text] {
        if (frame)
            frame->SetStatusText(text);
    });
}

}  // namespace

void MavoApp::ReceiveNow() {
    if (frame_)
        frame_->PostCommand(cmd::kReceive);
}

MAVO_HWND MavoApp::NoticeWindow() const {
    return notice_.window ? notice_.window() : nullptr;
}

void MavoApp::SetNetworkBusy(bool busy, const std::string& status) {
    frame_->SetStatusText(status);
    frame_->setEnabled(!busy);
}

// After a network call: a disconnect or close asked for meanwhile is done now.
void MavoApp::AfterNetworkCall() {
    if (endSlotAfterCall_) {
        endSlotAfterCall_ = false;
        if (connection_ != -1)
            ENDSOCKCTRL(connection_);
        connection_ = -1;
    }
    if (closeAfterCall_) {
        closeAfterCall_ = false;
        QMetaObject::invokeMethod(frame_.get(), &QWidget::close, Qt::QueuedConnection);
    }
}

std::string MavoApp::KnownIdsFile() const {
    const std::string dir =
        QFileInfo(QString::fromStdString(profile_->Path())).absolutePath().toStdString();
    return store::KnownIdsPath(dir, settings_->Server(), settings_->UserName());
}

// What a receive cut off by a crash (or refused by the inbox) left goes into
// the inbox (with the main window's store when the inbox is on display).
bool MavoApp::FinishPendingReceive(std::string* why) {
    return store::FinishPendingReceive(settings_->HomeDir(), *folder_, why);
}

void MavoApp::ShowSpoolKept(const std::string& why) {
    const store::HomeLayout layout(settings_->HomeDir());
    AppMessageBox(Text("受信したﾒｰﾙを受信ﾄﾚｲに保存できませんでした。\n") + why +
                      Text("\nﾒｰﾙは次の受信まで次のﾌｧｲﾙに残ります。\n") + layout.SpoolPath(),
                  MB_OK);
}

// After a successful connect: the staff directory, when one is set and none
// is loaded yet.
void MavoApp::LoadDirectoryAtConnect() {
    if (!settings_->IsDatabaseSet() || DatabaseLoaded())
        return;
    LoadStaffDirectory();
}

void MavoApp::AskToSendOutbox() {
    const std::string& outboxName = store::SystemFolderName(store::kOutbox);
    int count = 0;
    if (folder_->IsOpen() && folder_->FolderName() == outboxName) {
        count = folder_->Count();
    } else {
        store::MailStore outbox(settings_->HomeDir());
        if (outbox.Open(outboxName, store::MailStore::Access::ReadOnly))
            count = outbox.Count();
    }
    if (count < 1)
        return;
    if (AppMessageBox(Text("送信ﾄﾚｲに送信待ちﾒｰﾙがあります。\nいますぐ送信しますか。"), MB_YESNO) ==
        IDYES)
        frame_->PostCommand(cmd::kSendOutbox);
}

void MavoApp::Connect(const ConnectValues& values) {
    if (values.userName.empty()) {
        AppMessageBox(Text("ﾛｸﾞｲﾝ名が指定されていません。"), MB_OK);
        return;
    }
    settings_->SetBoth(ConnValue::UserName, values.userName);
    const std::string server = settings_->Server();
    if (server.empty()) {
        AppMessageBox(Text("ｻｰﾊﾞｰが指定されていません。"), MB_OK);
        return;
    }
    const int16_t slot =
        INITSOCKCTRL(values.userName.c_str(), values.password.c_str(), server.c_str());
    if (slot == -1) {
        AppMessageBoxId(res::kMsgNoSocket, MB_OK);
        return;
    }
    connection_ = slot;
    const std::string idle = res::String(res::kIdlePrompt);
    SetNetworkBusy(true, Text("ﾎｽﾄに接続中..."));
    const MAVO_HWND owner = frame_->Handle();
    const bool loggedIn = settings_->IsImap()
                              ? ConnectImap(slot)
                              : qt::RunOffGuiThread([slot, owner] {
                                    return POPREAD(slot, owner, nullptr, 0, 0, nullptr);
                                }) >= 0;
    SetNetworkBusy(false, idle);
    if (!loggedIn || endSlotAfterCall_) {
        endSlotAfterCall_ = false;
        ENDSOCKCTRL(slot);
        connection_ = -1;
        AfterNetworkCall();
        return;
    }
    settings_->SetConnectionState(kConnected);
    AfterNetworkCall();
    frame_->UpdateCommandUI();
    if (settings_->IsDatabaseSet() && !DatabaseLoaded()) {
        frame_->SetStatusText(Text("ﾃﾞｰﾀﾍﾞｰｽ読込中..."));
        LoadDirectoryAtConnect();
        frame_->SetStatusText(idle);
    }
    if (notice_.create)
        notice_.create();
    if (settings_->IsImap())
        StartImapWatch();
    AskToSendOutbox();
}

void MavoApp::Receive(bool deleteRead) {
    if (deleteRead &&
        AppMessageBox(Text("ﾎｽﾄの既読ﾒｰﾙを削除し、新着ﾒｰﾙがあれば読み込みます。\nよろしいですか。"),
                      MB_YESNO) != IDYES)
        return;
    if (notice_.finishCheck)
        notice_.finishCheck();
    const int16_t state = settings_->ConnectionState();
    if (state == kOffline)
        return;
    if (state == kBusy) {
        AppMessageBoxId(res::kMsgBusy, MB_OK);
        return;
    }
    if (settings_->IsImap()) {
        ReceiveImap();
        return;
    }
    // The spool stays until its messages are in the inbox; the journal and
    // the known ids make a repeated or cut-off receive take each one once.
    const bool deleteFlag = settings_->Get(IntSetting::MailDel) != 0;
    store::ReceiveSession session(settings_->HomeDir(), KnownIdsFile(), deleteFlag);
    settings_->SetConnectionState(kBusy);
    switch (session.Begin(*folder_)) {
        case store::ReceiveSession::Start::kReady:
            break;
        case store::ReceiveSession::Start::kNoHome:
            settings_->SetConnectionState(kConnected);
            AppMessageBox(Text("ﾎｰﾑﾃﾞｨﾚｸﾄﾘが存在しないため実行できません。"), MB_OK);
            return;
        case store::ReceiveSession::Start::kSpoolKept:
            settings_->SetConnectionState(kConnected);
            ShowSpoolKept(session.Why());
            return;
        case store::ReceiveSession::Start::kNoJournal:
            settings_->SetConnectionState(kConnected);
            AppMessageBox(Text("受信の準備ができません。\n") + session.Why(), MB_OK);
            return;
    }
    SETPOPUIDLFILES(connection_, session.KnownIdsFile().c_str(), session.TakenPath().c_str());

    const std::string status = Text(deleteRead ? "既読ﾒｰﾙ削除中..." : "ﾒｰﾙ読込中...");
    SetNetworkBusy(true, status);
    const QPointer<MainFrame> frame(frame_.get());
    const int16_t slot = connection_;
    const MAVO_HWND owner = frame_->Handle();
    const std::string spool = session.SpoolPath();
    const int16_t readMode =
        deleteRead ? int16_t{2} : static_cast<int16_t>(settings_->Get(IntSetting::MailRead));
    int16_t left = 0;
    int16_t n = -1;
    // The progress texts arrive before the wait ends, so before this one.
    qt::RunOffGuiThread([&](qt::WorkContext& work) {
        Progress progress{work, frame, status};
        SETPROGRESSCALLBACK(OnProgress, &progress);
        n = POPREAD(slot, owner, spool.c_str(), deleteFlag ? 1 : 0, readMode, &left);
        SETPROGRESSCALLBACK(nullptr, nullptr);
    });
    SetNetworkBusy(false, res::String(res::kIdlePrompt));
    if (settings_->ConnectionState() == kBusy)
        settings_->SetConnectionState(kConnected);

    const store::ReceiveSession::Where where = session.Finish(
        *folder_, n, frame_->Panes().Caret(), settings_->Get(IntSetting::MailSortType) != 0);
    if (where.shownChanged)
        frame_->CloseCurrentFolder();
    if (!session.Filed())
        ShowSpoolKept(session.Why());
    frame_->FolderPane()->Select(0);
    PostToWindow(frame_->Handle(), MSG_OPEN_FOLDER, 0, where.select);
    if (MAVO_HWND w = NoticeWindow())
        PostToWindow(w, MSG_MAIL_COUNT, static_cast<uintptr_t>(left), 0);
    AfterNetworkCall();
}

void MavoApp::Disconnect() {
    if (AppMessageBox(Text("ﾎｽﾄとの接続を解除します。"), MB_OKCANCEL) != IDOK)
        return;
    const bool sending = compose_.window && compose_.sending && compose_.sending();
    if ((settings_->ConnectionState() == kBusy || sending) &&
        AppMessageBox(Text("現在処理中です。\n接続を解除した場合ﾃﾞｰﾀが壊れる可能性があります。\n"
                           "よろしいですか。"),
                      MB_YESNO) != IDYES)
        return;
    StopImapWatch();
    if (notice_.destroy)
        notice_.destroy();
    const bool homeChanged = settings_->ApplySavedConnectionValues();
    settings_->SetConnectionState(kOffline);
    if (homeChanged)
        frame_->ReopenAfterHomeChange();
    if (qt::WaitingOffGuiThread()) {
        // The slot is in use by the call: it is freed when the call returns.
        endSlotAfterCall_ = true;
    } else {
        if (connection_ != -1)
            ENDSOCKCTRL(connection_);
        connection_ = -1;
    }
    frame_->UpdateCommandUI();
}

}  // namespace mavo
