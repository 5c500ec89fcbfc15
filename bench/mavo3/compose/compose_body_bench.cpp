// The compose body through the real window: typing a 30,000-byte Japanese
// body, wrapping it again after the window width changes, and writing its
// display lines out.
//
//   compose_body_bench [--benchmark_filter=...]
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "mavo3/compose/compose_window.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/tempfile.h"

namespace {

using namespace mavo;
using namespace mavo::compose;

class BenchHost : public ComposeHost {
  public:
    BenchHost()
        : home_(std::filesystem::temp_directory_path().string() + "/mavocomposebench"),
          profile_(home_ + "/MAVO3.INI"),
          settings_(profile_) {
        std::filesystem::create_directories(home_);
        settings_.SetBoth(ConnValue::HomeDir, home_);
        settings_.Set(IntSetting::EditerDispFontSize, 100);
        scratch_.Create("mavo");
    }
    ~BenchHost() override {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    SettingsStore& Settings() const override { return settings_; }
    std::string ScratchPath() const override { return scratch_.Path(); }

  private:
    std::string home_;
    Profile profile_;
    mutable SettingsStore settings_;
    TempFile scratch_;
};

// Paragraphs of Japanese text with some ASCII, about 30,000 Shift_JIS bytes
// in all; each paragraph wraps over several display lines at 560 pixels.
std::vector<QString> Paragraphs() {
    const QString piece = QString::fromUtf8(
        "本日の会議では、来期の予算案とMavo3の出荷日程について話し合いました。"
        "ｶﾀｶﾅの表記も確認します。");
    std::vector<QString> out;
    size_t bytes = 0;
    while (bytes < 30000 - 600) {
        QString p = piece + piece + piece;
        bytes += Utf8ToSjis(p.toStdString()).size() + 2;
        out.push_back(p);
    }
    return out;
}

struct Window {
    BenchHost host;
    CMavoSend* w = nullptr;
    Window() {
        w = new CMavoSend(host, {});
        w->Create();
        w->ShowWindow();
        w->resize(560, 480);
        QApplication::processEvents();
    }
    ~Window() {
        w->CloseByProgram();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Fill() {
        QString all;
        for (const QString& p : Paragraphs())
            all += p + QChar('\n');
        w->Body()->setPlainText(all);
        w->Body()->DisplayLines();
        QApplication::processEvents();
    }
};

// Every paragraph committed by the input method, each ended by Return.
void BM_Type30KB(benchmark::State& state) {
    Window win;
    const std::vector<QString> paras = Paragraphs();
    for (auto _ : state) {
        win.w->Body()->clear();
        for (const QString& p : paras) {
            QInputMethodEvent e;
            e.setCommitString(p);
            QApplication::sendEvent(win.w->Body(), &e);
            QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QApplication::sendEvent(win.w->Body(), &ret);
        }
        benchmark::DoNotOptimize(win.w->Body()->DisplayLines().size());
        QApplication::processEvents();
    }
    state.counters["bytes"] = static_cast<double>(win.w->Body()->SjisText().size());
}
BENCHMARK(BM_Type30KB)->Unit(benchmark::kMillisecond);

// The width changes and every paragraph is wrapped again (all display lines
// laid out, not only those on screen), then painted.
void BM_Rewrap30KBAfterWidthChange(benchmark::State& state) {
    Window win;
    win.Fill();
    int width = 560;
    size_t lines = 0;
    for (auto _ : state) {
        width = width == 560 ? 420 : 560;
        win.w->resize(width, 480);
        QApplication::processEvents();
        lines = win.w->Body()->DisplayLines().size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_Rewrap30KBAfterWidthChange)->Unit(benchmark::kMillisecond);

// WriteBodyLines of the wrapped body into a file.
void BM_WriteBodyLines30KB(benchmark::State& state) {
    Window win;
    win.Fill();
    TempFile out("mavo");
    for (auto _ : state) {
        File f;
        f.Open(out.Path(), File::kWriteText);
        benchmark::DoNotOptimize(win.w->Body()->WriteBodyLines(f));
    }
}
BENCHMARK(BM_WriteBodyLines30KB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
