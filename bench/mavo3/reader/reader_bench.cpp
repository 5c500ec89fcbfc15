// Render and list timings of the reading panes.
//
//   reader_bench [--benchmark_filter=...]
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <QSplitter>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mavo3/reader/body_image_strip.h"
#include "mavo3/reader/body_render.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/reader/header_filter.h"
#include "mavo3/reader/mail_reader.h"
#include "mavo3/reader/reader_host.h"
#include "mavo3/reader/shown_message.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/store/mail_store.h"
#include "platform/file.h"
#include "platform/ui.h"

namespace {

using mavo::store::MailStore;

// A home directory below $TMPDIR removed at exit.
class BenchHome {
  public:
    BenchHome() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/mavobenchXXXXXX";
        // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable copy that ends
        // in a null byte.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
        mavo::MakeDirectory(path_ + "/FORDER");
        mavo::MakeDirectory(path_ + "/IDX");
    }
    ~BenchHome() {
        // With an error_code, a failed removal is reported in ec instead of thrown as a
        // filesystem_error, which would end the program if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Home() const { return path_ + "/"; }
    // Writes a folder of CR LF messages, each ended by ".".
    void Folder(const std::string& name, const std::vector<std::string>& messages) const {
        std::string text;
        for (const auto& m : messages) {
            // Messages are passed in with bare LF and must end in one, so that the closing "."
            // starts a line of its own: "a\nb\n" is stored as "a\r\nb\r\n.\r\n".
            for (char c : m) {
                if (c == '\n')
                    text += '\r';
                text += c;
            }
            text += ".\r\n";
        }
        mavo::WriteFileAtomic(path_ + "/FORDER/" + name, text);
        // RenderLoop writes the same folder name again on later runs, so an index left from the
        // earlier text must not stay beside the new file.
        mavo::RemoveFile(path_ + "/IDX/" + name + ".IDX");
    }

  private:
    std::string path_;
};

// Made on the first call and shared by the benchmarks below; the directory is removed when statics
// are destroyed at normal exit.
BenchHome& Home() {
    static BenchHome home;
    return home;
}

// k % 50 keeps the seconds at two digits from 10 to 59: k = 49 gives 59 and k = 50 gives 10 again.
// extra must consist of whole header lines, each with its LF, because the final "\n" is the blank
// line that ends the header.
std::string Header(int k, const std::string& extra = "") {
    return "Received: from relay by mx; Tue, 3 Feb 1998 09:05:" + std::to_string(10 + k % 50) +
           " +0900\nFrom: sender" + std::to_string(k) +
           "@example.jp\nTo: user@example.jp\n"
           "Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?= message " +
           std::to_string(k) + "\nDate: Tue, 3 Feb 1998 09:05:07 +0900\n" + extra + "\n";
}

// About 30 KB of plain text.
std::string PlainMessage() {
    std::string body;
    // The line has 56 bytes, so the loop stops after 518 of them, at 29,008 bytes. Folder later
    // adds a CR to each line.
    while (body.size() < 29000)
        body += "This is a line of ordinary mail text for the body pane.\n";
    return Header(0) + body;
}

// A short text part and a 5 MB base64 attachment.
std::string BigAttachmentMessage() {
    std::string m = Header(1, "Content-Type: multipart/mixed; boundary=\"BOUND\"\n");
    m += "--BOUND\nContent-Type: text/plain\n\nSee the attachment.\n";
    m += "--BOUND\nContent-Type: application/octet-stream; name=\"big.lzh\"\n"
         "Content-Transfer-Encoding: base64\n\n";
    // Q is a base64 digit and 72 is a multiple of 4, so each line decodes by itself, to 54 bytes.
    const std::string line(72, 'Q');
    // The 5 MB are counted in encoded text, 73 bytes a line with its LF. That makes 71,821 lines,
    // or about 3.9 million bytes once decoded.
    for (size_t n = 0; n < 5 * 1024 * 1024; n += 73)
        m += line + "\n";
    m += "\n--BOUND--\n";
    return m;
}

// Lets the offscreen platform map the window, so that painting really paints.
void WaitExposed(QWidget& w) {
    // The widget must have been shown already. windowHandle() is null until a native window
    // exists, so it is tested before isExposed(). The limit of 200 passes, each given up to 10 ms,
    // keeps a window that never gets exposed from hanging the run.
    for (int i = 0; i < 200 && !(w.windowHandle() && w.windowHandle()->isExposed()); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One more pass takes events that the exposure itself has queued, so that they don't fall into
    // the timed part.
    QCoreApplication::processEvents();
}

// Accepts the text and keeps just its length, so the timings made with it hold the cost of Render
// without that of a widget.
class NullControl : public mavo::BodyControl {
  public:
    void SetRedraw(bool) override {}
    bool SetText(const std::string& t) override {
        size = t.size();
        return true;
    }
    void ScrollToLine(int) override {}
    size_t size = 0;
};

// Stores the message as the single one of its folder, opens the folder and times Render on
// position 0; writing and opening are not timed. textSize points at the size field of the caller's
// control, which SetText fills during the loop, so it is read only afterwards.
void RenderLoop(benchmark::State& state, const std::string& folder, const std::string& message,
                mavo::BodyControl& control, size_t* textSize) {
    Home().Folder(folder, {message});
    MailStore store(Home().Home());
    if (!store.Open(folder)) {
        state.SkipWithError("cannot open the folder");
        return;
    }
    mavo::HeaderFilter filter;
    mavo::ShownMessage shown;
    for (auto _ : state) {
        // shown lives on from pass to pass, so this call is needed before each Render and is part
        // of the time measured.
        shown.Forget();
        mavo::Render(control, 0, store, shown, filter);
    }
    state.counters["attachments"] = shown.AttachmentCount(store);
    state.counters["text_bytes"] = double(*textSize);
    // The rate is based on the message as built, with LF line ends; the stored file is one byte
    // longer for each line.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(message.size()));
}

void BM_RenderPlain30KB(benchmark::State& state) {
    NullControl control;
    RenderLoop(state, "plain", PlainMessage(), control, &control.size);
}
BENCHMARK(BM_RenderPlain30KB)->Unit(benchmark::kMicrosecond);

void BM_RenderMultipart5MBAttachment(benchmark::State& state) {
    NullControl control;
    RenderLoop(state, "multipart", BigAttachmentMessage(), control, &control.size);
}
BENCHMARK(BM_RenderMultipart5MBAttachment)->Unit(benchmark::kMillisecond);

// The real body pane, counting the bytes of the text it is given.
class CountingView : public mavo::BodyControl {
  public:
    // Keeps a reference, so the view must outlive this object. The callers declare the view first,
    // which makes it the last of the two to be destroyed.
    explicit CountingView(mavo::CMBodyView& view) : v(view) {}
    void SetRedraw(bool on) override { v.SetRedraw(on); }
    bool SetText(const std::string& t) override {
        size = t.size();
        return v.SetText(t);
    }
    void ScrollToLine(int l) override { v.ScrollToLine(l); }
    // NullControl gets by with the base class's versions of these two image calls. Here they have
    // to be passed on, or the base class would answer in place of the real view.
    bool ShowsImages() const override { return v.ShowsImages(); }
    void SetImages(std::vector<mavo::BodyImage> i) override { v.SetImages(std::move(i)); }

    mavo::CMBodyView& v;
    size_t size = 0;
};

// The same 30 KB message into the real body pane.
void BM_RenderPlain30KBIntoBodyView(benchmark::State& state) {
    mavo::CMBodyView view;
    view.resize(640, 400);
    view.show();
    WaitExposed(view);
    CountingView control(view);
    RenderLoop(state, "plain", PlainMessage(), control, &control.size);
}
BENCHMARK(BM_RenderPlain30KBIntoBodyView)->Unit(benchmark::kMillisecond);

// A JIS message with a phone's photo (3000 x 2000, about 2 MB as JPEG) in
// base64, as cameras send them.
std::string PhotoMessage() {
    QImage image(3000, 2000, QImage::Format_RGB32);
    uint32_t seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores a pixel in 32 bits, the size of a QRgb, so a row can be written
        // through this pointer.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A generator with a fixed start value gives the same picture on each run; the
            // unsigned product wraps at 32 bits by definition.
            seed = seed * 1103515245u + 12345u;
            // Red follows x and green follows y, both from 0 to 249: x = 2999 gives 249, as does y
            // = 1999, so their masks cut nothing off. Blue is noise from 0 to 63, which compresses
            // badly and so keeps the JPEG large.
            row[x] = qRgb((x / 12) & 0xFF, (y / 8) & 0xFF, int(seed >> 24) & 0x3F);
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The buffer writes into jpeg and has to be open before save() is given it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    const QByteArray b64 = jpeg.toBase64();
    std::string m = Header(2, "Content-Type: multipart/mixed; boundary=\"BOUND\"\n");
    m += "--BOUND\nContent-Type: text/plain; charset=ISO-2022-JP\n\nphoto\n";
    m += "--BOUND\nContent-Type: image/jpeg; name=\"IMG_0001.jpg\"\n"
         "Content-Transfer-Encoding: base64\n\n";
    // 76 characters is the longest base64 line MIME allows, and as a multiple of 4 it decodes by
    // itself. mid() returns a shorter piece at the end, so the last line needs no special case.
    for (qsizetype at = 0; at < b64.size(); at += 76)
        m += b64.mid(at, 76).toStdString() + "\n";
    m += "\n--BOUND--\n";
    return m;
}

// The photo's message into the real body pane with its thumbnail, and with
// images off: the least work that shows the same text.
void RenderPhoto(benchmark::State& state, bool images) {
    mavo::CMBodyView view;
    view.resize(640, 400);
    view.SetShowImages(images);
    view.show();
    WaitExposed(view);
    CountingView control(view);
    // Built on the first call and shared by both variants, so that the drawing and encoding of six
    // million pixels is not repeated each time the library calls the function again.
    static const std::string photo = PhotoMessage();
    RenderLoop(state, images ? "photo" : "photo-off", photo, control, &control.size);
    // Read from the view after the last pass, so the result shows whether thumbnails were really
    // there.
    state.counters["thumbnails"] = view.Images().count();
}
void BM_RenderPhotoIntoBodyView(benchmark::State& state) {
    RenderPhoto(state, true);
}
BENCHMARK(BM_RenderPhotoIntoBodyView)->Unit(benchmark::kMillisecond);
void BM_RenderPhotoIntoBodyViewWithoutImages(benchmark::State& state) {
    RenderPhoto(state, false);
}
BENCHMARK(BM_RenderPhotoIntoBodyViewWithoutImages)->Unit(benchmark::kMillisecond);

// The main window's side for the list benchmarks.
class BenchHost : public mavo::ReaderHost {
  public:
    explicit BenchHost(const std::string& home) : store(home) {}
    MailStore& Store() override { return store; }
    // The index is ignored: whatever position the reader asks for, it gets the folder that Panes
    // has set.
    std::string FolderNameAt(int) override { return folder; }
    int MailSortType() const override { return 4; }
    void SetMailSortType(int) override {}
    const mavo::HeaderFilter& Filter() const override { return filter; }
    int ListFontHeight() const override { return 12; }
    std::string Title() const override { return title; }
    void SetTitle(const std::string& t) override { title = t; }
    void SetStatusText(const std::string&) override {}
    bool IsMinimised() const override { return false; }
    // The host itself stands in as the window handle. The method is const but the handle is not,
    // hence the cast.
    MAVO_HWND Window() const override { return const_cast<BenchHost*>(this); }
    void PostCommand(unsigned) override {}

    MailStore store;
    std::string folder;
    mavo::HeaderFilter filter;
    std::string title;
};

// Joins a list and a body pane to a MailReader and collects what is posted in its own poster, so
// that OpenAndShow can deliver it without an event loop. The folder must have been written before,
// which is why callers run EnsureFolder first.
struct Panes {
    explicit Panes(const std::string& folder) : host(Home().Home()) {
        host.folder = folder;
        // The splitter becomes the parent of both panes and deletes them, so list and body are
        // plain pointers without ownership.
        splitter.addWidget(list = new mavo::CMListView);
        splitter.addWidget(body = new mavo::CMBodyView);
        splitter.resize(800, 600);
        splitter.show();
        WaitExposed(splitter);
        reader = std::make_unique<mavo::MailReader>(host, *list, *body);
        // The poster is a setting of the whole process. The one it replaces is kept for the
        // destructor to put back, so two Panes must not overlap except when properly nested.
        previous = mavo::SetMessagePoster(&poster);
    }
    ~Panes() {
        // Members are destroyed in reverse order, which would take the poster away before the
        // reader. Resetting here ends the reader while poster and panes still exist, and the next
        // line takes the poster out of use before it is destroyed.
        reader.reset();
        mavo::SetMessagePoster(previous);
    }
    // MSG_OPEN_FOLDER and what it posts, painted.
    void OpenAndShow() {
        reader->OpenFolder(0, -1);
        // Handling a message can post further ones, so rounds go on until one finds nothing. The
        // limit of 10 stops a chain that keeps posting; messages of other kinds are taken and
        // dropped.
        for (int i = 0; i < 10; ++i) {
            auto messages = poster.TakeAll();
            if (messages.empty())
                break;
            for (const auto& m : messages) {
                if (m.message == mavo::MSG_LIST_LOADED)
                    reader->ListLoaded(mavo::PositionParam(m.wParam));
                else if (m.message == mavo::MSG_SHOW_MAIL)
                    reader->ShowMail(mavo::PositionParam(m.wParam));
            }
        }
        // repaint() paints before it returns, so the painting is inside the measured time.
        // update() would only queue it for an event loop that is not running here.
        splitter.repaint();
    }

    BenchHost host;
    QSplitter splitter;
    mavo::CMListView* list;
    mavo::CMBodyView* body;
    std::unique_ptr<mavo::MailReader> reader;
    mavo::HeadlessPoster poster;
    mavo::MessagePoster* previous;
};

std::vector<std::string> ManyMessages(int n) {
    std::vector<std::string> out;
    out.reserve(size_t(n));
    for (int k = 0; k < n; ++k)
        out.push_back(Header(k) + "A short message body.\n");
    return out;
}

// Writes a folder on the first call for its name and returns at once on later ones, whatever n
// they pass. The library may call a benchmark function several times, and writing again would also
// delete the index, so that it had to be built anew.
void EnsureFolder(const std::string& name, int n) {
    static std::vector<std::string> made;
    for (const auto& m : made)
        if (m == name)
            return;
    Home().Folder(name, ManyMessages(n));
    made.push_back(name);
}

// Opening a 10,000-message folder (no list keys) until its last message is
// shown and the panes are painted.
void BM_OpenFolder10000(benchmark::State& state) {
    EnsureFolder("big", 10000);
    Panes panes("big");
    panes.OpenAndShow();  // builds the index once
    for (auto _ : state) {
        // Closing is part of the timed pass, along with the opening that follows.
        panes.host.store.Close();
        panes.OpenAndShow();
    }
    state.counters["lines"] = panes.list->Count();
}
BENCHMARK(BM_OpenFolder10000)->Unit(benchmark::kMillisecond);

// Opening it and then paging through the whole list, painting every page:
// each line is built once.
void BM_OpenAndListAll10000(benchmark::State& state) {
    EnsureFolder("big", 10000);
    Panes panes("big");
    panes.OpenAndShow();
    for (auto _ : state) {
        panes.host.store.Close();
        panes.OpenAndShow();
        QScrollBar* bar = panes.list->verticalScrollBar();
        for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
            bar->setValue(v);
            // Painted at once for each position; queued updates would be merged and most pages
            // never drawn.
            panes.list->viewport()->repaint();
        }
    }
    state.counters["lines"] = panes.list->Count();
}
BENCHMARK(BM_OpenAndListAll10000)->Unit(benchmark::kMillisecond);

// Repainting the list of the open 10,000-message folder once all its lines
// have been built.
void BM_RepaintList10000(benchmark::State& state) {
    EnsureFolder("big", 10000);
    Panes panes("big");
    panes.OpenAndShow();
    // A scroll area draws its contents on the viewport, so that is the widget to repaint. The
    // opening above is not timed.
    for (auto _ : state)
        panes.list->viewport()->repaint();
}
BENCHMARK(BM_RepaintList10000)->Unit(benchmark::kMicrosecond);

// A folder with list keys (300 messages), opened and sorted by date.
void BM_OpenSortedFolder300(benchmark::State& state) {
    EnsureFolder("keys", 300);
    Panes panes("keys");
    // A first opening outside the loop, so that the timed ones don't include the work done once
    // for a newly written folder.
    panes.OpenAndShow();
    for (auto _ : state) {
        panes.host.store.Close();
        panes.OpenAndShow();
    }
}
BENCHMARK(BM_OpenSortedFolder300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // An existing setting wins, and the variable has to be in place before QApplication reads it.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QApplication has taken Qt's own options out of argv and Initialize those of the library, so
    // whatever is left is a mistake and ends the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
