// Printing to a PDF file, read back with pdftotext -layout.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <QPrinter>
#include <QPushButton>
#include <QWidget>
#include <regex>
#include <sstream>

#include "mavo3/reader/fixed_font.h"
#include "mavo3/reader/print_job.h"
#include "mavo3/reader/print_layout.h"
#include "mavo3/reader/print_submit.h"
#include "platform/qt/text.h"
#include "reader_gui_fixture.h"

namespace mavo {
namespace {

// The status stays -1 when pdftotext could not be started; otherwise it is what pclose returned,
// and 0 means the file was read successfully.
struct PdfText {
    int status = -1;
    std::vector<std::vector<std::string>> pages;  // non-empty lines of each page
};

// Runs pdftotext and splits its output into pages at the form feeds. Blank lines are dropped, so
// the empty line below a page header never shows up in the counts the tests make.
PdfText ReadPdf(const std::string& path) {
    PdfText out;
    const std::string command = "pdftotext -layout '" + path + "' - 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    out.status = pclose(p);
    std::vector<std::string> page;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A form feed ends a page and stands at the start of the line that follows it. Looping
        // handles several in a row, so an empty page still takes its place and later page numbers
        // stay right.
        while (!line.empty() && line[0] == '\f') {
            out.pages.push_back(page);
            page.clear();
            line.erase(0, 1);
        }
        if (line.find_first_not_of(' ') != std::string::npos)
            page.push_back(line);
    }
    // Output that ends in a form feed has already stored its last page; this keeps text that no
    // form feed closed.
    if (!page.empty())
        out.pages.push_back(page);
    return out;
}

// The application exists before the fixture's printer and window.
struct WithApplication {
    WithApplication() { testing::EnsureApplication(); }
};

// The application comes in through a base class because bases are constructed before members, and
// a QWidget member needs a QApplication to exist.
class PrintPdfTest : public ::testing::Test, private WithApplication {
  protected:
    // The size is in tenths, so 90 asks for a size of 9. The job points to the fixture's owner_,
    // so it must not be used after the test has ended.
    PrintJob Job(std::vector<std::string> lines, int sizeTenths) {
        PrintJob job;
        job.document = "Mavo3 for Windows 16Bit";
        job.lines = std::move(lines);
        job.font = FixedPitchFontTenths(qt::ToQ(Utf8ToSjis("ＭＳ ゴシック")), sizeTenths);
        job.owner = &owner_;
        return job;
    }
    // Redirects the shared printer_ to a file in the test's directory. Call it before PrintText; a
    // later call replaces the target, which lets one test print several files.
    std::string Pdf(const std::string& name) {
        const std::string path = dir_.File(name);
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(QString::fromStdString(path));
        return path;
    }

    testing::TempDir dir_;
    QPrinter printer_;
    QWidget owner_;
};

// The numbers are padded to four digits so that searching for "L0001" cannot match "L0010". The
// leading tab is the indent that print lines carry.
std::vector<std::string> Numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        char b[32];
        snprintf(b, sizeof b, "\tL%04d", i);
        lines.push_back(b);
    }
    return lines;
}

TEST_F(PrintPdfTest, PagesCarryTheHeaderNumberedAndTabsExpanded) {
    const std::string path = Pdf("list.pdf");
    std::vector<std::string> lines = NumberedPrintLines({"one", "two", "three"});
    lines.push_back("\tab\tc");
    ASSERT_EQ(PrintText(printer_, Job(lines, 90)), PrintResult::Printed);
    // Printing disables the owner window while it runs, as the abort test shows, so it has to be
    // enabled again by the time PrintText returns.
    EXPECT_TRUE(owner_.isEnabled());
    const PdfText t = ReadPdf(path);
    ASSERT_EQ(t.status, 0);
    ASSERT_EQ(t.pages.size(), 1u);
    const std::vector<std::string>& p = t.pages[0];
    // The header, three entries and the tabbed line; the empty line after the header was dropped
    // by ReadPdf.
    ASSERT_EQ(p.size(), 5u);
    // The time of printing is not known beforehand, so the pattern fixes just the form: one or two
    // digits for the parts after the year.
    const std::regex header(
        R"(^ *Mavo3 for Windows 16Bit +\d{4}/\d{1,2}/\d{1,2} +\d{1,2}:\d{1,2}:\d{1,2} +Page\.1$)");
    EXPECT_TRUE(std::regex_search(p[0], header)) << p[0];
    EXPECT_TRUE(std::regex_search(p[1], std::regex("^ *001 one$"))) << p[1];
    EXPECT_TRUE(std::regex_search(p[3], std::regex("^ *003 three$"))) << p[3];
    // "ab" at column 8, "c" at column 16: the gap of six blanks survives.
    EXPECT_TRUE(std::regex_search(p[4], std::regex("^ *ab {4,8}c$"))) << p[4];
    // The header's tab indents as far as the text's.
    EXPECT_EQ(p[0].find_first_not_of(' '), p[1].find_first_not_of(' '));
}

