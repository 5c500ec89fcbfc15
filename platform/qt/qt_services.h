// Qt implementations of the platform's desktop services: message boxes,
// the wait cursor, posted messages and window timers. QtServices installs all
// four for its lifetime and restores the previous ones afterwards.
#pragma once

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <utility>

#include "platform/ui.h"

class QMessageBox;

namespace mavo::qt {

class QtMessageBox : public MessageBoxService {
  public:
    int Show(MAVO_HWND owner, std::string_view text, std::string_view caption,
             unsigned type) override;
    // The box as it would be shown (for tests and Show itself).
    static std::unique_ptr<QMessageBox> Build(MAVO_HWND owner, std::string_view text,
                                              std::string_view caption, unsigned type);
    // The ID* result of a pressed standard button.
    static int ResultOf(int standardButton);
};

class QtWaitCursor : public WaitCursorService {
  public:
    void Begin() override;
    void End() override;
    int Depth() const { return depth_; }

  private:
    int depth_ = 0;
};

// Posts to windows registered with RegisterWindow(); callable from any thread.
class QtPoster : public MessagePoster {
  public:
    bool Post(const PostedMessage& m) override;
};

// Window timers as QTimers on the program thread; each tick posts
// kTimerMessage (wParam = id) to the window.
class QtTimers : public TimerService {
  public:
    ~QtTimers() override;
    bool SetTimer(MAVO_HWND window, unsigned id, unsigned ms) override;
    bool KillTimer(MAVO_HWND window, unsigned id) override;
    bool IsActive(MAVO_HWND window, unsigned id) const;

  private:
    std::map<std::pair<MAVO_HWND, unsigned>, std::unique_ptr<QTimer>> timers_;
};

class QtServices {
  public:
    QtServices();
    ~QtServices();
    QtServices(const QtServices&) = delete;
    QtServices& operator=(const QtServices&) = delete;

    QtMessageBox messageBox;
    QtWaitCursor waitCursor;
    QtPoster poster;
    QtTimers timers;

  private:
    MessageBoxService* prevBox_;
    WaitCursorService* prevCursor_;
    MessagePoster* prevPoster_;
    TimerService* prevTimers_;
};

}  // namespace mavo::qt
