// Printing 100 pages of text to a PDF file through the print job (layout,
// abort box, Qt's PDF printer), on the offscreen platform.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPrinter>
#include <string>

#include "mavo3/reader/fixed_font.h"
#include "mavo3/reader/print_job.h"
#include "mavo3/reader/print_layout.h"
#include "platform/encoding.h"
#include "platform/qt/text.h"
#include "platform/testing/server_fixture.h"

namespace {

// Builds one print job and hands it to PrintText on each pass, so the timing leaves out the choice
// of font and the building of the lines, which come before the loop. The same printer and job
// serve each pass, which prints to the same out.pdf in a temporary directory. A result other than
// Printed ends the benchmark with an error instead of a time.
void BM_PrintHundredPagesToPdf(benchmark::State& state) {
    mavo::testing::TempDir dir("mavobench");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.File("out.pdf")));
    mavo::PrintJob job;
    job.document = "Mavo3 for Windows 16Bit";
    job.font = mavo::FixedPitchFontTenths(mavo::qt::ToQ(mavo::Utf8ToSjis("ＭＳ ゴシック")), 90);
    // Find the lines per page once, then fill exactly 100 pages.
    const QFontMetrics fm(QFont(job.font, &printer), &printer);
    // A line takes the font's height plus its leading, where a negative leading counts as 0.
    const int perPage =
        mavo::LinesPerPage(printer.height(), fm.height() + std::max(0, fm.leading())) - 2;
    const std::string line =
        mavo::Utf8ToSjis("\tメールの本文の行です。\tThe quick brown fox jumps over the lazy dog.");
    job.lines.assign(static_cast<size_t>(perPage) * 100, line);
    for (auto _ : state) {
        if (mavo::PrintText(printer, job) != mavo::PrintResult::Printed) {
            state.SkipWithError("printing failed");
            return;
        }
    }
    state.counters["pages"] = 100;
}
BENCHMARK(BM_PrintHundredPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a value that is already set. Qt reads the variable while QApplication is
    // constructed, so this must come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