TEST_F(PrintPdfTest, LinesPerPageFollowTheFontSize) {
    int perPage[2] = {0, 0};
    const int sizes[2] = {90, 180};
    for (int k = 0; k < 2; ++k) {
        const std::string path = Pdf("size" + std::to_string(k) + ".pdf");
        ASSERT_EQ(PrintText(printer_, Job(Numbered(300), sizes[k])), PrintResult::Printed);
        const PdfText t = ReadPdf(path);
        ASSERT_EQ(t.status, 0);
        ASSERT_GE(t.pages.size(), 2u);
        perPage[k] = static_cast<int>(t.pages[0].size()) - 1;  // less the header
        // The counter runs on across the pages, so a line lost, repeated or out of order at a page
        // break makes the following comparisons fail. After 300 lines it must stand at 301.
        int next = 1;
        for (size_t pg = 0; pg < t.pages.size(); ++pg) {
            const std::vector<std::string>& lines = t.pages[pg];
            EXPECT_NE(lines[0].find("Page." + std::to_string(pg + 1)), std::string::npos)
                << lines[0];
            // The last page may be short, so it is left out of the comparison with page 1.
            if (pg + 1 < t.pages.size()) {
                EXPECT_EQ(static_cast<int>(lines.size()) - 1, perPage[k]) << "page " << pg + 1;
            }
            for (size_t i = 1; i < lines.size(); ++i) {
                char want[16];
                snprintf(want, sizeof want, "L%04d", next++);
                EXPECT_NE(lines[i].find(want), std::string::npos) << lines[i];
            }
        }
        EXPECT_EQ(next, 301);
    }
    // Twice the size, about half the lines.
    EXPECT_GT(perPage[0], 40);
    // The bounds leave room for rounding to whole lines. With 32 lines at the large size, the
    // small one must have more than 54 and fewer than 75.
    EXPECT_GT(perPage[0], perPage[1] * 17 / 10);
    EXPECT_LT(perPage[0], perPage[1] * 23 / 10 + 2);
}

TEST_F(PrintPdfTest, AbortAfterTheFirstPageStopsAndLeavesNoDocument) {
    const std::string path = Pdf("aborted.pdf");
    // 16000 lines fill far more than one page, so an abort after page 1 comes in the middle of the
    // job.
    PrintJob job = Job(Numbered(200 * 80), 90);
    int lastPage = 0;
    bool ownerDisabled = false;
    // The owner's state is recorded here because it is disabled only during the job; after
    // PrintText returns it would be too late to see.
    job.pageDone = [&](AbortBox& box, int page) {
        lastPage = page;
        ownerDisabled = !owner_.isEnabled();
        EXPECT_TRUE(box.isVisible());
        // The press arrives through the event queue, as a user's would.
        if (page == 1)
            QMetaObject::invokeMethod(box.AbortButton(), &QPushButton::click, Qt::QueuedConnection);
    };
    EXPECT_EQ(PrintText(printer_, job), PrintResult::Aborted);
    // A last page of 1 shows that the queued press was handled before a second page was finished,
    // so the job must process events between pages.
    EXPECT_EQ(lastPage, 1);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner_.isEnabled());
    // pdftotext must fail on the path: an aborted job may not leave a readable partial document.
    EXPECT_NE(ReadPdf(path).status, 0);
}

// A fake "lp" first in PATH that records its arguments and keeps a copy of
// the file it was given; temporary files go to a directory of the test.
class FakeQueue {
  public:
    // The old values are saved before the body changes the environment, which is shared by the
    // whole process. One object should live at a time, and the directory must outlast it.
    explicit FakeQueue(testing::TempDir& dir, int exitCode = 0)
        : oldPath_(getenv("PATH") ? getenv("PATH") : ""),
          oldTmp_(getenv("TMPDIR") ? getenv("TMPDIR") : "") {
        bin_ = dir.File("bin");
        tmp_ = dir.File("tmp");
        mkdir(bin_.c_str(), 0700);
        mkdir(tmp_.c_str(), 0700);
        argv_ = dir.File("argv");
        copy_ = dir.File("submitted.pdf");
        // The script writes its arguments one per line, lets the second loop run so that $last
        // ends as the final argument, the document, and copies that file. The copy is needed
        // because the original is gone once printing returns. The exit code lets a test play a
        // queue that refuses.
        const std::string script =
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argv_ +
            "'\nfor a in \"$@\"; do last=\"$a\"; done\ncp \"$last\" '" + copy_ + "'\nexit " +
            std::to_string(exitCode) + "\n";
        const std::string lp = bin_ + "/lp";
        FILE* f = fopen(lp.c_str(), "w");
        fputs(script.c_str(), f);
        fclose(f);
        chmod(lp.c_str(), 0700);
        // The old PATH stays behind the new entry, since the script needs cp and ReadPdf needs
        // pdftotext.
        setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
        setenv("TMPDIR", tmp_.c_str(), 1);
    }
    ~FakeQueue() {
        setenv("PATH", oldPath_.c_str(), 1);
        // An unset TMPDIR was saved as an empty string, so empty means it is removed again rather
        // than set to nothing.
        if (oldTmp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmp_.c_str(), 1);
    }
    // The recorded arguments after the program name; none when lp never ran.
    std::vector<std::string> Argv() const {
        std::vector<std::string> out;
        FILE* f = fopen(argv_.c_str(), "r");
        if (!f)
            return out;
        char line[4096];
        while (fgets(line, sizeof line, f)) {
            std::string a(line);
            if (!a.empty() && a.back() == '\n')
                a.pop_back();
            out.push_back(a);
        }
        fclose(f);
        return out;
    }
    // Skips names with a leading dot, which covers "." and "..".
    int TempFilesLeft() const {
        int n = 0;
        if (DIR* d = opendir(tmp_.c_str())) {
            while (dirent* e = readdir(d))
                n += e->d_name[0] != '.';
            closedir(d);
        }
        return n;
    }
    const std::string& Copy() const { return copy_; }

