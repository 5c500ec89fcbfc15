/*
 * Runs the staff-directory commands of the main window and opens the manual. One DirectoryCommands
 * object stands behind the five handlers; its searches differ only in where the keyword comes
 * from, and each passes the same notifier and a fresh set of hooks to the results dialog. Through
 * those hooks the dialog adds recipients, prints and asks whether registration is allowed.
 * OpenManual is independent of that object.
 */
#include "mavo3/app/directory_commands.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "mavo3/app/app_notifier.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/print_commands.h"
#include "mavo3/app/program_launch.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/directory/display_options_dialog.h"
#include "mavo3/directory/registration.h"
#include "mavo3/directory/results_dialog.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/manual_location.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

// The recipients list as the results dialog fills it.
class ListSink : public directory::RecipientSink {
  public:
    explicit ListSink(compose::RecipientsList& list) : list_(list) {}
    int Add(const std::string& entry) override {
        // Only Full counts as a failure: it shows the message and returns -1. Any other result of
        // the list is reported as 0.
        if (list_.Add(entry) == compose::RecipientsList::AddResult::Full) {
            AppMessageBox(compose::RecipientsList::FullMessage(), MB_OK);
            return -1;
        }
        return 0;
    }

  private:
    compose::RecipientsList& list_;
};

// The directory commands over the application object.
class DirectoryCommands {
  public:
    // Keeps references to the frame and the application, so both must outlive the handlers that
    // hold this object.
    DirectoryCommands(MainFrame& frame, MavoApp& app)
        : frame_(frame), app_(app), sink_(app.Recipients()) {}

    void Search() {
        // The pointer is null when there is no directory, and the command then does nothing. The
        // other search commands and the display options test it the same way.
        if (directory::Directory* d = app_.StaffDirectory())
            directory::RunDirectorySearch(*d, notifier_, Hooks(), &frame_);
    }
    void SearchSender() {
        directory::Directory* d = app_.StaffDirectory();
        if (!d)
            return;
        store::MailStore& s = frame_.CurrentFolder();
        // A caret that stands on no message gives a negative index, which must not go on to
        // SenderAddress.
        const int32_t m = s.MessageAt(frame_.Panes().List().Caret());
        if (m < 0)
            return;
        directory::RunKeywordSearch(*d, store::SenderAddress(s, m), notifier_, Hooks(), &frame_);
    }
    void SearchSelection() {
        directory::Directory* d = app_.StaffDirectory();
        const std::string text = SelectionInOneLine();
        if (d && !text.empty())
            directory::RunKeywordSearch(*d, text, notifier_, Hooks(), &frame_);
    }
    void DisplayOptions() {
        directory::Directory* d = app_.StaffDirectory();
        if (!d)
            return;
        directory::DisplayOptionsDialog dialog(d->Definition(), d->Options(), notifier_, &frame_);
        // The options are applied only on OK; after a cancel the directory keeps the ones it had.
        if (qt::ExecModal(dialog) == QDialog::Accepted)
            d->SetOptions(app_.ProfileFile(), dialog.Options());
    }
    void Load() { app_.LoadStaffDirectory(); }

  private:
    directory::ResultsHooks Hooks() {
        directory::ResultsHooks h;
        // The hooks point into this object, so it has to exist for as long as a results dialog
        // uses them.
        h.recipients = &sink_;
        MavoApp* app = &app_;
        // Evaluated at each call and not fixed when the hooks are built, so the answer follows the
        // connection and the compose mode while the dialog is open.
        h.canRegister = [app] {
            return app->Settings().ConnectionState() != kOffline && !app->ComposeListMode();
        };
        h.print = [app](QWidget* owner, const std::vector<std::string>& lines) {
            PrintLines(*app, owner, lines);
        };
        h.listFont = frame_.Panes().MailList()->font();
        return h;
    }

    // A selection of the body within one line (at most its first 256
    // characters); "" otherwise.
    std::string SelectionInOneLine() {
        QPlainTextEdit& body = frame_.Panes().BodyView();
        const QTextCursor c = body.textCursor();
        if (!c.hasSelection())
            return {};
        // Positions count from the start of the document. For a line at position 100 with 20
        // characters, length() is 21 with its separator: a selection may end at 120, the end of
        // the line, but not at 121, where the next line begins.
        const QTextBlock b = body.document()->findBlock(c.selectionStart());
        if (!b.contains(c.selectionEnd()) && c.selectionEnd() != b.position() + b.length() - 1)
            return {};
        // The cut is made on the line, not on the selection: 20 characters selected from offset
        // 250 yield 6, and a selection that starts at offset 256 or later yields "".
        const QString line = b.text().left(256);
        return qt::FromQ(
            line.mid(c.selectionStart() - b.position(), c.selectionEnd() - c.selectionStart()));
    }

    MainFrame& frame_;
    MavoApp& app_;
    ListSink sink_;
    AppNotifier notifier_;
};

}  // namespace

void OpenManual() {
    OpenManual(res::FindManual(),
               [](const std::vector<std::string>& argv) { return StartProgram(argv); });
}

void OpenManual(const std::string& manual,
                const std::function<bool(const std::vector<std::string>& argv)>& start) {
    // An empty path skips the start, and a start that fails falls through to the same message.
    if (!manual.empty() && start({"xdg-open", manual}))
        return;
    const std::vector<std::string> looked = res::ManualCandidates(res::ProgramDirectory());
    // The message names the manual that would not open or, when none was found, the first place
    // that was searched.
    const std::string shown = !manual.empty() ? manual : looked.empty() ? "" : looked.front();
    AppMessageBoxId(res::kMsgHelpMissing, MB_OK, FromFsName(shown));
}

void RegisterDirectoryCommands(MainFrame& frame, MavoApp& app,
                               std::map<unsigned, std::function<void()>>& handlers) {
    // Each lambda holds a share of this one object, so it lives until the last of the five
    // handlers is gone.
    auto commands = std::make_shared<DirectoryCommands>(frame, app);
    handlers[cmd::kDbSearch] = [commands] { commands->Search(); };
    handlers[cmd::kSenderDbSearch] = [commands] { commands->SearchSender(); };
    handlers[cmd::kBodyDbSearch] = [commands] { commands->SearchSelection(); };
    handlers[cmd::kDbDisplayItems] = [commands] { commands->DisplayOptions(); };
    handlers[cmd::kDbLoad] = [commands] { commands->Load(); };
}

}  // namespace mavo
