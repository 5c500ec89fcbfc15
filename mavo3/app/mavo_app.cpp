#include "mavo3/app/mavo_app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <new>

#include "mavo3/app/folder_pane.h"
#include "mavo3/app/key_commands.h"
#include "mavo3/app/launch_compose.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/network_settings.h"
#include "mavo3/app/single_instance.h"
#include "mavo3/app/store_notices.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/mail_store.h"
#include "platform/qt/modal.h"
#include "platform/qt/off_gui_thread.h"
#include "platform/qt/qt_services.h"
#include "platform/ui.h"

#include "mailnet/mailnet.h"

namespace mavo {
namespace {

// Dialogs and message boxes: light gray with black text.
void SetDialogColours() {
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    QApplication::setPalette(pal, "QDialog");
    QApplication::setPalette(pal, "QMessageBox");
}

}  // namespace

MavoApp::MavoApp() : MavoApp(Options{}) {}

MavoApp::MavoApp(Options options) : options_(std::move(options)) {}

MavoApp::~MavoApp() {
    Exit(shutdown_);
    repairNotices_.reset();
    frame_.reset();
    keys_.reset();
    if (started_) {
        SetActiveWindowInfo(prevActiveInfo_);
        qt::SetMessageRoutine(std::move(prevRoutine_));
    }
    services_.reset();
}

MavoApp::Start MavoApp::Startup() {
    // One instance per user.
    if (options_.singleInstance) {
        instance_ = std::make_unique<SingleInstance>(options_.instanceName);
        if (!instance_->Claim(options_.request)) {
            instance_.reset();
            return Start::OtherInstance;
        }
        QObject::connect(instance_.get(), &SingleInstance::activationRequested,
                         [this](const LaunchRequest& r) { OnActivation(r); });
    }
    if (options_.installQtServices)
        services_ = std::make_unique<qt::QtServices>();
    prevActiveInfo_ = SetActiveWindowInfo(this);
    // Every dialog's box goes through the program's routine.
    prevRoutine_ = qt::SetMessageRoutine(
        [](std::string_view text, unsigned type) { return AppMessageBox(text, type); });
    started_ = true;

    // Dialog colours and fonts. The panes are drawn without a 3-D control
    // library.
    SetDialogColours();
    MapJapaneseFonts();
    PreferJapaneseGlyphs();
    QApplication::setDesktopFileName("mavo3");

    try {
        // Settings and the saved password.
        const std::string path =
            options_.profilePath.empty() ? ProfilePath(kProfileFileName) : options_.profilePath;
        profile_ = std::make_unique<Profile>(path);
        settings_ = std::make_unique<SettingsStore>(*profile_);
        settings_->LoadSettings();
        if (options_.vaults.empty()) {
            ownVaults_.push_back(std::make_unique<SecretServiceVault>(path));
            ownVaults_.push_back(std::make_unique<EncryptedFileVault>(
                EncryptedFileVault::DefaultKeyPath(), EncryptedFileVault::DefaultDataPath()));
            for (auto& v : ownVaults_)
                options_.vaults.push_back(v.get());
        }
        password_ = std::make_unique<SavedPassword>(*profile_, options_.vaults);

        // The folder shown, closed until the folder tree opens the inbox.
        folder_ = std::make_unique<store::MailStore>(settings_->HomeDir());

        // The main window with the chosen list font.
        smallFont_ = MakeListFont(kSmallListFontPixels);
        largeFont_ = MakeListFont(kLargeListFontPixels);
        const ListFont& listFont =
            settings_->Get(IntSetting::ReaderDispFont) != 0 ? largeFont_ : smallFont_;
        frame_ = std::make_unique<MainFrame>(*this, listFont);
        if (!frame_->Create()) {
            frame_.reset();
            AppMessageBoxId(res::kMsgNoWindow, MB_OK);
            return Start::Failed;
        }
        repairNotices_ = std::make_unique<RepairNotices>(
            frame_.get(), [this](const std::string& text) { frame_->SetStatusText(text); });

        // Show it and run one idle pass for the command states.
        frame_->show();
        OnIdle();
        idle_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                 &QAbstractEventDispatcher::aboutToBlock, [this] { OnIdle(); });

        // The key tables, translating the main window's keys and shown in its
        // menus, and the header display filter.
        keys_ = std::make_unique<KeyTranslator>();
        mainKeys_.Load(*profile_);
        composeKeys_.Load(*profile_);
        InstallMainKeys(*this, *frame_);
        filter_.LoadFilter(*profile_);
        templates_.Load(*profile_);

        // The scratch file; a failure is not reported.
        if (scratch_.Create("mavo"))
            scratchFile_.OpenFs(scratch_.Path(), File::kUpdateBinary);
    } catch (const std::bad_alloc&) {
        frame_.reset();
        AppMessageBoxId(res::kMsgNoMemory, MB_OK);
        return Start::Failed;
    }

    // The network library.
    if (INITWINSOCKDLL(1, 1) != 0) {
        AppMessageBoxId(res::kMsgNoWinsock, MB_OK | MB_ICONSTOP);
        return Start::Failed;
    }
    networkStarted_ = true;
    ApplyNetworkSettings(*settings_);

