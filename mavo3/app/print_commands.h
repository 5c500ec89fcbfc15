// Printing from the main window: the shown message (110) and any list of
// lines (the directory results' "印刷(&P)"), with dialog 1554 for the print
// font and the abort box while the job runs.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace mavo {

class MavoApp;
class MainFrame;

// Dialog 1554 (message 228 without a printer); on OK the chosen font is
// stored in PrintFontName and PrintFontSize. False when cancelled.
bool ChoosePrintFont(MavoApp& owner, QWidget* parent);

// Prints already formed lines with the stored print font; messages 228 and
// 229 when the job cannot start. `owner` is disabled meanwhile.
void PrintFormedLines(MavoApp& owner, QWidget* window, const std::vector<std::string>& lines);

// The font dialog, then every entry numbered ("\t%03d " and its text).
void PrintLines(MavoApp& owner, QWidget* window, const std::vector<std::string>& entries);

void RegisterPrintCommands(MainFrame& frame, MavoApp& owner,
                           std::map<unsigned, std::function<void()>>& handlers);

}  // namespace mavo