  private:
    std::string oldPath_, oldTmp_, bin_, tmp_, argv_, copy_;
};

// Prints through PrintToQueue with a callback that builds and runs the real lp command, which
// finds the fake in PATH. The callback runs only for a finished document, so `submitted` stays
// untouched when the job is aborted.
PrintResult PrintToFakeQueue(const PrintJob& job, const std::string& queue, int copies,
                             std::vector<std::string>* submitted = nullptr) {
    QPrinter layout;
    return PrintToQueue(layout.pageLayout(), 300, job, [&](const std::string& file) {
        struct stat st {};
        EXPECT_EQ(stat(file.c_str(), &st), 0);
        // The mask 077 covers the group and other permission bits; mode 0600 passes, 0644 would
        // not.
        EXPECT_EQ(st.st_mode & 077, 0u) << "the document is private";
        const std::vector<std::string> argv = SubmitCommand(queue, job.document, copies, file);
        if (submitted)
            *submitted = argv;
        return RunSubmit(argv);
    });
}

TEST_F(PrintPdfTest, AQueueGetsTheFinishedDocumentThroughLp) {
    FakeQueue queue(dir_);
    std::vector<std::string> argv;
    EXPECT_EQ(PrintToFakeQueue(Job(Numbered(100), 90), "office-2F", 2, &argv),
              PrintResult::Printed);
    // lp, two words each for queue, title and copies, and the file: 1 + 6 + 1 = 8.
    ASSERT_EQ(argv.size(), 8u);
    // The script's "$@" does not contain the program name, so the comparison starts at the second
    // element.
    EXPECT_EQ(queue.Argv(), std::vector<std::string>(argv.begin() + 1, argv.end()));
    // The last element is the temporary file, whose name the test cannot predict, so it is left
    // out here.
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.end() - 1),
              (std::vector<std::string>{"lp", "-d", "office-2F", "-t", "Mavo3 for Windows 16Bit",
                                        "-n", "2"}));
    const PdfText pdf = ReadPdf(queue.Copy());
    EXPECT_EQ(pdf.status, 0);
    ASSERT_GE(pdf.pages.size(), 2u);
    EXPECT_NE(pdf.pages[0][0].find("Mavo3 for Windows 16Bit"), std::string::npos);
    EXPECT_EQ(queue.TempFilesLeft(), 0);
    // The default printer: no -d.
    EXPECT_EQ(SubmitCommand("", "t", 1, "/x.pdf"),
              (std::vector<std::string>{"lp", "-t", "t", "/x.pdf"}));
}

TEST_F(PrintPdfTest, AnAbortedQueueJobSubmitsNothing) {
    FakeQueue queue(dir_);
    PrintJob job = Job(Numbered(200 * 80), 90);
    job.pageDone = [&](AbortBox& box, int page) {
        if (page == 1)
            QMetaObject::invokeMethod(box.AbortButton(), &QPushButton::click, Qt::QueuedConnection);
    };
    EXPECT_EQ(PrintToFakeQueue(job, "office-2F", 1), PrintResult::Aborted);
    // The fake creates its record whenever it runs, so an empty list means that lp was not started
    // at all.
    EXPECT_TRUE(queue.Argv().empty()) << "lp ran";
    EXPECT_EQ(queue.TempFilesLeft(), 0);
}

TEST_F(PrintPdfTest, ARefusedSubmissionIsReported) {
    FakeQueue queue(dir_, 1);
    EXPECT_EQ(PrintToFakeQueue(Job({"x"}, 90), "gone", 1), PrintResult::NotSubmitted);
    // lp did run and returned 1, so the result comes from its exit code and not from a failure to
    // start it. The temporary file has to go in this case too.
    EXPECT_FALSE(queue.Argv().empty());
    EXPECT_EQ(queue.TempFilesLeft(), 0);
}

TEST_F(PrintPdfTest, NoPrinterIsReported) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(QString());
    EXPECT_EQ(PrintText(printer_, Job({"x"}, 90)), PrintResult::NoPrinter);
}

}  // namespace
}  // namespace mavo
