/*
 * Shows toolbar tips by watching the events of the bars, their buttons and the main window.
 * eventFilter() starts a wait when the pointer comes to a button with a command, Poll() ends it
 * when the clock's second has moved on, and Show() places the tip. pending_ is the button waited
 * for and shown_ the one whose tip is up; Hide() clears both, so after a click or key press the
 * next move over a button starts a new wait.
 */
#include "mavo3/app/tool_tip.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

#include "mavo3/app/menu_layout.h"
#include "platform/qt/text.h"

namespace mavo {

unsigned CommandOfButton(const QToolButton* b) {
    if (!b || !b->defaultAction())
        return 0;
    return b->defaultAction()->property("commandId").toUInt();
}

ToolTipController::ToolTipController(QWidget* mainWindow, const QFont& font)
    : QObject(mainWindow), mainWindow_(mainWindow), font_(font) {
    clock_ = [] { return std::time(nullptr); };
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, &ToolTipController::Poll);
    mainWindow_->installEventFilter(this);
}

ToolTipController::~ToolTipController() {
    // The tip window has no parent, so Qt would not delete it along with the main window.
    delete tip_.data();
}

void ToolTipController::Watch(QToolBar* bar) {
    bar->installEventFilter(this);
    // Buttons added to the bar after this call are not watched. Tracking is needed to get moves
    // while no mouse button is held.
    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
        b->installEventFilter(this);
        b->setMouseTracking(true);
    }
    bar->setMouseTracking(true);
}

void ToolTipController::Hide() {
    poll_.stop();
    pending_ = nullptr;
    shown_ = nullptr;
    if (tip_)
        tip_->hide();
}

void ToolTipController::Start(QToolButton* button, const QPoint& globalPos) {
    pending_ = button;
    pointer_ = globalPos;
    startSecond_ = clock_();
    poll_.start();
}

void ToolTipController::Poll() {
    if (!pending_) {
        poll_.stop();
        return;
    }
    // The wait ends at the next change of the second, not after a full one: started at 100.9 it
    // ends soon after 101.0, started at 100.0 it takes about a second.
    if (clock_() <= startSecond_)
        return;
    poll_.stop();
    Show();
}

QToolBar* ToolTipController::BarUnderPointer() const {
    if (!pending_)
        return nullptr;
    auto* bar = qobject_cast<QToolBar*>(pending_->parentWidget());
    if (!bar)
        return nullptr;
    const QRect area(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    return area.contains(pointer_) ? bar : nullptr;
}

void ToolTipController::Show() {
    QPointer<QToolButton> button = pending_;
    // BarUnderPointer() reads pending_, so it must run before the reset below.
    QToolBar* bar = BarUnderPointer();
    pending_ = nullptr;
    if (!button || !bar || !mainWindow_->isActiveWindow())
        return;
    const unsigned id = CommandOfButton(button);
    if (id == 0)
        return;
    const QString text = qt::ToQ(CommandTipText(id));
    if (text.isEmpty())
        return;
    if (!tip_) {
        tip_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        tip_->setObjectName("toolbarTip");
        // Taking the activation would deactivate the main window, and eventFilter() would then
        // hide the tip.
        tip_->setAttribute(Qt::WA_ShowWithoutActivating);
        tip_->setFont(font_);
        tip_->setStyleSheet(
            "QLabel { background-color: rgb(255,255,232); color: black;"
            " border: 1px solid black; padding: 1px 0px 0px 2px; }");
        tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    tip_->setText(text);
    const QFontMetrics fm(font_);
    // For a text 60 pixels wide, with an average character of 7 and a font height of 14, the label
    // is 70 by 19.
    tip_->setFixedSize(fm.horizontalAdvance(text) + fm.averageCharWidth() + 3, fm.height() + 5);
    tip_->move(pointer_ + QPoint(0, 20));
    tip_->show();
    shown_ = button;
}

bool ToolTipController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowDeactivate:
            if (watched == mainWindow_)
                Hide();
            break;
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->buttons() != Qt::NoButton) {
                Hide();
                break;
            }
            auto* button = qobject_cast<QToolButton*>(watched);
            if (auto* bar = qobject_cast<QToolBar*>(watched)) {
                // A move a button did not take reaches its bar too.
                auto* under = qobject_cast<QToolButton*>(bar->childAt(me->position().toPoint()));
                if (under && (under == shown_ || under == pending_))
                    break;
            }
            if (!button || CommandOfButton(button) == 0) {
                // Over the bar itself or a gap: no tip.
                if (watched != mainWindow_)
                    Hide();
                break;
            }
            if (button == shown_ || button == pending_) {
                // Only the position is updated, so small moves do not restart the wait and a
                // pending tip comes up at the last one.
                pointer_ = me->globalPosition().toPoint();
                break;
            }
            // Hide() clears pending_ and stops the timer, so it has to come before Start().
            Hide();
            Start(button, me->globalPosition().toPoint());
            break;
        }
        case QEvent::Leave:
            if (watched != mainWindow_)
                Hide();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            Hide();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace mavo
