// Window handles of the platform interfaces (MAVO_HWND) for Qt objects.
// A window registers itself to receive posted messages and timers; a handle
// of an object that is gone, or was never registered, reaches nothing.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "platform/types.h"
#include "platform/ui.h"

namespace mavo::qt {

inline MAVO_HWND HandleOf(QObject* o) {
    return static_cast<MAVO_HWND>(o);
}

// Registers `o` as a receiver of posted messages (until it is destroyed).
void RegisterWindow(QObject* o);
void UnregisterWindow(QObject* o);
bool IsRegistered(MAVO_HWND h);
// The widget behind a handle, when it is a registered widget or the top-level
// widget it was taken from; nullptr otherwise.
QWidget* WidgetOf(MAVO_HWND h);

// The event that carries a posted (message, wParam, lParam).
class PostedEvent : public QEvent {
  public:
    explicit PostedEvent(const PostedMessage& m) : QEvent(Type()), message_(m) {}
    static QEvent::Type Type();
    const PostedMessage& Message() const { return message_; }

  private:
    PostedMessage message_;
};

// Delivers a message to a registered receiver now, on the calling thread's
// queue; false when the handle is not a registered receiver.
bool PostToObject(const PostedMessage& m);

}  // namespace mavo::qt
