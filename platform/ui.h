// Desktop services that need a display in the program: message boxes, the wait
// cursor, posting a message to a window and window timers.
//
// Each service is a small interface with a default implementation that needs no
// display. The program installs Qt implementations at start-up; tests install
// scripted ones (platform/testing/). All texts are Shift_JIS.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace mavo {

// Message-box type bits and results, numbered as on the original desktop so
// that types can be stored and compared as plain numbers.
enum : unsigned {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_RETRYCANCEL = 0x0005,
    MB_TYPEMASK = 0x000F,
    MB_ICONSTOP = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONINFORMATION = 0x0040,
    MB_ICONMASK = 0x00F0,
    MB_DEFBUTTON1 = 0x0000,
    MB_DEFBUTTON2 = 0x0100,
    MB_DEFBUTTON3 = 0x0200,
    MB_DEFMASK = 0x0F00,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The button a box of this type answers when the user just presses Enter.
int DefaultButton(unsigned type);

class MessageBoxService {
  public:
    virtual ~MessageBoxService() = default;
    // Shows a modal box owned by `owner` (nullptr: the desktop). `caption` empty
    // means the box has no caption of its own. Returns an ID* result.
    virtual int Show(MAVO_HWND owner, std::string_view text, std::string_view caption,
                     unsigned type) = 0;
};

// Without a display: writes "MessageBox: <text as UTF-8>" to standard error and
// returns the default button.
class HeadlessMessageBox : public MessageBoxService {
  public:
    int Show(MAVO_HWND owner, std::string_view text, std::string_view caption,
             unsigned type) override;
};

class WaitCursorService {
  public:
    virtual ~WaitCursorService() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

class HeadlessWaitCursor : public WaitCursorService {
  public:
    void Begin() override { ++depth_; }
    void End() override {
        if (depth_ > 0)
            --depth_;
    }
    int Depth() const { return depth_; }

  private:
    int depth_ = 0;
};

// A message posted to a window: (message, wParam, lParam), as on the desktop.
struct PostedMessage {
    MAVO_HWND window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class MessagePoster {
  public:
    virtual ~MessagePoster() = default;
    // Queues the message for the window's thread. Callable from any thread.
    virtual bool Post(const PostedMessage& m) = 0;
};

// Without a display: a thread-safe queue that the owner drains.
class HeadlessPoster : public MessagePoster {
  public:
    bool Post(const PostedMessage& m) override;
    std::vector<PostedMessage> TakeAll();
    // Waits up to `timeoutMs` for at least one message; returns what is queued.
    std::vector<PostedMessage> WaitAndTakeAll(int timeoutMs);

  private:
    std::mutex mutex_;
    std::deque<PostedMessage> queue_;
    std::condition_variable cv_;
};

// Window timers: SetTimer(window, id, ms) delivers `kTimerMessage` (wParam = id)
// to the window every `ms` milliseconds until KillTimer.
inline constexpr uint32_t kTimerMessage = 0x0113;

class TimerService {
  public:
    virtual ~TimerService() = default;
    virtual bool SetTimer(MAVO_HWND window, unsigned id, unsigned ms) = 0;
    virtual bool KillTimer(MAVO_HWND window, unsigned id) = 0;
};

// Without a display: timers are recorded; Fire() delivers due ones through the
// poster (tests drive time explicitly).
class HeadlessTimers : public TimerService {
  public:
    bool SetTimer(MAVO_HWND window, unsigned id, unsigned ms) override;
    bool KillTimer(MAVO_HWND window, unsigned id) override;
    struct Timer {
        MAVO_HWND window;
        unsigned id;
        unsigned ms;
    };
    std::vector<Timer> Active() const;
    // Posts one tick of every active timer through Poster().
    void FireAll();

  private:
    mutable std::mutex mutex_;
    std::vector<Timer> timers_;
};

// The services in force. Each setter returns the previous one so that a test
// can restore it; passing nullptr restores the headless default.
MessageBoxService& MessageBoxes();
WaitCursorService& WaitCursor();
MessagePoster& Poster();
TimerService& Timers();
MessageBoxService* SetMessageBoxService(MessageBoxService* s);
WaitCursorService* SetWaitCursorService(WaitCursorService* s);
MessagePoster* SetMessagePoster(MessagePoster* s);
TimerService* SetTimerService(TimerService* s);

// Shorthands over the services in force.
int ShowMessageBox(MAVO_HWND owner, std::string_view text, std::string_view caption, unsigned type);
bool PostToWindow(MAVO_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// RAII wait cursor for the duration of a blocking operation.
class WaitCursorScope {
  public:
    WaitCursorScope() { WaitCursor().Begin(); }
    ~WaitCursorScope() { WaitCursor().End(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

}  // namespace mavo
