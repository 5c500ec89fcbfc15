/*
 * Runs a function on a worker thread while an event loop keeps the calling thread handling events.
 * For that time a replacement message box service is installed; it passes boxes from the worker to
 * the application's thread and blocks the worker until the answer is there.
 */
#include "mavo3/compose/off_gui_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/ui.h"

namespace mavo::compose {
namespace {

// Shows boxes of other threads through the previous service on the GUI
// thread, waiting for the answer.
class GuiThreadBoxes : public MessageBoxService {
  public:
    explicit GuiThreadBoxes(MessageBoxService* previous) : previous_(previous) {}
    int Show(MAVO_HWND owner, std::string_view text, std::string_view caption,
             unsigned type) override {
        // A blocking queued call from the GUI thread to itself would deadlock, so boxes from there
        // go straight through.
        if (QThread::currentThread() == qApp->thread())
            return previous_->Show(owner, text, caption, type);
        int result = IDOK;
        const std::string t(text), c(caption);
        QMetaObject::invokeMethod(
            qApp, [&] { result = previous_->Show(owner, t, c, type); },
            Qt::BlockingQueuedConnection);
        return result;
    }

  private:
    MessageBoxService* previous_;
};

}  // namespace

void RunOffGuiThread(const std::function<void()>& work) {
    MessageBoxService* previous = &MessageBoxes();
    GuiThreadBoxes boxes(previous);
    SetMessageBoxService(&boxes);
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker uses `loop` and `boxes`, so it has to end before they are destroyed and before
    // the previous service is put back. This also covers work that finished before the loop could
    // start.
    worker.join();
    SetMessageBoxService(previous);
}

}  // namespace mavo::compose
