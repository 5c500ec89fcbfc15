/*
 * Starts a blocking call on a worker thread, runs a nested event loop until it ends, then joins
 * the worker and returns its result.
 */
#include "mavo3/app/network_call.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <atomic>
#include <thread>

namespace mavo {
namespace {

std::atomic<int> gRunning{0};

}  // namespace

int16_t RunNetworkCall(const std::function<int16_t()>& call) {
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    std::atomic<bool> done{false};
    int16_t result = -1;
    ++gRunning;
    std::thread worker([&] {
        result = call();
        done = true;
        // Queued so that the quit runs on the application object's thread; the guard makes a late
        // one harmless.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard] {
                if (guard)
                    guard->quit();
            },
            Qt::QueuedConnection);
    });
    if (!done)
        loop.exec(QEventLoop::AllEvents);
    // The worker writes to this function's locals, so returning early would leave it dangling
    // references.
    while (!done)  // a quit of the loop from elsewhere
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    --gRunning;
    return result;
}

bool NetworkCallRunning() {
    return gRunning.load() != 0;
}

}  // namespace mavo
