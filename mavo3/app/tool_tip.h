// Toolbar tips: after the pointer rests on a button until the clock's seconds
// value has moved on by one, a small pop-up below the pointer shows the text
// after the "\n" of the button command's prompt.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <ctime>
#include <functional>

#include "mavo3/app/list_font.h"

namespace mavo {

class ToolTipController : public QObject {
  public:
    // `mainWindow` must be active for a tip to show.
    ToolTipController(QWidget* mainWindow, const QFont& font);
    ~ToolTipController() override;

    void Watch(QToolBar* bar);
    // The clock tips wait on (seconds); the system clock by default.
    void SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

    // The tip window (nullptr before the first tip).
    QLabel* TipWindow() const { return tip_; }
    bool TipShown() const { return tip_ && tip_->isVisible(); }
    void Hide();
    // One step of the wait (the timer calls it; tests too).
    void Poll();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Start(QToolButton* button, const QPoint& globalPos);
    void Show();
    QToolBar* BarUnderPointer() const;

    QWidget* mainWindow_;
    QFont font_;
    QPointer<QLabel> tip_;
    QPointer<QToolButton> pending_;  // waiting for its second
    QPointer<QToolButton> shown_;    // whose tip is up
    QPoint pointer_;
    std::time_t startSecond_ = 0;
    QTimer poll_;
    std::function<std::time_t()> clock_;
};

// The command id a toolbar button stands for (0 when none).
unsigned CommandOfButton(const QToolButton* b);

}  // namespace mavo
