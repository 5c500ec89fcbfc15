/*
 * Connects the address book and recipients commands to their dialogs, once for the main window
 * through a map of handlers and once for each compose window through the window's own handlers.
 * Both sets share the helpers for showing, clearing and typing recipients and work on the one list
 * held by MavoApp, so a change made from one window is seen from the other. The handlers capture
 * the frame and the application by reference, so both must outlive them.
 */
#include "mavo3/app/address_book_commands.h"

#include <QPointer>

#include "mavo3/app/app_notifier.h"
#include "mavo3/app/compose_commands.h"
#include "mavo3/app/mail_commands.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/compose/address_book_dialogs.h"
#include "mavo3/compose/recipients_dialogs.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/directory/address_results_dialog.h"
#include "mavo3/directory/directory.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/file.h"
#include "platform/qt/modal.h"
#include "platform/ui.h"

namespace mavo {
namespace {

// The staff directory's search for the address book dialogs: dialog 112,
// then the results as addresses (with `targets`: the editing dialog's one
// button, or the picker's four), each press handed to the dialog's `insert`.
compose::DirectoryLookup Directory(MainFrame& frame, MavoApp& owner,
                                   std::vector<directory::AddressTarget> targets) {
    compose::DirectoryLookup d;
    MavoApp* app = &owner;
    d.loaded = app->StaffDirectory() != nullptr;
    // Without a directory, loaded stays false and search is left unset.
    if (!d.loaded)
        return d;
    // A guarded pointer, since the lambda may outlive the mail list; the font then comes from the
    // dialog instead.
    QPointer<QWidget> list(frame.Panes().MailList());
    d.search = [app, list, targets = std::move(targets)](
                   QWidget* dialog, const std::function<void(uint32_t, std::string)>& insert) {
        // Asked again at each search and not captured, so a directory that has gone since the
        // dialog opened ends the search quietly.
        directory::Directory* staff = app->StaffDirectory();
        if (!staff)
            return;
        AppNotifier notifier;
        directory::RunAddressSearch(*staff, notifier, targets, insert,
                                    list ? list->font() : dialog->font(), dialog);
    };
    return d;
}

void ShowRecipients(QWidget* parent, MavoApp& owner) {
    if (owner.Recipients().Empty())
        return;
    compose::RecipientsListDialog d(owner.Recipients(), parent);
    qt::ExecModal(d);
}

void ClearRecipients(MavoApp& owner) {
    if (owner.Recipients().Empty())
        return;
    // An empty list has already returned above, so the user is never asked to confirm clearing
    // nothing.
    if (AppMessageBoxId(res::kMsgClearList, MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    owner.Recipients().Clear();
}

void TypeRecipient(QWidget* parent, MavoApp& owner) {
    compose::AddressInputDialog d(owner.Recipients(), parent);
    qt::ExecModal(d);
}

}  // namespace

void OpenRecipientsListCompose(MainFrame& frame, MavoApp& owner) {
    // When this returns true the command ends here, before the connection state is looked at.
    if (BringComposeForward())
        return;
    if (owner.Settings().ConnectionState() == 0) {
        AppMessageBoxId(res::kMsgOfflineList, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    {
        // The File object lives only in this block and is gone before the compose window opens.
        File scratch;
        scratch.Open(owner.ScratchFilePath(), File::kWriteText);
    }
    ComposeOpen open;
    open.preset.listMode = true;
    ShowComposeWindow(frame, owner, std::move(open));
}

void InstallComposeAddressCommands(MainFrame& frame, MavoApp& owner, compose::CMavoSend& w) {
    // Turns null when the window is destroyed. The picker's handler then does nothing, while the
    // show and add handlers would pass a null parent.
    QPointer<compose::CMavoSend> window(&w);
    w.SetHandler(compose::cmd::kAddressBook, [window, &frame, &owner] {
        if (window)
            compose::AddressPickerDialog::Open(
                window, owner.ProfileFile(), Directory(frame, owner, directory::ComposeTargets()));
    });
    w.SetHandler(compose::cmd::kRecipientsShow,
                 [window, &owner] { ShowRecipients(window, owner); });
    w.SetHandler(compose::cmd::kRecipientsClear, [&owner] { ClearRecipients(owner); });
    w.SetHandler(compose::cmd::kRecipientAdd, [window, &owner] { TypeRecipient(window, owner); });
}

void RegisterAddressBookCommands(MainFrame& frame, MavoApp& owner,
                                 std::map<unsigned, std::function<void()>>& handlers) {
    // The directory lookup is built anew at each command, so a directory loaded later is found the
    // next time the dialog opens.
    handlers[cmd::kAddressBook] = [&frame, &owner] {
        compose::AddressBookDialog d(owner.ProfileFile(), &owner.Recipients(),
                                     Directory(frame, owner, directory::AddressBookTargets()),
                                     &frame);
        qt::ExecModal(d);
    };
    handlers[cmd::kMailToRecipients] = [&frame, &owner] {
        OpenRecipientsListCompose(frame, owner);
    };
    handlers[cmd::kRecipientsShow] = [&frame, &owner] { ShowRecipients(&frame, owner); };
    handlers[cmd::kRecipientsClear] = [&owner] { ClearRecipients(owner); };
    handlers[cmd::kRecipientAdd] = [&frame, &owner] { TypeRecipient(&frame, owner); };
    // Set as a hook and not as a map entry because the candidates arrive as an argument, which the
    // map's handlers cannot take.
    SetAddToAddressBookHook([&frame, &owner](const std::string& candidates) {
        compose::AddToAddressBookDialog d(owner.ProfileFile(), candidates, &frame);
        qt::ExecModal(d);
    });
}

}  // namespace mavo
