/*
 * Tests the toolkit-free user interface layer: message boxes, posted messages, timers and the wait
 * cursor. Without a service in place, a message box writes to stderr and answers its default
 * button; `ScriptedMessageBox` answers from a list instead. `HeadlessServices` takes posts and
 * timer ticks into a queue that the tests empty with `TakeAll` or `WaitAndTakeAll`.
 */
#include "platform/ui.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/testing/scripted_ui.h"

namespace mavo {
namespace {

TEST(UiTest, DefaultButtonTable) {
    const std::pair<unsigned, int> cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (auto [type, want] : cases)
        EXPECT_EQ(DefaultButton(type), want) << type;
}

TEST(UiTest, HeadlessMessageBoxWritesUtf8LineAndAnswersDefault) {
    ::testing::internal::CaptureStderr();
    // The text goes in as Shift_JIS bytes and has to come out on stderr as UTF-8.
    int r = ShowMessageBox(nullptr, "\x8e\xf3\x90\x4d\xc4\xda\xb2", "", MB_YESNO | MB_DEFBUTTON2);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "MessageBox: 受信ﾄﾚｲ\n");
    EXPECT_EQ(r, IDNO);
}

TEST(UiTest, ScriptedMessageBoxAnswersInOrder) {
    testing::ScriptedMessageBox boxes;
    // The second box is expected without a type, so showing it with `MB_OKCANCEL` is accepted.
    boxes.Expect("first", IDNO, MB_YESNO | MB_ICONQUESTION).Expect("second", IDCANCEL);
    EXPECT_EQ(ShowMessageBox(nullptr, "first", "Mavo3", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(ShowMessageBox(nullptr, "second", "Mavo3", MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(boxes.History().size(), 2u);
    EXPECT_EQ(boxes.History()[0].caption, "Mavo3");
    EXPECT_EQ(boxes.Pending(), 0u);
}

TEST(UiTest, ScriptedMessageBoxFailsOnUnexpectedAndMissingBoxes) {
    EXPECT_NONFATAL_FAILURE(
        {
            testing::ScriptedMessageBox boxes;
            ShowMessageBox(nullptr, "surprise", "", MB_OK);
        },
        "unexpected message box \"surprise\"");
    // The failure arises when `boxes` is destroyed with a step left over, so the object has to
    // live inside the macro's block.
    EXPECT_NONFATAL_FAILURE(
        {
            testing::ScriptedMessageBox boxes;
            boxes.Expect("never");
        },
        "message box not shown: \"never\"");
}

TEST(UiTest, PostingIsThreadSafeAndKeepsOrderPerThread) {
    testing::HeadlessServices services;
    constexpr int kThreads = 8, kEach = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The window handle carries the thread number, 1 to 8, and both parameters carry the
            // counter, so each message tells who sent it and when in that thread's order.
            for (int i = 0; i < kEach; ++i)
                PostToWindow(reinterpret_cast<MAVO_HWND>(uintptr_t(t + 1)), 0x502, i, -i);
        });
    for (auto& th : threads)
        th.join();
    auto all = services.poster.TakeAll();
    ASSERT_EQ(all.size(), size_t(kThreads * kEach));
    // Holds the next counter expected from each thread; slot 0 stays unused. Threads may
    // interleave freely, but thread 3's messages must still read 0, 1, 2 and so on.
    std::vector<int> next(kThreads + 1, 0);
    for (const auto& m : all) {
        int t = static_cast<int>(reinterpret_cast<uintptr_t>(m.window));
        EXPECT_EQ(m.wParam, uintptr_t(next[t]));
        EXPECT_EQ(m.lParam, -next[t]);
        ++next[t];
    }
    EXPECT_TRUE(services.poster.TakeAll().empty());
}

TEST(UiTest, WaitAndTakeWakesOnPostFromAnotherThread) {
    testing::HeadlessServices services;
    // The post may come before or during the wait; either way the message has to be returned
    // within 5000 ms.
    std::thread poster([] { PostToWindow(nullptr, 0x522, 0, 0); });
    auto got = services.poster.WaitAndTakeAll(5000);
    poster.join();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 0x522u);
}

TEST(UiTest, HeadlessTimersTickThroughThePoster) {
    testing::HeadlessServices services;
    MAVO_HWND w = reinterpret_cast<MAVO_HWND>(uintptr_t(9));
    // Neither interval can run out during the test; `FireAll` produces the tick. One message then
    // proves that the second call replaced the first timer.
    ASSERT_TRUE(Timers().SetTimer(w, 1, 60000));
    ASSERT_TRUE(Timers().SetTimer(w, 1, 30000));  // same id: replaced
    EXPECT_EQ(services.timers.Active().size(), 1u);
    services.timers.FireAll();
    auto got = services.poster.TakeAll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, kTimerMessage);
    EXPECT_EQ(got[0].wParam, 1u);
    EXPECT_TRUE(Timers().KillTimer(w, 1));
    EXPECT_FALSE(Timers().KillTimer(w, 1));
}

TEST(UiTest, WaitCursorScopeNests) {
    testing::HeadlessServices services;
    {
        WaitCursorScope a;
        WaitCursorScope b;
        EXPECT_EQ(services.cursor.Depth(), 2);
    }
    EXPECT_EQ(services.cursor.Depth(), 0);
}

}  // namespace
}  // namespace mavo
