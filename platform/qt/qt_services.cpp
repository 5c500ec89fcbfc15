/*
 * Serves the program's message boxes, wait cursor, posted messages and timers with Qt objects. Box
 * and cursor calls made on another thread are first carried to the application's thread: a box
 * blocks its caller until it is answered, a cursor change is only queued. Timer ticks and posted
 * messages both end in PostToObject, which looks the window up in the registry, so a window that
 * has gone gets nothing.
 */
#include "platform/qt/qt_services.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>

#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"

namespace mavo::qt {
namespace {

// `order` lists the buttons as the MB_DEFBUTTON flags count them, padded with NoButton; `escape`
// is NoButton where the set names none.
struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton order[3];
    QMessageBox::StandardButton escape;
};

ButtonSet ButtonsOf(unsigned type) {
    using B = QMessageBox;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {B::Ok | B::Cancel, {B::Ok, B::Cancel, B::NoButton}, B::Cancel};
        case MB_ABORTRETRYIGNORE:
            return {B::Abort | B::Retry | B::Ignore, {B::Abort, B::Retry, B::Ignore}, B::NoButton};
        case MB_YESNOCANCEL:
            return {B::Yes | B::No | B::Cancel, {B::Yes, B::No, B::Cancel}, B::Cancel};
        case MB_YESNO:
            return {B::Yes | B::No, {B::Yes, B::No, B::NoButton}, B::NoButton};
        case MB_RETRYCANCEL:
            return {B::Retry | B::Cancel, {B::Retry, B::Cancel, B::NoButton}, B::Cancel};
        default:
            return {B::Ok, {B::Ok, B::NoButton, B::NoButton}, B::Ok};
    }
}

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONSTOP:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Widgets live on the GUI thread: a call from another thread (a network call
// running off it) is carried over and, where it has a result, waited for.
bool OffGuiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() != QCoreApplication::instance()->thread();
}

}  // namespace

int QtMessageBox::ResultOf(int b) {
    switch (b) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Abort:
            return IDABORT;
        case QMessageBox::Retry:
            return IDRETRY;
        case QMessageBox::Ignore:
            return IDIGNORE;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return 0;
    }
}

std::unique_ptr<QMessageBox> QtMessageBox::Build(MAVO_HWND owner, std::string_view text,
                                                 std::string_view caption, unsigned type) {
    auto box = std::make_unique<QMessageBox>(WidgetOf(owner));
    box->setWindowTitle(ToQ(caption));
    box->setText(ToQ(text));
    box->setIcon(IconOf(type));
    const ButtonSet set = ButtonsOf(type);
    box->setStandardButtons(set.buttons);
    int def = 0;
    if ((type & MB_DEFMASK) == MB_DEFBUTTON2)
        def = 1;
    if ((type & MB_DEFMASK) == MB_DEFBUTTON3)
        def = 2;
    // A default beyond the set falls back to the first button: MB_YESNO with MB_DEFBUTTON3 gives
    // def = 2, order[2] is NoButton, so Yes becomes the default.
    if (set.order[def] == QMessageBox::NoButton)
        def = 0;
    box->setDefaultButton(set.order[def]);
    if (set.escape != QMessageBox::NoButton)
        box->setEscapeButton(set.escape);
    return box;
}

int QtMessageBox::Show(MAVO_HWND owner, std::string_view text, std::string_view caption,
                       unsigned type) {
    // The lambda may capture by reference because this thread blocks until the box is answered.
    // The GUI thread must be handling events meanwhile; if it waited for this thread without doing
    // so, neither would go on.
    if (OffGuiThread()) {
        int result = 0;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { result = Show(owner, text, caption, type); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    std::unique_ptr<QMessageBox> box = Build(owner, text, caption, type);
    // A box must be answerable even while its owner is disabled.
    box->setEnabled(true);
    // The wait cursor of a running command must not hide the box's buttons.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    if (waiting)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    ExecModal(*box);
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    QAbstractButton* clicked = box->clickedButton();
    int result = clicked ? ResultOf(box->standardButton(clicked)) : 0;
    // No known button was recorded, so the set's escape button answers, or its first button where
    // there is none: MB_OKCANCEL gives IDCANCEL.
    if (result == 0) {
        const ButtonSet set = ButtonsOf(type);
        result = ResultOf(set.escape != QMessageBox::NoButton ? set.escape : set.order[0]);
    }
    return result;
}

// Queued calls from one thread run in the order they were made, so a Begin stays ahead of its End.
// While an application exists, depth_ changes only on the GUI thread and needs no lock.
void QtWaitCursor::Begin() {
    if (OffGuiThread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { Begin(); }, Qt::QueuedConnection);
        return;
    }
    if (depth_++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtWaitCursor::End() {
    if (OffGuiThread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { End(); }, Qt::QueuedConnection);
        return;
    }
    // Only the End that matches the first Begin restores the cursor: after two Begins, depth_ goes
    // 2, 1, 0. An End too many is ignored, so it cannot take off an override cursor set elsewhere.
    if (depth_ > 0 && --depth_ == 0)
        QGuiApplication::restoreOverrideCursor();
}

bool QtPoster::Post(const PostedMessage& m) {
    return PostToObject(m);
}

QtTimers::~QtTimers() = default;

bool QtTimers::SetTimer(MAVO_HWND window, unsigned id, unsigned ms) {
    if (!IsRegistered(window) || ms == 0)
        return false;
    // A new key gets a null slot, then its timer and one connection. An existing timer is only
    // restarted with the new interval, so its ticks are not doubled.
    auto& slot = timers_[{window, id}];
    if (!slot) {
        slot = std::make_unique<QTimer>();
        QObject::connect(slot.get(), &QTimer::timeout, [window, id] {
            PostToObject(PostedMessage{window, kTimerMessage, id, 0});
        });
    }
    slot->start(static_cast<int>(ms));
    return true;
}

// Destroying the QTimer stops further ticks, but one already posted to the window can still
// arrive.
bool QtTimers::KillTimer(MAVO_HWND window, unsigned id) {
    return timers_.erase({window, id}) != 0;
}

bool QtTimers::IsActive(MAVO_HWND window, unsigned id) const {
    auto it = timers_.find({window, id});
    return it != timers_.end() && it->second->isActive();
}

// The services are declared before the prev pointers, so they are constructed by the time their
// addresses are handed out.
QtServices::QtServices()
    : prevBox_(SetMessageBoxService(&messageBox)),
      prevCursor_(SetWaitCursorService(&waitCursor)),
      prevPoster_(SetMessagePoster(&poster)),
      prevTimers_(SetTimerService(&timers)) {}

QtServices::~QtServices() {
    SetTimerService(prevTimers_);
    SetMessagePoster(prevPoster_);
    SetWaitCursorService(prevCursor_);
    SetMessageBoxService(prevBox_);
}

}  // namespace mavo::qt
