/*
 * Paints text lines page by page on a QPrinter while a modeless box lets the user abort. PrintText
 * paints a PDF printer directly; for a system printer PrintToQueue paints a temporary PDF first
 * and submits it only after PaintJob reports success. Both ways share PaintJob, which keeps the
 * interface alive by processing events between lines and polls the box's flag. Each run ends in a
 * PrintResult that tells the caller how far the job got.
 */
#include "mavo3/reader/print_job.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <algorithm>

#include "mavo3/reader/print_layout.h"
#include "mavo3/reader/print_submit.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo {

AbortBox::AbortBox(QWidget* owner) : QDialog(owner) {
    setObjectName("AbortBox");
    setWindowTitle(QStringLiteral("Mavo3の印刷"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("印刷中..."), this);
    label->setObjectName("printing");
    qt::NameControl(label, label->text());
    layout->addWidget(label);
    button_ = qt::MakeButton(QStringLiteral("中断(&S)"), "abort", this);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    connect(button_, &QPushButton::clicked, this, [this] {
        // Only the flag is set here; PaintJob sees it at its next check and cancels the job
        // itself.
        aborted_ = true;
        hide();
    });
}

bool HasPrinter(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() || !QPrinterInfo::defaultPrinter().isNull();
}

QString PrinterDeviceName(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return "PDF: " + printer.outputFileName();
    if (!printer.printerName().isEmpty())
        return printer.printerName();
    return QPrinterInfo::defaultPrinter().printerName();
}

namespace {

// Disables the owner and shows the abort box for the job's lifetime.
class JobScope {
  public:
    explicit JobScope(QWidget* owner) : owner_(owner), box_(owner) {
        if (owner_)
            owner_->setEnabled(false);
        // The box is a child of the owner and was disabled along with it, so it is enabled
        // separately or its button would not react.
        box_.setEnabled(true);
        box_.show();
        QCoreApplication::processEvents();
    }
    // Runs on every way out of PaintJob, so the owner is enabled again after failures and aborts
    // too.
    ~JobScope() {
        box_.hide();
        if (owner_)
            owner_->setEnabled(true);
    }
    AbortBox& Box() { return box_; }

  private:
    QWidget* owner_;
    AbortBox box_;
};

// An aborted job is not finished. Qt's PDF engine (also under its CUPS
// queues) cannot drop a started job, so a PDF file is removed once closed.
void CancelJob(QPrinter& printer, QPainter& painter) {
    const bool dropped = printer.abort();
    // Ending the painter closes the output, which has to happen before the file is removed.
    painter.end();
    if (!dropped && printer.outputFormat() == QPrinter::PdfFormat &&
        !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
}

// Paints the job's pages on `printer`.
PrintResult PaintJob(QPrinter& printer, const PrintJob& job) {
    printer.setDocName(qt::ToQ(job.document));
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintResult::CannotStart;
    // Font and metrics are both tied to the printer, so point sizes and line heights come out in
    // its resolution and not the screen's.
    painter.setFont(QFont(job.font, &printer));
    const QFontMetrics fm(painter.font(), &printer);
    // A negative leading counts as 0, and the height is at least 1 so that lines always advance.
    const int lineHeight = std::max(1, fm.height() + std::max(0, fm.leading()));
    // The time is taken once, so the headers of all pages agree.
    const PageLayout layout(job.document, PrintTimeNow(),
                            LinesPerPage(printer.height(), lineHeight));

    // Created after painter.begin succeeded, so a printer that cannot start never shows the box.
    JobScope scope(job.owner);
    // An empty text still gives its page with the header.
    const int pages = std::max(1, layout.PageCount(job.lines.size()));
    for (int p = 1; p <= pages; ++p) {
        if (p > 1 && !printer.newPage()) {
            CancelJob(printer, painter);
            return PrintResult::PageFailed;
        }
        const PrintPage page = layout.Page(job.lines, p);
        for (size_t i = 0; i < page.lines.size(); ++i) {
            // Leaves one line free at the top: with a line height of 40, the first line starts at
            // 40 and the 24th at 960. drawText wants the baseline, hence the added ascent.
            const int top = static_cast<int>(i + 1) * lineHeight;
            painter.drawText(0, top + fm.ascent(), qt::ToQ(page.lines[i]));
            // The abort box answers between lines.
            QCoreApplication::processEvents();
            // Leaves only the line loop; the cancelling is done at the check after pageDone, which
            // also catches an abort made inside that callback.
            if (scope.Box().Aborted())
                break;
        }
        if (job.pageDone)
            job.pageDone(scope.Box(), p);
        QCoreApplication::processEvents();
        if (scope.Box().Aborted()) {
            CancelJob(printer, painter);
            return PrintResult::Aborted;
        }
    }
    if (!painter.end())
        return PrintResult::PageFailed;
    return PrintResult::Printed;
}

}  // namespace

PrintResult PrintToQueue(const QPageLayout& layout, int resolution, const PrintJob& job,
                         const std::function<bool(const std::string& file)>& submit) {
    // QTemporaryFile creates the file for the owner alone.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/mavo3-print-XXXXXX.pdf"));
    if (!file.open())
        return PrintResult::CannotStart;
    // Closed because the printer writes the file by its name. The file itself stays until `file`
    // is destroyed.
    file.close();
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file.fileName());
    pdf.setPageLayout(layout);
    // Zero or less keeps the resolution that HighResolution mode chose.
    if (resolution > 0)
        pdf.setResolution(resolution);
    const PrintResult painted = PaintJob(pdf, job);
    if (painted != PrintResult::Printed)
        return painted;
    // The temporary file goes away when this function returns, so `submit` must be finished with
    // it by then.
    return submit(QFile::encodeName(file.fileName()).toStdString()) ? PrintResult::Printed
                                                                    : PrintResult::NotSubmitted;
}

PrintResult PrintText(QPrinter& printer, const PrintJob& job) {
    if (!HasPrinter(printer))
        return PrintResult::NoPrinter;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return PaintJob(printer, job);
    const std::string queue = printer.printerName().toStdString();
    const std::string title = qt::ToQ(job.document).toStdString();
    // The copy count goes to the submit command; the PDF is painted once. The lambda may capture
    // the locals by reference because PrintToQueue calls it before returning.
    const int copies = printer.copyCount();
    return PrintToQueue(printer.pageLayout(), printer.resolution(), job,
                        [&](const std::string& file) {
                            return RunSubmit(SubmitCommand(queue, title, copies, file));
                        });
}

}  // namespace mavo
