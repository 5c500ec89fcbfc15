// The main window's command handlers: the table from command id to handler,
// and the commands of the application shell and the folder tree.

#include "mavo3/app/about_dialog.h"
#include "mavo3/app/address_book_commands.h"
#include "mavo3/app/compose_commands.h"
#include "mavo3/app/connect_dialog.h"
#include "mavo3/app/directory_commands.h"
#include "mavo3/app/editor_settings_dialog.h"
#include "mavo3/app/environment_dialog.h"
#include "mavo3/app/folder_chooser_dialog.h"
#include "mavo3/app/folder_name_dialog.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/folder_search_commands.h"
#include "mavo3/app/mail_commands.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/notice_window.h"
#include "mavo3/app/prefs_commands.h"
#include "mavo3/app/print_commands.h"
#include "mavo3/app/reply_commands.h"
#include "mavo3/app/send_commands.h"
#include "mavo3/reader/reading_commands.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/store_messages.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

// The folder names of the store's name rules shown as their messages.
void ShowFolderResult(store::FolderResult r, const std::string& name, bool rename) {
    // Ok, Failed and Unchanged have no case here and show nothing, so a caller that wants a
    // message for them must give it itself. The rename flag matters only for SystemFolder, where
    // it picks the wording.
    switch (r) {
        case store::FolderResult::Empty:
            AppMessageBoxId(res::kMsgFolderNameEmpty, MB_OK);
            break;
        case store::FolderResult::TooLong:
            AppMessageBoxId(res::kMsgFolderNameLength, MB_OK,
                            std::to_string(store::kMaxFolderNameBytes));
            break;
        case store::FolderResult::BadName:
            AppMessageBox(store::BadNameText(), MB_OK);
            break;
        case store::FolderResult::Exists:
            AppMessageBox(store::ExistsText(name), MB_OK);
            break;
        case store::FolderResult::SystemFolder:
            AppMessageBox(rename ? store::SystemRenameText(name) : store::SystemDeleteText(name),
                          MB_OK);
            break;
        default:
            break;
    }
}

}  // namespace

// Builds the map that ExecuteCommand looks up. The shell and folder commands are set here as
// lambdas on this window, and the other command groups are then handed the same map.
void MainFrame::RegisterHandlers() {
    // The assignment replaces the whole map, so it has to come before the Register and Add calls
    // below; run later, it would drop their entries. Receive and delete-read-on-host share one
    // owner call and differ only in its flag.
    handlers_ = {
        {cmd::kEnvironment, [this] { OnEnvironment(); }},
        {cmd::kConnect, [this] { OnConnect(); }},
        {cmd::kReceive, [this] { owner_.Receive(false); }},
        {cmd::kDeleteReadOnHost, [this] { owner_.Receive(true); }},
        {cmd::kDisconnect, [this] { owner_.Disconnect(); }},
        {cmd::kServerFolders, [this] { owner_.ServerFolders(); }},
        {cmd::kPrinterSetup, [this] { OnPrinterSetup(); }},
        // Exit only asks the window to close; the close does the rest.
        {cmd::kExit,
         [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }},
        {cmd::kSmallListFont, [this] { SetListFontSize(false); }},
        {cmd::kLargeListFont, [this] { SetListFontSize(true); }},
        {cmd::kSmallToolbar, [this] { SetToolbarSize(false); }},
        {cmd::kLargeToolbar, [this] { SetToolbarSize(true); }},
        {cmd::kFolderNew, [this] { OnFolderNew(); }},
        {cmd::kFolderRename, [this] { OnFolderRename(); }},
        {cmd::kFolderDelete, [this] { OnFolderDelete(); }},
        {cmd::kFolderClear, [this] { OnFolderClear(); }},
        {cmd::kHelp, [this] { OnHelp(); }},
        {cmd::kAbout, [this] { OnAbout(); }},
    };
    RegisterMailCommands(*this, handlers_);
    AddSendCommands(*this, owner_, handlers_);
    RegisterComposeCommands(*this, owner_, handlers_);
    RegisterPrefsCommands(*this, owner_, handlers_);
    RegisterDirectoryCommands(*this, owner_, handlers_);
    RegisterPrintCommands(*this, owner_, handlers_);
    RegisterFolderSearch(*this, handlers_);
    RegisterReplyCommands(*this, owner_, handlers_);
    RegisterAddressBookCommands(*this, owner_, handlers_);
    RegisterEditorSettingsCommand(*this, owner_, handlers_);
    // Unlike the calls above, this one is not given the command map.
    RegisterNoticeWindow(*this, owner_);
}

