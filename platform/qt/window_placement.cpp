/*
 * Computes in frame rectangles, the client area plus the window manager's border. move() takes the
 * frame's corner, but resize() takes a client size, so the border is taken off again there. Before
 * a window is shown its border is borrowed from another window; afterwards it is read from the
 * window itself.
 */
#include "platform/qt/window_placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace mavo::qt {
namespace {

// The room a window manager's frame takes around a client area, as the
// program's windows already on screen have it (none on the offscreen
// platform and before the first window is shown).
QMargins FrameRoom() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized())
            continue;
        const QRect f = w->frameGeometry(), g = w->geometry();
        // A window whose frame equals its client area shows no border, so the search goes on to
        // the next.
        if (f != g)
            return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                            f.bottom() - g.bottom());
    }
    return {};
}

QRect AvailableAt(QPoint p) {
    QScreen* s = QGuiApplication::screenAt(p);
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

}  // namespace

QRect FitWithin(QRect frame, const QRect& available) {
    if (!available.isValid())
        return frame;
    // Shrinking first makes the moves below sufficient: at the area's corner the frame then fits.
    // In an area of 1920 by 1040 at (0, 0), a 600 by 400 frame at (1500, 300) has its right edge
    // at 2099, past 1919, and moves to (0, 300).
    frame.setWidth(std::min(frame.width(), available.width()));
    frame.setHeight(std::min(frame.height(), available.height()));
    if (frame.bottom() > available.bottom() || frame.top() < available.top())
        frame.moveTop(available.top());
    if (frame.right() > available.right() || frame.left() < available.left())
        frame.moveLeft(available.left());
    return frame;
}

void PlaceWithinScreen(QWidget& w, QPoint topLeft) {
    const QMargins room = w.isVisible() ? QMargins() : FrameRoom();
    const QRect frame(topLeft, w.size().grownBy(room));
    const QRect fitted = FitWithin(frame, AvailableAt(topLeft));
    if (fitted.size() != frame.size())
        w.resize(fitted.size().shrunkBy(room));
    w.move(fitted.topLeft());
}

void KeepWithinScreen(QWidget& w) {
    const QRect frame = w.frameGeometry();
    const QRect fitted = FitWithin(frame, AvailableAt(frame.topLeft()));
    // The border keeps its size, so the client area gives up the whole excess: a frame cut from
    // 1100 to 1040 high takes 60 off it.
    if (fitted.size() != frame.size())
        w.resize(w.size() - (frame.size() - fitted.size()));
    if (fitted.topLeft() != frame.topLeft())
        w.move(fitted.topLeft());
}

QPoint NormalFramePosition(const QWidget& w) {
    if (w.isMaximized() || w.isMinimized() || w.isFullScreen()) {
        // The restored rectangle is known as a client area only.
        const QRect normal = w.normalGeometry();
        const QPoint offset = w.geometry().topLeft() - w.frameGeometry().topLeft();
        return normal.topLeft() - offset;
    }
    return w.frameGeometry().topLeft();
}

void CentreOn(QWidget& d, const QWidget* owner) {
    const QSize size = d.size().expandedTo(d.sizeHint());
    const QRect area = owner && owner->isVisible()
                           ? owner->frameGeometry()
                           : AvailableAt(owner ? owner->geometry().center() : QPoint());
    QRect r(QPoint(), size);
    r.moveCenter(area.center());
    // Only the position is applied, so a dialog larger than the available area keeps its size.
    d.move(FitWithin(r, AvailableAt(area.center())).topLeft());
}

}  // namespace mavo::qt
