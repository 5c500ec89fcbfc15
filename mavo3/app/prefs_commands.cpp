/*
 * Carries out the preference commands of the main window and enters them in its handler table.
 * Most of them follow one pattern: a dialog gets the present values, a cancelled dialog ends the
 * command with nothing stored, and an accepted one is saved and, where possible, applied to the
 * window at once. Auto-save has no dialog; it works on the shown folder and then has it reopened.
 */
#include "mavo3/app/prefs_commands.h"

#include "mavo3/app/folder_pane.h"
#include "mavo3/app/header_filter_dialog.h"
#include "mavo3/app/key_commands.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/prefs/auto_save_dialog.h"
#include "mavo3/prefs/body_font_dialog.h"
#include "mavo3/prefs/browser_dialog.h"
#include "mavo3/prefs/display_prefs.h"
#include "mavo3/prefs/split_style_dialog.h"
#include "mavo3/reader/mail_reader.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/auto_save_filing.h"
#include "mavo3/store/auto_save_rule.h"
#include "mavo3/store/home_layout.h"
#include "mavo3/store/mail_store.h"
#include "platform/ui.h"

namespace mavo {
namespace {

// Command 119: the rules over the shown folder, then the folder reopened
// with the row selected before (the folder pane rebuilt first when the run
// made folders).
void AutoSave(MainFrame& frame, MavoApp& app) {
    store::MailStore& shown = frame.CurrentFolder();
    if (!shown.IsOpen() || shown.Count() == 0)
        return;
    // Name and caret are noted before the run, because the folder is closed afterwards and has to
    // be found and positioned again.
    const std::string name = shown.FolderName();
    const int caret = frame.Panes().Caret();
    store::AutoSaveCommandResult r;
    {
        WaitCursorScope wait;
        r = store::AutoSaveCommand(app.ProfileFile(), shown);
    }
    // A message id means the command ends here: the text is shown, and the folder stays open
    // without a reload.
    if (r.message != 0) {
        AppMessageBoxId(r.message, MB_OK);
        return;
    }
    frame.CloseCurrentFolder();
    // The pane is rebuilt at once so that the folder's position is known.
    if (!r.outcome.createdFolders.empty())
        frame.ReloadFolders();
    // Looked up by name only after the possible rebuild, since new folders can shift positions in
    // the pane.
    const int position = frame.FolderPane()->Find(name);
    frame.FolderPane()->Select(position);
    // Posted, not called, so the folder opens when the window next handles its messages; the caret
    // goes along as the row to select.
    PostToWindow(frame.Handle(), MSG_OPEN_FOLDER, static_cast<uintptr_t>(position), caret);
    // Failed copies do not stop the reopening; they are reported once, however many there were.
    if (r.outcome.failedCopies > 0 || !r.outcome.error.empty())
        AppMessageBoxId(res::kMsgSaveFailed, MB_OK);
}

void AutoSaveRules(MainFrame& frame, MavoApp& app) {
    store::AutoSaveList rules;
    rules.Load(app.ProfileFile());
    // The dialog edits this local list, so cancelling drops the changes with it and the profile
    // keeps its old rules.
    if (prefs::AutoSaveDialog::Run(&frame, rules, store::HomeLayout(frame.Settings().HomeDir())))
        rules.Save(app.ProfileFile());
}

// Command 32795: on OK the message at the caret is shown again with the new
// filter.
void HeaderFilterCommand(MainFrame& frame, MavoApp& app) {
    if (!HeaderFilterDialog::Run(&frame, app.Filter()))
        return;
    // The new filter is already accepted here; without an open folder holding messages there is
    // just nothing to redraw.
    store::MailStore& shown = frame.CurrentFolder();
    if (!shown.IsOpen() || shown.Count() == 0)
        return;
    frame.Panes().Reader().ShowAgain();
}

// Command 32863: face, size and colours of the body pane.
void BodyFont(MainFrame& frame) {
    SettingsStore& s = frame.Settings();
    prefs::BodyFont now{s.Get(StrSetting::DispFontName), s.Get(IntSetting::DispFontSize),
                        s.Get(ColorSetting::Fore), s.Get(ColorSetting::Back)};
    std::optional<prefs::BodyFont> chosen = prefs::BodyFontDialog::Run(&frame, now);
    if (!chosen)
        return;
    // ApplyBodyStyle takes no values, so all four settings are stored before it is called. The
    // size is in tenths: 105 means 10.5.
    s.Set(ColorSetting::Fore, chosen->text);
    s.Set(ColorSetting::Back, chosen->background);
    s.Set(StrSetting::DispFontName, chosen->face);
    s.Set(IntSetting::DispFontSize, chosen->sizeTenths);
    frame.ApplyBodyStyle();
}

// Command 32802: the style is saved for the next start; this window keeps
// its layout.
void SplitStyle(MainFrame& frame) {
    SettingsStore& s = frame.Settings();
    std::optional<int> style = prefs::SplitStyleDialog::Run(&frame, s.FrameTypeToSave());
    if (!style)
        return;
    s.SetFrameTypeToSave(*style);
    AppMessageBoxId(res::kMsgSplitStyleNextStart, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// The handlers keep references to the frame and the application, so both must outlive the table.
// An entry already present for one of these ids is replaced.
void RegisterPrefsCommands(MainFrame& frame, MavoApp& app,
                           std::map<unsigned, std::function<void()>>& handlers) {
    handlers[cmd::kAutoSave] = [&frame, &app] { AutoSave(frame, app); };
    handlers[cmd::kAutoSaveRules] = [&frame, &app] { AutoSaveRules(frame, app); };
    handlers[cmd::kKeyCustomize] = [&frame, &app] { RunMainKeyCustomize(app, frame); };
    handlers[cmd::kHeaderFilter] = [&frame, &app] { HeaderFilterCommand(frame, app); };
    handlers[cmd::kBodyFont] = [&frame] { BodyFont(frame); };
    handlers[cmd::kSplitStyle] = [&frame] { SplitStyle(frame); };
    handlers[cmd::kBrowser] = [&frame, &app] {
        const std::optional<std::string> path = prefs::BrowserDialog::Run(
            &frame, prefs::BrowserPath(app.ProfileFile()), frame.Settings().HomeDir());
        // Cancel returns no value and leaves the stored path alone; an empty string would still
        // count as a choice and be saved.
        if (path)
            prefs::SetBrowserPath(app.ProfileFile(), *path);
    };
}

}  // namespace mavo
