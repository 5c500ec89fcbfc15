/*
 * Prints message text and lists of lines on the application's printer. Choosing a font and
 * printing are separate steps joined by the settings: ChoosePrintFont stores the accepted font,
 * and PrintFormedLines reads it back when it builds the job. Callers therefore choose first and
 * print only when that returned true.
 */
#include "mavo3/app/print_commands.h"

#include <QPrinter>

#include "mavo3/app/body_lines.h"
#include "mavo3/app/list_font.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/fixed_font.h"
#include "mavo3/reader/print_font_dialog.h"
#include "mavo3/reader/print_job.h"
#include "mavo3/reader/print_layout.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/mail_store.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"
#include "platform/ui.h"

namespace mavo {
namespace {

QFont StoredPrintFont(SettingsStore& s) {
    return FixedPitchFontTenths(qt::ToQ(s.Get(StrSetting::PrintFontName)),
                                s.Get(IntSetting::PrintFontSize));
}

}  // namespace

bool ChoosePrintFont(MavoApp& owner, QWidget* parent) {
    QPrinter& printer = owner.Printer();
    // Tested before the dialog is built, because the dialog works with this printer. The user is
    // told here, so callers need no message of their own on false.
    if (!HasPrinter(printer)) {
        AppMessageBoxId(res::kMsgNoPrinter, MB_OK | MB_ICONSTOP);
        return false;
    }
    SettingsStore& s = owner.Settings();
    const PrintFont stored{s.Get(StrSetting::PrintFontName), s.Get(IntSetting::PrintFontSize)};
    // The callback lets the dialog open the printer setup, which works on the same printer object
    // that the job uses later.
    PrintFontDialog d(
        printer, stored,
        [&printer, parent] { qt::Dialogs().PrinterSetup(qt::HandleOf(parent), printer); }, parent);
    if (qt::ExecModal(d) != QDialog::Accepted)
        return false;
    const PrintFont chosen = d.Chosen();
    s.Set(StrSetting::PrintFontName, chosen.face);
    s.Set(IntSetting::PrintFontSize, chosen.sizeTenths);
    return true;
}

// Expects lines already laid out for paper and asks for no font; it uses the one in the settings.
void PrintFormedLines(MavoApp& owner, QWidget* window, const std::vector<std::string>& lines) {
    PrintJob job;
    job.document = res::String(res::kProgramTitle);
    job.lines = lines;
    job.font = StoredPrintFont(owner.Settings());
    job.owner = window;
    switch (PrintText(owner.Printer(), job)) {
        case PrintResult::NoPrinter:
            AppMessageBoxId(res::kMsgNoPrinter, MB_OK | MB_ICONSTOP);
            break;
        case PrintResult::CannotStart:
        // Both failures show the same text. Results not named here, success among them, end
        // without a message.
        case PrintResult::NotSubmitted:
            AppMessageBoxId(res::kMsgCannotPrint, MB_OK | MB_ICONSTOP);
            break;
        default:
            break;
    }
}

void PrintLines(MavoApp& owner, QWidget* window, const std::vector<std::string>& entries) {
    // The empty test comes first, so with nothing to print no font dialog appears.
    if (entries.empty() || !ChoosePrintFont(owner, window))
        return;
    PrintFormedLines(owner, window, NumberedPrintLines(entries));
}

void RegisterPrintCommands(MainFrame& frame, MavoApp& owner,
                           std::map<unsigned, std::function<void()>>& handlers) {
    handlers[cmd::kPrint] = [&frame, &owner] {
        // An empty folder or a cancelled font dialog ends the command before any body lines are
        // collected.
        if (frame.CurrentFolder().Count() < 1 || !ChoosePrintFont(owner, &frame))
            return;
        // Kept in a variable because the lines are needed twice: to find the first one to print
        // and to form the pages.
        const std::vector<std::string> lines = BodyLines(frame);
        PrintFormedLines(owner, &frame, MessagePrintLines(lines, FirstPrintedLine(lines)));
    };
}

}  // namespace mavo