    // The folder tree, its inbox on display (after the inbox has got what a
    // receive cut off by a crash left in the spool).
    if (!settings_->HomeDir().empty()) {
        FinishPendingReceive();
        frame_->ReloadFolders();
        frame_->FolderPane()->Select(0);
        PostToWindow(frame_->Handle(), MSG_OPEN_FOLDER, 0, -1);
    }

    // A new message the command line asks for, before the first command's
    // dialog comes over it.
    OpenLaunchRequest(*frame_, *this, options_.request);

    // The first command: Connect when server and home are set, else Environment.
    const bool ready = !settings_->Server().empty() && !settings_->HomeDir().empty();
    frame_->PostCommand(ready ? cmd::kConnect : cmd::kEnvironment);
    return Start::Running;
}

void MavoApp::Exit(bool shutdown) {
    if (!started_ || exited_)
        return;
    exited_ = true;
    if (idle_)
        QObject::disconnect(idle_);
    // The key tables, the header display filter and the message templates.
    if (profile_) {
        mainKeys_.Save(*profile_);
        composeKeys_.Save(*profile_);
        filter_.SaveFilter(*profile_);
        SaveTemplates();
    }
    // The notification window.
    StopImapWatch();
    if (notice_.destroy)
        notice_.destroy();
    // The compose window closes without asking.
    if (compose_.window && compose_.closeByProgram)
        compose_.closeByProgram();
    // The folder shown and the scratch file.
    if (frame_)
        frame_->hide();
    if (folder_)
        folder_->Close();
    scratchFile_.Close();
    scratch_.Remove();
    // The network library, unless the session is ending.
    if (!shutdown && networkStarted_) {
        if (connection_ != -1)
            ENDSOCKCTRL(connection_);
        connection_ = -1;
        ENDWINSOCKDLL();
    }
    instance_.reset();
}

bool MavoApp::BusyAsk() {
    const bool busy = (settings_ && settings_->ConnectionState() == kBusy) ||
                      (compose_.window && compose_.sending && compose_.sending());
    if (!busy)
        return true;
    return AppMessageBoxId(res::kMsgBusyExit, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool MavoApp::QueryClose() {
    if (!BusyAsk())
        return false;
    if (qt::WaitingOffGuiThread()) {
        // The call ends first (at most the time-out); the window closes then.
        closeAfterCall_ = true;
        return false;
    }
    return true;
}

bool MavoApp::QueryEndSession() {
    return BusyAsk();
}

void MavoApp::EndSession() {
    SaveAllSettings();
    shutdown_ = true;
}

void MavoApp::SaveAllSettings() {
    if (!settings_ || !frame_)
        return;
    // The profile's folder is made only now: nothing is written before.
    const QFileInfo info(QString::fromStdString(profile_->Path()));
    QDir().mkpath(info.absolutePath());
    settings_->SaveSettings(frame_->Placement());
}

bool MavoApp::SaveTemplates() {
    if (!profile_)
        return false;
    const QFileInfo info(QString::fromStdString(profile_->Path()));
    QDir().mkpath(info.absolutePath());
    return templates_.Save(*profile_);
}

QPrinter& MavoApp::Printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

bool MavoApp::ComposeListMode() const {
    return compose_.window && compose_.listMode && compose_.listMode();
}

MAVO_HWND MavoApp::ActiveWindow() const {
    QWidget* w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w ? static_cast<MAVO_HWND>(static_cast<QObject*>(w)) : nullptr;
}

bool MavoApp::ComposeWindowActive() const {
    return compose_.window && QApplication::activeWindow() == compose_.window.data();
}

void MavoApp::BringForward() {
    if (!frame_)
        return;
    if (frame_->isMinimized())
        frame_->showNormal();
    frame_->show();
    frame_->raise();
    frame_->activateWindow();
    RaiseModal();
}

void MavoApp::OnActivation(const LaunchRequest& request) {
    if (!frame_ || exited_)
        return;
    // The desktop's permission for the start that asked to bring a window of
    // ours to the front (used by the next activation).
    if (!request.activationToken.empty())
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(request.activationToken));
    if (request.Empty()) {
        BringForward();
        return;
    }
    if (frame_->isMinimized())
        frame_->showNormal();
    OpenLaunchRequest(*frame_, *this, request);
    RaiseModal();
}

void MavoApp::RaiseModal() {
    // The last active pop-up: the innermost modal dialog, if any.
    QWidget* popup = qt::CurrentModal();
    if (!popup)
        popup = QApplication::activeModalWidget();
    if (popup && popup != frame_.get()) {
        popup->raise();
        popup->activateWindow();
    }
}

void MavoApp::OnIdle() {
    if (inIdle_ || exited_)
        return;
    inIdle_ = true;
    if (frame_ && frame_->isVisible())
        frame_->UpdateCommandUI();
    if (compose_.window && compose_.window->isVisible() && compose_.window != frame_.get() &&
        compose_.idleRefresh)
        compose_.idleRefresh();
    inIdle_ = false;
}

void MavoApp::InstallComposeWindow(compose::CMavoSend& window) {
    InstallComposeKeys(*this, window);
}

}  // namespace mavo
