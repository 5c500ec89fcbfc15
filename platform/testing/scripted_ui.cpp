/*
 * Stands in for the message box and other desktop services during a test. Expect queues boxes,
 * Show records each one shown and works through the queue with next_, and the destructor fails the
 * test for those left over. Failure texts are turned into UTF-8 so that they can be read.
 */
#include "platform/testing/scripted_ui.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"

namespace mavo::testing {

ScriptedMessageBox::ScriptedMessageBox() {
    previous_ = SetMessageBoxService(this);
}

ScriptedMessageBox::~ScriptedMessageBox() {
    SetMessageBoxService(previous_);
    for (size_t i = next_; i < expected_.size(); ++i)
        ADD_FAILURE() << "message box not shown: \"" << SjisToUtf8(expected_[i].text) << "\"";
}

ScriptedMessageBox& ScriptedMessageBox::Expect(std::string text, int answer, unsigned type) {
    expected_.push_back({std::move(text), answer, type});
    return *this;
}

int ScriptedMessageBox::Show(MAVO_HWND owner, std::string_view text, std::string_view caption,
                             unsigned type) {
    std::lock_guard lock(mutex_);
    shown_.push_back({owner, std::string(text), std::string(caption), type});
    if (next_ < expected_.size()) {
        const Expected& e = expected_[next_];
        if (e.text == text) {
            ++next_;
            if (e.type != ~0u) {
                EXPECT_EQ(e.type, type) << "type of box \"" << SjisToUtf8(text) << "\"";
            }
            return e.answer;
        }
        // A wrong text still uses up the entry, so one odd box does not upset the rest: expecting
        // A then B, a shown X gets A's answer and B matches next. With AllowAny the entry stays
        // pending and X gets its default button.
        if (!allowAny_) {
            ADD_FAILURE() << "message box \"" << SjisToUtf8(text) << "\" shown, expected \""
                          << SjisToUtf8(e.text) << "\"";
            ++next_;
            return e.answer;
        }
    } else if (!allowAny_) {
        ADD_FAILURE() << "unexpected message box \"" << SjisToUtf8(text) << "\"";
    }
    return DefaultButton(type);
}

HeadlessServices::HeadlessServices()
    : prevPoster_(SetMessagePoster(&poster)),
      prevTimers_(SetTimerService(&timers)),
      prevCursor_(SetWaitCursorService(&cursor)) {}

HeadlessServices::~HeadlessServices() {
    SetMessagePoster(prevPoster_);
    SetTimerService(prevTimers_);
    SetWaitCursorService(prevCursor_);
}

}  // namespace mavo::testing