// The enable rule is tested against a context taken at this moment, so a command posted earlier,
// or one whose menu state is out of date, is dropped if it is not allowed now.
void MainFrame::ExecuteCommand(unsigned id) {
    if (!CommandEnabled(id, Context()))
        return;
    // Reading commands go to the panes before the table is consulted, so an entry in handlers_
    // under such an id would not be reached from here.
    if (IsReadingCommand(id)) {
        panes_->Command(id);
        return;
    }
    // Uses find because operator[] would insert an empty function for an unknown id, and calling
    // that throws.
    auto it = handlers_.find(id);
    if (it != handlers_.end())
        it->second();
    // Commands without an entry in handlers_ (mail operations, compose,
    // directory, preferences, search, the "送る(&N)" items) do nothing.
}

void MainFrame::OnEnvironment() {
    if (RunEnvironmentCommand(this, Settings(), owner_.DatabaseLoaded()))
        ReopenAfterHomeChange();
}

// The order matters: the store gets the new home first, the panes drop the old folder's content,
// and the tree is reloaded before position 0 is selected in it.
void MainFrame::ReopenAfterHomeChange() {
    // The folder tree of the new home directory, its inbox on display.
    CurrentFolder().SetHome(Settings().HomeDir());
    panes_->Clear();
    ReloadFolders();
    folderPane_->Select(0);
    // Posted, so the folder opens from the event loop after the running command has returned.
    PostToWindow(Handle(), MSG_OPEN_FOLDER, 0, -1);
}

void MainFrame::OnConnect() {
    // No value means there is nothing to connect with, and the owner is not called.
    std::optional<ConnectValues> v = ConnectDialog::Run(this, Settings(), owner_.Password());
    if (v)
        owner_.Connect(*v);
}

void MainFrame::OnPrinterSetup() {
    qt::Dialogs().PrinterSetup(Handle(), owner_.Printer());
}

void MainFrame::OnHelp() {
    OpenManual();
}

void MainFrame::OnAbout() {
    AboutDialog::Run(this);
}

void MainFrame::OnFolderNew() {
    std::optional<std::string> name = FolderNameDialog::Run(this);
    if (!name)
        return;
    // A list of its own, loaded from the current home directory for the store's checks; the pane's
    // list is consulted separately.
    store::FolderList list;
    const store::HomeLayout layout(Settings().HomeDir());
    list.Reload(layout);
    // The pane decides what "already there" means, as the user sees it.
    if (!name->empty() && folderPane_->Find(*name) >= 0) {
        AppMessageBox(store::ExistsText(*name), MB_OK);
        return;
    }
    // An empty name skips the pane lookup above and is left to this call's result.
    const store::FolderResult r = store::CreateFolder(layout, list, *name);
    // Failed goes on to the reload just as Ok does, without a message; the other results leave the
    // pane as it was.
    if (r != store::FolderResult::Ok && r != store::FolderResult::Failed) {
        ShowFolderResult(r, *name, false);
        return;
    }
    ReloadFolders();
}

