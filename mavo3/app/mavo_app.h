// MavoApp: the application object. Keeps one instance per user, creates and
// owns every long-lived object (settings, the main window, the folder shown,
// the header filter, the scratch file), starts the network library, queues
// the first command and tears everything down in a fixed order.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPrinter>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mailnet/imap.h"
#include "mavo3/app/command_line.h"
#include "mavo3/app/key_hook.h"
#include "mavo3/app/list_font.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/password_vault.h"
#include "mavo3/app/saved_password.h"
#include "mavo3/compose/message_templates.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/directory/directory.h"
#include "mavo3/prefs/key_table.h"
#include "mavo3/reader/header_filter.h"
#include "mavo3/settings/settings_store.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/qt/dialog_kit.h"
#include "platform/tempfile.h"

namespace mavo {

class MainFrame;
class RepairNotices;
class SingleInstance;
struct ConnectValues;
namespace compose {
class CMavoSend;
}
namespace store {
class MailStore;
}
namespace qt {
class QtServices;
}

// Hooks of the compose window (it comes and goes with its commands).
struct ComposeHooks {
    QPointer<QWidget> window;
    std::function<bool()> sending;         // in the middle of a send
    std::function<void()> idleRefresh;     // toolbar and control states
    std::function<void()> closeByProgram;  // closes without asking
    std::function<bool()> listMode;        // recipients-list mode
};

// The profile file: the program's name with ".INI".
inline constexpr char kProfileFileName[] = "MAVO3.INI";

class MavoApp : public ActiveWindowInfo {
  public:
    struct Options {
        std::string profilePath;  // "" : ProfilePath("MAVO3.INI")
        QString instanceName;     // "" : SingleInstance::DefaultName()
        bool singleInstance = true;
        // What this start's command line asks for (a mailto: link, files);
        // handed to the running instance when there is one.
        LaunchRequest request;
        bool installQtServices = true;
        // Password vaults in order of preference; empty: the Secret Service,
        // then the encrypted file.
        std::vector<PasswordVault*> vaults;
    };
    // Hooks of the notification window, registered by its owner. Without
    // them connecting and receiving work as without a notification window.
    struct NoticeHooks {
        std::function<void()> create;   // at connect: make it, start its timer
        std::function<void()> destroy;  // at disconnect and exit
        // The window MSG_MAIL_COUNT is posted to after a receive (wParam:
        // messages left on the server); nullptr while there is none.
        std::function<MAVO_HWND()> window;
        // Lets a mail check that is running end first (a receive then finds
        // the connection idle rather than busy).
        std::function<void()> finishCheck;
    };

    MavoApp();
    explicit MavoApp(Options options);
    ~MavoApp() override;
    MavoApp(const MavoApp&) = delete;
    MavoApp& operator=(const MavoApp&) = delete;

    enum class Start { Running, OtherInstance, Failed };
    // The start-up sequence; anything but Running ends the program.
    Start Startup();
    // The exit steps (once); `shutdown` skips ending the network library.
    void Exit(bool shutdown = false);

    // The windowing system asks whether it may end the session: false refuses.
    bool QueryEndSession();
    // The session ends: settings are written; the exit steps follow with the
    // shutdown flag.
    void EndSession();
    bool ShuttingDown() const { return shutdown_; }

    // Brings the main window and its last active pop-up forward.
    void BringForward();
    // A later start's request: come forward, and open the compose window
    // when it asks for a new message.
    void OnActivation(const LaunchRequest& request);

    MainFrame* Frame() const { return frame_.get(); }
    KeyTranslator* Keys() const { return keys_.get(); }
    // The key tables of the main window and the compose window.
    prefs::KeyTable& MainKeys() { return mainKeys_; }
    prefs::KeyTable& ComposeKeys() { return composeKeys_; }
    // The profile (the message templates are read from it).
    Profile& ProfileFile() { return *profile_; }
    // Gives a new compose window what the program keeps for it (its key
    // table, the key names in its menus).
    void InstallComposeWindow(compose::CMavoSend& window);
    const std::string& ScratchPath() const { return scratch_.Path(); }
    File& Scratch() { return scratchFile_; }
    int16_t ConnectionHandle() const { return connection_; }
    void SetConnectionHandle(int16_t h) { connection_ = h; }
    // The compose window's hooks, set when the window is made.
    void SetComposeHooks(ComposeHooks hooks) { compose_ = std::move(hooks); }
    void SetNoticeHooks(NoticeHooks hooks) { notice_ = std::move(hooks); }
    // The notification window's "receive now": posts command 120 to the main
    // window, which runs it when the connection is idle.
    void ReceiveNow();

