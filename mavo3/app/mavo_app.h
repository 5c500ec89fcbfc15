// MavoApp: the application object. Keeps one instance per user, creates and
// owns every long-lived object (settings, the main window, the folder shown,
// the header filter, the scratch file), starts the network library, queues
// the first command and tears everything down in a fixed order.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPrinter>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mavo3/app/frame_owner.h"
#include "mavo3/app/key_hook.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/password_vault.h"
#include "mavo3/app/saved_password.h"
#include "mavo3/app/settings_store.h"
#include "mavo3/compose/message_templates.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/directory/directory.h"
#include "mavo3/prefs/key_table.h"
#include "mavo3/reader/header_filter.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/tempfile.h"

namespace mavo {

class MainFrame;
class SingleInstance;
namespace store {
class MailStore;
}
namespace qt {
class QtServices;
}

// The profile file: the program's name with ".INI".
inline constexpr char kProfileFileName[] = "MAVO3.INI";

class MavoApp : public FrameOwner, public ActiveWindowInfo {
  public:
    struct Options {
        std::string profilePath;  // "" : ProfilePath("MAVO3.INI")
        QString instanceName;     // "" : SingleInstance::DefaultName()
        bool singleInstance = true;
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
    using ComposeHooks = mavo::ComposeHooks;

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

    MainFrame* Frame() const { return frame_.get(); }
    KeyTranslator* Keys() const { return keys_.get(); }
    // The key tables of the main window and the compose window.
    prefs::KeyTable& MainKeys() { return mainKeys_; }
    prefs::KeyTable& ComposeKeys() { return composeKeys_; }
    Profile& ProfileFile() override { return *profile_; }
    void InstallComposeWindow(compose::CMavoSend& window) override;
    const std::string& ScratchPath() const { return scratch_.Path(); }
    File& Scratch() { return scratchFile_; }
    int16_t ConnectionHandle() const { return connection_; }
    void SetConnectionHandle(int16_t h) { connection_ = h; }
    void SetComposeHooks(ComposeHooks hooks) override { compose_ = std::move(hooks); }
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

    // FrameOwner
    SettingsStore& Settings() override { return *settings_; }
    store::MailStore& CurrentFolder() override { return *folder_; }
    SavedPassword& Password() override { return *password_; }
    const ListFont& SmallListFont() const override { return smallFont_; }
    const ListFont& LargeListFont() const override { return largeFont_; }
    QPrinter& Printer() override;
    HeaderFilter& Filter() override { return filter_; }
    bool QueryClose() override;
    void SaveAllSettings() override;
    void Connect(const ConnectValues& values) override;
    void Receive(bool deleteRead) override;
    void Disconnect() override;
    bool DatabaseLoaded() const override { return directory_ != nullptr; }
    bool ComposeListMode() const override;
    bool RecipientsNotEmpty() const override { return !recipients_.Empty(); }
    int16_t MainSlot() const override { return connection_; }
    std::string ScratchFilePath() const override { return scratch_.Path(); }
    compose::MessageTemplates& Templates() override { return templates_; }
    compose::RecipientsList& Recipients() override { return recipients_; }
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

    Options options_;
    std::unique_ptr<qt::QtServices> services_;
    ActiveWindowInfo* prevActiveInfo_ = nullptr;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<Profile> profile_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<store::MailStore> folder_;
    std::vector<std::unique_ptr<PasswordVault>> ownVaults_;
    std::unique_ptr<SavedPassword> password_;
    std::unique_ptr<MainFrame> frame_;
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
