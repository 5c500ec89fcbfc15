// Test doubles for the platform services: a message box that expects given
// texts in order and answers them, and an installer that restores the
// previous services when the test ends.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace mavo::testing {

class ScriptedMessageBox : public MessageBoxService {
  public:
    struct Expected {
        std::string text;  // Shift_JIS, compared whole
        int answer;
        unsigned type = ~0u;  // ~0u: any type
    };
    struct Shown {
        MAVO_HWND owner;
        std::string text;
        std::string caption;
        unsigned type;
    };

    // Installs itself; the destructor restores the previous service and fails
    // the running test when an expected box was not shown.
    ScriptedMessageBox();
    ~ScriptedMessageBox() override;

    // Expects a box with this text next; `answer` is what the user presses.
    ScriptedMessageBox& Expect(std::string text, int answer = IDOK, unsigned type = ~0u);
    // Boxes not expected fail the test; with AllowAny they are answered with
    // their default button and only recorded. Boxes may come from any thread
    // (work running off the GUI thread shows them where it runs).
    void AllowAny(bool allow = true) { allowAny_ = allow; }

    int Show(MAVO_HWND owner, std::string_view text, std::string_view caption,
             unsigned type) override;

    const std::vector<Shown>& History() const { return shown_; }
    size_t Pending() const { return expected_.size() - next_; }

  private:
    std::mutex mutex_;
    std::vector<Expected> expected_;
    size_t next_ = 0;
    std::vector<Shown> shown_;
    bool allowAny_ = false;
    MessageBoxService* previous_ = nullptr;
};

// Installs a HeadlessPoster and HeadlessTimers for the scope of a test.
class HeadlessServices {
  public:
    HeadlessServices();
    ~HeadlessServices();
    HeadlessPoster poster;
    HeadlessTimers timers;
    HeadlessWaitCursor cursor;

  private:
    MessagePoster* prevPoster_;
    TimerService* prevTimers_;
    WaitCursorService* prevCursor_;
};

}  // namespace mavo::testing