    // The staff directory (nullptr until loaded; kept until the program
    // ends) and the recipients list that the search results fill.
    directory::Directory* StaffDirectory() const { return directory_.get(); }
    // Loads the directory from the `DataBase` setting (FTP over the main
    // connection, or the local file with `UseLocal`) with the main window
    // disabled and "ﾃﾞｰﾀﾍﾞｰｽ読込中..." in its status bar. True when loaded.
    bool LoadStaffDirectory();

    // What the main window uses of its owner.
    SettingsStore& Settings() { return *settings_; }
    store::MailStore& CurrentFolder() { return *folder_; }
    SavedPassword& Password() { return *password_; }
    const ListFont& SmallListFont() const { return smallFont_; }
    const ListFont& LargeListFont() const { return largeFont_; }
    QPrinter& Printer();
    // The header display filter of the body pane.
    HeaderFilter& Filter() { return filter_; }
    // Close of the main window: the busy test (message 211); false keeps the
    // program running.
    bool QueryClose();
    // Writes every setting to the profile.
    void SaveAllSettings();
    // The connection's work after the Connect dialog: login test, slot,
    // notification window, outbox question.
    void Connect(const ConnectValues& values);
    // Receive (120), or delete read mail on the host and receive (32786).
    void Receive(bool deleteRead);
    // Disconnect (32778).
    void Disconnect();
    // The IMAP server's folders kept in step (32891).
    void ServerFolders();
    // State of windows and objects outside the main window.
    bool DatabaseLoaded() const { return directory_ != nullptr; }
    bool ComposeListMode() const;
    bool RecipientsNotEmpty() const { return !recipients_.Empty(); }
    // The main connection's MAILNET slot (-1 while there is none) and the
    // ScratchFile's path (a file-system name), for the send commands.
    int16_t MainSlot() const { return connection_; }
    std::string ScratchFilePath() const { return scratch_.Path(); }
    // The message templates (loaded at start, saved at exit and after their
    // dialog) and the recipients list, both owned by the application.
    compose::MessageTemplates& Templates() { return templates_; }
    compose::RecipientsList& Recipients() { return recipients_; }
    // Writes the templates to the profile (after their dialog's OK).
    bool SaveTemplates();

    // ActiveWindowInfo
    MAVO_HWND ActiveWindow() const override;
    bool ComposeWindowActive() const override;

    // One idle pass: command states of the main window, then the compose
    // window's.
    void OnIdle();

  private:
    bool BusyAsk();
    void RaiseModal();
    // The connection commands (mavo_app_connection.cpp).
    void SetNetworkBusy(bool busy, const std::string& status);
    void AfterNetworkCall();
    // False (with `why` set) when a spool was left and the inbox could not
    // take it: a new fetch would overwrite it.
    bool FinishPendingReceive(std::string* why = nullptr);
    // Tells the user that the spool stays for the next receive.
    void ShowSpoolKept(const std::string& why);
    void LoadDirectoryAtConnect();
    void AskToSendOutbox();
    std::string KnownIdsFile() const;
    MAVO_HWND NoticeWindow() const;
    // The same commands for an IMAP account (mavo_app_imap.cpp): the login
    // test, the synchronisation of its folders, and the watch (IDLE) that
    // tells the notification window of new mail.
    bool ConnectImap(int16_t slot);
    void ReceiveImap();
    void StartImapWatch();
    void StopImapWatch();

    Options options_;
    std::unique_ptr<qt::QtServices> services_;
    ActiveWindowInfo* prevActiveInfo_ = nullptr;
    qt::MessageRoutine prevRoutine_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<Profile> profile_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<store::MailStore> folder_;
    std::vector<std::unique_ptr<PasswordVault>> ownVaults_;
    std::unique_ptr<SavedPassword> password_;
    std::unique_ptr<MainFrame> frame_;
    std::unique_ptr<RepairNotices> repairNotices_;  // what the store mends, told in the frame
    std::unique_ptr<KeyTranslator> keys_;
    prefs::KeyTable mainKeys_{prefs::KeyWindow::Main};
    prefs::KeyTable composeKeys_{prefs::KeyWindow::Compose};
    std::unique_ptr<QPrinter> printer_;
    HeaderFilter filter_;
    compose::MessageTemplates templates_;
    compose::RecipientsList recipients_;
    ListFont smallFont_, largeFont_;
    TempFile scratch_;
    File scratchFile_;
    ComposeHooks compose_;
    NoticeHooks notice_;
    std::unique_ptr<directory::Directory> directory_;
    std::unique_ptr<mailnet::imap::IdleWatch> imapWatch_;
    bool endSlotAfterCall_ = false;
    bool closeAfterCall_ = false;
    QMetaObject::Connection idle_;
    int16_t connection_ = -1;
    bool networkStarted_ = false;
    bool inIdle_ = false;
    bool started_ = false;
    bool exited_ = false;
    bool shutdown_ = false;
};

}  // namespace mavo
