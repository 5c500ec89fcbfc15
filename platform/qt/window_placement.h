// Where top-level windows go on the desktop: within the screen's available
// area (the part that panels and docks leave free), and dialogs centred on
// the window that opened them.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace mavo::qt {

// The frame rectangle `frame` moved (and made smaller when it is larger) so
// that it lies within `available`. A window that fits stays where it is;
// one whose bottom edge would pass the area's bottom goes to the area's top,
// one whose right edge would pass the area's right side goes to its left,
// and one above or left of the area is brought inside.
QRect FitWithin(QRect frame, const QRect& available);

// Places the top-level window `w`, not shown yet, with its frame's top-left
// corner at `topLeft` of the screen that holds that point (the primary
// screen when none does), as FitWithin moves it.
void PlaceWithinScreen(QWidget& w, QPoint topLeft);

// Moves the shown window `w` as FitWithin does with the frame it has now
// (the window manager's frame is known only once a window is shown).
void KeepWithinScreen(QWidget& w);

// The frame's top-left corner of `w` in its normal (not maximised or
// minimised) state: what PlaceWithinScreen takes to put it back there.
QPoint NormalFramePosition(const QWidget& w);

// Centres the dialog `d` on `owner` (on the screen when there is none) and
// keeps it within the screen's available area.
void CentreOn(QWidget& d, const QWidget* owner);

}  // namespace mavo::qt