void MainFrame::OnFolderRename() {
    const std::optional<std::string> chosen =
        FolderChooserDialog::Run(this, res::kStrRenameTitle, *folderPane_);
    if (!chosen)
        return;
    const std::string& oldName = *chosen;
    // Tested before the new name is asked for, so the user does not type one for a folder that
    // cannot be renamed.
    if (store::IsSystemFolder(oldName)) {
        AppMessageBox(store::SystemRenameText(oldName), MB_OK);
        return;
    }
    std::optional<std::string> newName = FolderNameDialog::Run(this, oldName);
    if (!newName)
        return;
    if (newName->empty()) {
        AppMessageBoxId(res::kMsgFolderNameEmpty, MB_OK);
        return;
    }
    // The comparison ignores case, so changing "Work" to "work" counts as no change and ends here
    // silently.
    if (SjisEqualNoCase(*newName, oldName))
        return;
    if (folderPane_->Find(*newName) >= 0) {
        AppMessageBox(store::ExistsText(*newName), MB_OK);
        return;
    }
    const store::HomeLayout layout(Settings().HomeDir());
    // Must be worked out before the close below, while the store still has the folder open under
    // its old name.
    const bool wasOpen =
        CurrentFolder().IsOpen() && SjisEqualNoCase(CurrentFolder().FolderName(), oldName);
    if (wasOpen)
        CloseCurrentFolder();
    store::FolderList list;
    list.Reload(layout);
    const store::FolderResult r = store::RenameFolder(layout, list, oldName, *newName);
    // There is no return after the message: a folder closed above still has to be reopened below.
    // A SystemFolder message names the old folder, the others the new name.
    if (r != store::FolderResult::Ok && r != store::FolderResult::Failed &&
        r != store::FolderResult::Unchanged)
        ShowFolderResult(r, r == store::FolderResult::SystemFolder ? oldName : *newName, true);
    ReloadFolders();
    if (wasOpen) {
        // Looked up after the reload, because a rename can move the folder to another position.
        // With "A" renamed to "B", Ok looks for "B"; any other result looks for "A" again.
        const int pos = folderPane_->Find(r == store::FolderResult::Ok ? *newName : oldName);
        folderPane_->Select(pos);
        PostToWindow(Handle(), MSG_OPEN_FOLDER, static_cast<uintptr_t>(pos), -1);
    }
}

void MainFrame::OnFolderDelete() {
    const std::optional<std::string> chosen =
        FolderChooserDialog::Run(this, res::kStrDeleteTitle, *folderPane_);
    if (!chosen)
        return;
    const std::string& name = *chosen;
    if (store::IsSystemFolder(name)) {
        AppMessageBox(store::SystemDeleteText(name), MB_OK);
        return;
    }
    // Any answer other than Yes leaves the folder untouched.
    if (AppMessageBox(store::DeleteConfirmText(name), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const bool wasOpen =
        CurrentFolder().IsOpen() && SjisEqualNoCase(CurrentFolder().FolderName(), name);
    // The folder on display is closed before it is deleted, so the store does not keep it open
    // meanwhile.
    if (wasOpen)
        CloseCurrentFolder();
    {
        // The inner braces limit the wait cursor to the deletion; it ends before the pane is
        // reloaded.
        WaitCursorScope wait;
        store::DeleteFolder(store::HomeLayout(Settings().HomeDir()), name);
    }
    ReloadFolders();
    // The deleted folder cannot be shown again, so position 0 takes its place. If another folder
    // was open, no new open is posted.
    if (wasOpen) {
        folderPane_->Select(0);
        PostToWindow(Handle(), MSG_OPEN_FOLDER, 0, -1);
    }
}

// Rename and delete turn system folders away, but this handler has no such test, so they can be
// cleared too. The folder list is not reloaded, since clearing keeps the folder itself.
void MainFrame::OnFolderClear() {
    const std::optional<std::string> chosen =
        FolderChooserDialog::Run(this, res::kStrClearTitle, *folderPane_);
    if (!chosen)
        return;
    const std::string& name = *chosen;
    if (AppMessageBox(store::ClearConfirmText(name), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const bool wasOpen =
        CurrentFolder().IsOpen() && SjisEqualNoCase(CurrentFolder().FolderName(), name);
    int selected = -1;
    if (wasOpen) {
        // Read before the close, so the same position can be selected again whatever closing does
        // to the selection. The -1 above is never used, because both uses depend on wasOpen.
        selected = folderPane_->Selected();
        CloseCurrentFolder();
    }
    {
        WaitCursorScope wait;
        store::ClearFolder(store::HomeLayout(Settings().HomeDir()), name);
    }
    if (wasOpen) {
        folderPane_->Select(selected);
        // Opening the folder again fills the panes from its cleared state.
        PostToWindow(Handle(), MSG_OPEN_FOLDER, static_cast<uintptr_t>(selected), -1);
    }
}

}  // namespace mavo
