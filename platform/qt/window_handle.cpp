/*
 * Keeps the set of objects that can receive messages, by address. Registering an object ties its
 * removal to its destroyed signal. Posting and removal take the same mutex, so a receiver cannot
 * leave the set between the lookup and the post.
 */
#include "platform/qt/window_handle.h"

#include <QApplication>
#include <QCoreApplication>
#include <mutex>
#include <unordered_set>

namespace mavo::qt {
namespace {

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::unordered_set<const void*>& Registry() {
    static std::unordered_set<const void*> r;
    return r;
}

}  // namespace

QEvent::Type PostedEvent::Type() {
    static const QEvent::Type t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

void RegisterWindow(QObject* o) {
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // Registering again while still in the set adds no second connection.
        if (!Registry().insert(o).second)
            return;
    }
    QObject::connect(o, &QObject::destroyed, [o] { UnregisterWindow(o); });
}

void UnregisterWindow(QObject* o) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(o);
}

bool IsRegistered(MAVO_HWND h) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return h && Registry().count(h) != 0;
}

QWidget* WidgetOf(MAVO_HWND h) {
    if (!h)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (Registry().count(h) == 0) {
            // Not a receiver: accept it only when it is a live top-level widget.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (HandleOf(w) == h)
                    return w;
            return nullptr;
        }
    }
    // A registered object need not be a widget; for one that is not, the cast gives nullptr.
    return qobject_cast<QWidget*>(static_cast<QObject*>(h));
}

bool PostToObject(const PostedMessage& m) {
    // The lock keeps the receiver from being destroyed while the event is queued.
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (!m.window || Registry().count(m.window) == 0)
        return false;
    // Qt owns the event from here and deletes it after delivery, or with the receiver if that goes
    // first.
    QCoreApplication::postEvent(static_cast<QObject*>(m.window), new PostedEvent(m));
    return true;
}

}  // namespace mavo::qt
