// Printing text lines on the chosen printer (a CUPS queue or a PDF file) with
// the page layout of print_layout.h, while the abort box 118 "Mavo3の印刷"
// stays responsive. The owner window is disabled for the job.
#pragma once

#include <QDialog>
#include <QFont>
#include <functional>
#include <string>
#include <vector>

class QPageLayout;
class QPrinter;
class QPushButton;

namespace mavo {

// Dialog 118: "印刷中..." and "中断(&S)", which sets the abort flag and closes
// the box.
class AbortBox : public QDialog {
    Q_OBJECT
  public:
    explicit AbortBox(QWidget* owner);
    bool Aborted() const { return aborted_; }
    QPushButton* AbortButton() const { return button_; }

  private:
    QPushButton* button_;
    bool aborted_ = false;
};

// Whether `printer` can print: it writes a PDF file, names a printer, or the
// system has a default printer.
bool HasPrinter(const QPrinter& printer);
// The name shown for the printer ("PDF: <file>" for a PDF file).
QString PrinterDeviceName(const QPrinter& printer);

enum class PrintResult {
    Printed,
    NoPrinter,     // message 228
    CannotStart,   // message 229
    Aborted,       // the user pressed "中断(&S)"
    PageFailed,    // a page could not be ended
    NotSubmitted,  // the finished document could not be handed to the printer
};

struct PrintJob {
    std::string document;            // job name and first header field (Shift_JIS)
    std::vector<std::string> lines;  // printed lines (print_layout.h forms)
    QFont font;                      // the print font (point size)
    QWidget* owner = nullptr;
    // Called after each finished page (tests press the abort button here).
    std::function<void(AbortBox& box, int page)> pageDone;
};

// Prints on `printer`. A system printer gets the job as a PDF document
// written to a private temporary file and handed to it (PrintToQueue) only
// once every page is done, so an aborted job reaches no printer.
PrintResult PrintText(QPrinter& printer, const PrintJob& job);

// The job painted on a PDF in a private temporary file with `layout` and
// `resolution`, then `submit(file)` when it completed; the file is removed
// afterwards either way.
PrintResult PrintToQueue(const QPageLayout& layout, int resolution, const PrintJob& job,
                         const std::function<bool(const std::string& file)>& submit);

}  // namespace mavo
