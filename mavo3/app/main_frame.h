// MainFrame: the program's main window. Menu bar, two toolbars (small or
// large buttons) with the folder box, the folder pane, mail list and message
// body in one of two split styles, and the status bar. Every command of the
// menus, toolbars, context menus and key tables goes through one command
// table (handler, enable rule, check rule); private messages arrive as posted
// events and are handled in one place.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mavo3/app/command_rules.h"
#include "mavo3/app/list_font.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/menu_layout.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/reader/reader_host.h"
#include "mavo3/settings/settings_store.h"
#include "platform/ui.h"

namespace mavo {

class CForderView;
class ToolTipController;

class MainFrame : public QMainWindow, public ReaderHost {
    Q_OBJECT
  public:
    MainFrame(MavoApp& owner, const ListFont& listFont);
    ~MainFrame() override;

    // Builds toolbars, folder box, status bar and panes; false on failure.
    bool Create();

    MAVO_HWND Handle() const;
    SettingsStore& Settings() { return owner_.Settings(); }
    MavoApp& Owner() { return owner_; }
    store::MailStore& CurrentFolder() { return owner_.CurrentFolder(); }

    // ReaderHost
    store::MailStore& Store() override { return owner_.CurrentFolder(); }
    std::string FolderNameAt(int position) override;
    int MailSortType() const override;
    void SetMailSortType(int order) override;
    const HeaderFilter& Filter() const override { return owner_.Filter(); }
    int ListFontHeight() const override { return listFont_.pixelHeight; }
    void SetTitle(const std::string& sjis) override;
    std::string Title() const override;
    void SetStatusText(const std::string& sjis) override;
    bool IsMinimised() const override { return isMinimized(); }
    MAVO_HWND Window() const override { return Handle(); }

    // Commands.
    void PostCommand(unsigned id) override;
    // Runs a command's handler when its enable rule allows it now.
    void ExecuteCommand(unsigned id);
    QAction* Action(unsigned id) const;
    CommandContext Context() const;
    // Sets enabled and check states of every command from Context().
    void UpdateCommandUI();

    // Private messages (also reachable directly for the program's own use).
    void HandleMessage(const PostedMessage& m);
    // Handles private message `message` (one the window has no rule of its
    // own for) with `handler`.
    void SetMessageHandler(uint32_t message, std::function<void(const PostedMessage&)> handler) {
        messageHandlers_[message] = std::move(handler);
    }

    // The panes and bars.
    CForderView* FolderPane() const { return folderPane_; }
    QComboBox* FolderBox() const { return folderBox_; }
    QToolBar* Toolbar(int n) const { return n == 1 ? toolbar1_ : toolbar2_; }
    QLabel* Indicator() const { return indicator_; }
    QLabel* MessagePane() const { return messagePane_; }
    ReaderPanes& Panes() const { return *panes_; }
    ToolTipController* Tips() const { return tips_; }
    QSplitter* OuterSplitter() const { return outer_; }
    QWidget* FolderPaneFrame() const;
    QWidget* ListPaneFrame() const;

    // Toolbar size commands: false (and ToolBarType unchanged) when a button
    // image cannot be loaded.
    bool SetToolbarSize(bool large);
    // List font commands.
    void SetListFontSize(bool large);
    // The body pane takes the face, size and colours of the settings.
    void ApplyBodyStyle();

    // ReloadFolders (MSG_RELOAD_FOLDERS).
    void ReloadFolders();
    // Closes the folder shown and empties the panes.
    void CloseCurrentFolder();
    // The home directory changed: folder tree rebuilt, inbox opened.
    void ReopenAfterHomeChange();
    // The placement settings are saved from.
    FramePlacement Placement() const;

    // The context menus as they open (built from the command table).
    QMenu* BuildContextMenu(const std::vector<MenuNode>& nodes, QWidget* parent);
    void ShowMailListMenu(const QPoint& globalPos);
    void ShowBodyMenu(const QPoint& globalPos);
    void ShowFolderMenu(const QPoint& globalPos);
    // Fills the "送る(&N)" submenu (fixed items, then the user folders).
    void FillFolderSendMenu(QMenu* menu);

    // Called (by tests) to run something whenever a context menu would open
    // modally; nullptr runs QMenu::exec.
    void SetMenuRunner(std::function<void(QMenu&, const QPoint&)> runner) {
        menuRunner_ = std::move(runner);
    }

  signals:
    void statusTextChanged();

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void BuildActions();
    void BuildMenuBar();
    void AddMenuNodes(QMenu* menu, const std::vector<MenuNode>& nodes);
    bool BuildToolbars(bool large);
    void BuildStatusBar();
    void BuildPanes();
    void ApplyPaneSizes();
    void RunMenu(QMenu& menu, const QPoint& pos);
    void SetMenuEnabled(QMenu* menu, bool enabled);
    void RegisterHandlers();
    void OnFolderBoxReload();

    // Command handlers.
    void OnEnvironment();
    void OnConnect();
    void OnPrinterSetup();
    void OnHelp();
    void OnAbout();
    void OnFolderNew();
    void OnFolderRename();
    void OnFolderDelete();
    void OnFolderClear();

    MavoApp& owner_;
    ListFont listFont_;
    std::map<unsigned, QAction*> actions_;
    std::map<unsigned, std::function<void()>> handlers_;
    std::map<uint32_t, std::function<void(const PostedMessage&)>> messageHandlers_;
    QToolBar* toolbar1_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QComboBox* folderBox_ = nullptr;
    QWidget* folderBoxGap_ = nullptr;
    QLabel* messagePane_ = nullptr;
    QLabel* indicator_ = nullptr;
    CForderView* folderPane_ = nullptr;
    QWidget* listFrame_ = nullptr;
    QWidget* bodyFrame_ = nullptr;
    QSplitter* outer_ = nullptr;
    QSplitter* inner_ = nullptr;
    std::unique_ptr<ReaderPanes> panes_;
    ToolTipController* tips_ = nullptr;
    std::function<void(QMenu&, const QPoint&)> menuRunner_;
    bool sizesApplied_ = false;
    bool closing_ = false;
};

}  // namespace mavo
