// The notification window offscreen over a scripted host: the POP3 count is
// a number the test sets, the timer "minute" a few milliseconds.
#include "mavo3/notify/post_window.h"

#include <QtTest/qtestspontaneevent.h>
#include <QCloseEvent>
#include <QPushButton>
#include <atomic>
#include <mutex>
#include <vector>

#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/text.h"
#include "tests/support/gui_support.h"

namespace mavo::notify {
namespace {

using mavo::testing::App;
using mavo::testing::Pump;
using mavo::testing::PumpUntil;

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Stands in for the main window and its connection. The state is 1 when idle and 2 when busy. The
// count call runs off the test's thread, so the two values it reads, waiting and hold, are atomic;
// the other fields belong to the test's thread.
class FakeHost : public PostHost {
  public:
    bool Busy() const override { return state == 2; }
    void SetBusy(bool busy) override {
        if (busy)
            state = 2;
        else if (state == 2)
            state = 1;
    }
    int MailCheckMinutes() const override { return mailChkTime; }
    bool PopUpNotice() const override { return postTop; }
    std::string NoticeName() const override { return res::Sjis("山田"); }
    void SetStatusText(const std::string& sjis) override { status.push_back(sjis); }
    void RefreshCommandStates() override { ++refreshes; }
    std::function<int16_t()> CountCall() override {
        // Counted when the call is handed out, before it runs, so a test can see that a check was
        // asked for while its result is still pending.
        ++checks;
        // The callable keeps a pointer to the host, which therefore has to outlive a running
        // check.
        return [this]() -> int16_t {
            // Keeps a check running until the test lets go. The count is read afterwards, so a
            // value set during the hold is the one returned.
            while (hold)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return static_cast<int16_t>(waiting.load());
        };
    }
    void ReceiveMail() override { ++receives; }

    int state = 1;
    int mailChkTime = 3;
    bool postTop = true;
    // Mail on the pretend server; a negative number plays a failed check.
    std::atomic<int> waiting{0};
    std::atomic<bool> hold{false};
    std::vector<std::string> status;
    int refreshes = 0, checks = 0, receives = 0;
};

// Holds the host and installs a message poster for the length of one test. The windows are locals
// of the test bodies, so they are destroyed before the host and the poster they work with.
class PostWindowTest : public ::testing::Test {
  protected:
    PostWindowTest() {
        App();
        previous_ = SetMessagePoster(&poster_);
    }
    // The poster dies with the fixture, so the former one has to be put back or the global pointer
    // would dangle.
    ~PostWindowTest() override { SetMessagePoster(previous_); }

    // A window whose "minute" never comes by itself unless asked.
    std::unique_ptr<PostWindow> Make(int tickMs = 3600000,
                                     PostWindow::TrayUse tray = PostWindow::TrayUse::Never) {
        // The default tick is 3600000 ms, an hour, far beyond the length of a test.
        PostWindow::Options o;
        o.tickMs = tickMs;
        o.tray = tray;
        return std::make_unique<PostWindow>(host_, o);
    }
    // Runs one whole check. The first Pump delivers the message, since until then Checking is
    // still false and the wait would end at once; the last one delivers whatever the result
    // posted. A failed assertion here leaves just this helper, not the calling test.
    void Check(PostWindow& w) {
        PostToWindow(w.Handle(), MSG_CHECK_MAIL, 0, 0);
        Pump();
        ASSERT_TRUE(PumpUntil([&] { return !w.Checking(); }));
        Pump();
    }
    static QString Title(int n) { return Q("Mavo3ﾎﾟｽﾄ - [") + QString::number(n) + Q("]通"); }

    FakeHost host_;
    qt::QtPoster poster_;
    MessagePoster* previous_;
};

TEST_F(PostWindowTest, ThreeAtConnectThenTwoMoreUpdateTheOpenNotice) {
    host_.waiting = 3;
    auto w = Make();
    EXPECT_EQ(w->windowTitle(), Q("Mavo3ﾎﾟｽﾄ"));
    EXPECT_EQ(w->Icon(), PostIcon::Initial);
    ASSERT_TRUE(w->Start());
    EXPECT_TRUE(w->isMinimized());
    // MSG_MAIL_COUNT 0 at once, then the first check runs.
    EXPECT_EQ(w->Icon(), PostIcon::NoMail);
    // The notice appears when the result has been handled, so the lines below can look at the
    // final state.
    ASSERT_TRUE(PumpUntil([&] { return w->Notice() != nullptr; }));
    EXPECT_EQ(host_.checks, 1);
    EXPECT_EQ(w->Icon(), PostIcon::NewMail);
    EXPECT_EQ(w->windowTitle(), Title(3));
    EXPECT_EQ(w->accessibleName(), Title(3));
    EXPECT_EQ(host_.state, 1);
    EXPECT_EQ(host_.refreshes, 1);
    ASSERT_GE(host_.status.size(), 2u);
    // The last two texts are the ones set around the check: checking, then ready again.
    EXPECT_EQ(host_.status[host_.status.size() - 2], res::Sjis("新着ﾒｰﾙﾁｪｯｸ中..."));
    EXPECT_EQ(host_.status.back(), res::Sjis("ﾚﾃﾞｨ"));

    PostNotice* notice = w->Notice();
    EXPECT_EQ(notice->windowTitle(), Q("Mavo3ﾎﾟｽﾄからのお知らせ"));
    EXPECT_EQ(notice->MessageText()->text(), Q("山田 さん宛に\n新しいﾒｰﾙが 3 通届きました。"));
    EXPECT_EQ(notice->TotalText()->text(), Q("総数： 3 通"));
    EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(notice->ReadButton()->text(), Q("読込(&R)"));
    EXPECT_EQ(notice->ReadButton()->accessibleName(), Q("読込"));
    EXPECT_EQ(notice->OkButton()->accessibleName(), Q("OK"));

    host_.waiting = 5;
    Check(*w);
    // The open notice is reused. Its message names the newly arrived mail, 5 - 3 = 2, while its
    // total grows from 3 to 5.
    ASSERT_EQ(w->Notice(), notice);
    EXPECT_EQ(notice->MessageText()->text(), Q("山田 さん宛に\n新しいﾒｰﾙが 2 通届きました。"));
    EXPECT_EQ(notice->TotalText()->text(), Q("総数： 5 通"));
    EXPECT_EQ(w->windowTitle(), Title(5));

    // Nothing new: no notice change, no refresh.
    Check(*w);
    EXPECT_EQ(notice->Total(), 5);
    // Three checks have run, but just the two that found new mail refreshed the commands.
    EXPECT_EQ(host_.refreshes, 2);
}

TEST_F(PostWindowTest, WithoutPostTopOnlyTheIconAndTitleChange) {
    host_.postTop = false;
    host_.waiting = 2;
    auto w = Make();
    ASSERT_TRUE(w->Start());
    // Checking alone is also false before the check begins, so the number of checks is tested with
    // it.
    ASSERT_TRUE(PumpUntil([&] { return host_.checks == 1 && !w->Checking(); }));
    // Gives a notice the chance to open, so that finding none afterwards means something.
    Pump();
    EXPECT_EQ(w->Icon(), PostIcon::NewMail);
    EXPECT_EQ(w->windowTitle(), Title(2));
    EXPECT_EQ(w->Notice(), nullptr);
}

TEST_F(PostWindowTest, AReceiveReportsWhatIsLeftAndTheNextCheckFindsNothingNew) {
    host_.waiting = 3;
    auto w = Make();
    ASSERT_TRUE(w->Start());
    ASSERT_TRUE(PumpUntil([&] { return w->Notice() != nullptr; }));
    // The receive took everything (MailDel on) and posts MSG_MAIL_COUNT 0.
    host_.waiting = 0;
    PostToWindow(w->Handle(), MSG_MAIL_COUNT, 0, 0);
    // A posted count of 0 closes the notice.
    ASSERT_TRUE(PumpUntil([&] { return w->Notice() == nullptr; }));
    EXPECT_EQ(w->Icon(), PostIcon::NoMail);
    EXPECT_EQ(w->windowTitle(), Title(0));
    // The posted 0 became the known count, so a server that also says 0 is no change. Had the
    // window kept 3, this would look like mail removed elsewhere.
    Check(*w);
    EXPECT_EQ(w->Icon(), PostIcon::NoMail);
    EXPECT_EQ(w->Notice(), nullptr);
    EXPECT_EQ(host_.refreshes, 1);
}

TEST_F(PostWindowTest, MailRemovedElsewhereFollowsTheServerAndAnnouncesNothing) {
    host_.waiting = 5;
    auto w = Make();
    ASSERT_TRUE(w->Start());
    ASSERT_TRUE(PumpUntil([&] { return w->Notice() != nullptr; }));
    PostNotice* notice = w->Notice();
    host_.waiting = 2;
    Check(*w);
    EXPECT_EQ(w->windowTitle(), Title(2));
    EXPECT_EQ(w->Icon(), PostIcon::NewMail);  // two still wait
    ASSERT_EQ(w->Notice(), notice);
    // The title follows the server down to 2, while the notice keeps the total it has announced.
    EXPECT_EQ(notice->TotalText()->text(), Q("総数： 5 通"));
    // A drop in the count does not refresh the commands.
    EXPECT_EQ(host_.refreshes, 1);
    host_.waiting = 0;
    // Unlike a posted count of 0, a check that finds 0 leaves the notice open; the same one is
    // used again below.
    Check(*w);
    EXPECT_EQ(w->windowTitle(), Title(0));
    EXPECT_EQ(w->Icon(), PostIcon::NoMail);
    // One arriving after that is announced as one.
    host_.waiting = 1;
    Check(*w);
    EXPECT_EQ(notice->MessageText()->text(), Q("山田 さん宛に\n新しいﾒｰﾙが 1 通届きました。"));
    // The total adds up arrivals, 5 + 1 = 6, and does not go down with the server's count, which
    // is now 1.
    EXPECT_EQ(notice->TotalText()->text(), Q("総数： 6 通"));
}

TEST_F(PostWindowTest, AFailedCheckChangesNothing) {
    host_.waiting = -1;
    auto w = Make();
    ASSERT_TRUE(w->Start());
    ASSERT_TRUE(PumpUntil([&] { return host_.checks == 1 && !w->Checking(); }));
    Pump();
    EXPECT_EQ(w->Icon(), PostIcon::NoMail);
    EXPECT_EQ(w->windowTitle(), Title(0));
    // A failed check also has to release the connection, or later checks would find it busy. The 0
    // set at the start stays in the title.
    EXPECT_EQ(host_.state, 1);
}

TEST_F(PostWindowTest, TimerChecksEveryMailChkTimeTicksAndWaitsWhileBusy) {
    host_.mailChkTime = 3;
    // A minute lasts 15 ms here, so three ticks take about 45 ms and the waits below have ample
    // room.
    auto w = Make(15);
    ASSERT_TRUE(w->Start());
    ASSERT_TRUE(PumpUntil([&] { return host_.checks == 1 && !w->Checking(); }));
    // Three ticks to the next check.
    ASSERT_TRUE(PumpUntil([&] { return host_.checks == 2; }, 3000));
    ASSERT_TRUE(PumpUntil([&] { return !w->Checking(); }));
    // A receive is running: ticks pass, the counter grows, nothing is asked.
    host_.state = 2;
    // Going past 3 shows that the counter is not reset while the host is busy.
    ASSERT_TRUE(PumpUntil([&] { return w->Minutes() >= 5; }, 3000));
    EXPECT_EQ(host_.checks, 2);
    // The first tick after it asks at once.
    host_.state = 1;
    ASSERT_TRUE(PumpUntil([&] { return host_.checks == 3; }, 3000));
    ASSERT_TRUE(PumpUntil([&] { return !w->Checking(); }));
    // The check reset the counter, but ticks go on while the test waits, so a small number is
    // accepted instead of 0.
    EXPECT_LE(w->Minutes(), 2);
    // A check asked for while busy waits for the next tick.
    host_.state = 2;
    // The request is kept, not dropped: no check is counted now, and one follows when the host is
    // idle again.
    w->CheckMail();
    EXPECT_EQ(host_.checks, 3);
    host_.state = 1;
    ASSERT_TRUE(PumpUntil([&] { return host_.checks == 4; }, 1000));
    ASSERT_TRUE(PumpUntil([&] { return !w->Checking(); }));
}

TEST_F(PostWindowTest, OpeningReceivesUnlessBusyOrTheNoticeIsOpen) {
    host_.waiting = 1;
    auto w = Make();
    ASSERT_TRUE(w->Start());
    ASSERT_TRUE(PumpUntil([&] { return w->Notice() != nullptr; }));
    // The notice is open: opening brings it forward and does not receive.
    w->Open();
    EXPECT_EQ(host_.receives, 0);
    // So does the window's one menu item.
    ASSERT_EQ(w->SystemMenu()->actions().size(), 1);
    EXPECT_EQ(w->SystemMenu()->actions()[0]->text(), Q("ﾎﾟｽﾄを開ける(&O)..."));
    w->SystemMenu()->actions()[0]->trigger();
    EXPECT_EQ(host_.receives, 0);
    // "OK" closes the notice only.
    w->Notice()->OkButton()->click();
    Pump();
    EXPECT_EQ(w->Notice(), nullptr);
    EXPECT_EQ(host_.receives, 0);
    // Restoring the window receives; the window stays an icon.
    w->showNormal();
    Pump();
    EXPECT_EQ(host_.receives, 1);
    // The window goes back to an icon through the event loop, so this has to be waited for.
    ASSERT_TRUE(PumpUntil([&] { return w->isMinimized(); }));
    // Busy: nothing happens.
    host_.state = 2;
    w->Open();
    // An opening refused while busy is not made up for later: the count below rises just for the
    // read button.
    EXPECT_EQ(host_.receives, 1);
    host_.state = 1;
    // "読込(&R)" closes the notice and receives.
    host_.waiting = 2;
    Check(*w);
    ASSERT_NE(w->Notice(), nullptr);
    w->Notice()->ReadButton()->click();
    Pump();
    EXPECT_EQ(w->Notice(), nullptr);
    EXPECT_EQ(host_.receives, 2);
    // The window has no Close: the user's is refused.
    QCloseEvent userClose;
    // Qt marks events from the window system as spontaneous. One built by hand is not, so the mark
    // is set to make it pass for the user's own close.
    QSpontaneKeyEvent::setSpontaneous(&userClose);
    // QWidget makes event protected, while it is public in QObject; the call is virtual and still
    // reaches the window.
    static_cast<QObject*>(w.get())->event(&userClose);
    EXPECT_FALSE(userClose.isAccepted());
    EXPECT_TRUE(w->isVisible());
    w->Stop();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->Running());
}

TEST_F(PostWindowTest, TrayIconShowsTheSameStatesAndItsClickOpens) {
    host_.waiting = 4;
    auto w = Make(3600000, PostWindow::TrayUse::Always);
    ASSERT_NE(w->Tray(), nullptr);
    ASSERT_TRUE(w->Start());
    ASSERT_TRUE(PumpUntil([&] { return w->Notice() != nullptr; }));
    EXPECT_EQ(w->Tray()->toolTip(), Title(4));
    EXPECT_FALSE(w->Tray()->icon().isNull());
    EXPECT_EQ(w->Tray()->contextMenu(), w->SystemMenu());
    // With the notice open, a click would just bring it forward, so it is closed first.
    w->Notice()->OkButton()->click();
    Pump();
    // The signal is emitted by hand in place of a real click. A plain click opens and receives; a
    // request for the context menu must not.
    emit w->Tray()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(host_.receives, 1);
    emit w->Tray()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(host_.receives, 1);
    w->Stop();
    EXPECT_FALSE(w->Tray()->isVisible());
}

TEST_F(PostWindowTest, StopAndFinishWaitForARunningCheck) {
    host_.waiting = 2;
    // Set before Start, so that the first check cannot end before the test has looked at it.
    host_.hold = true;
    auto w = Make();
    ASSERT_TRUE(w->Start());
    ASSERT_TRUE(PumpUntil([&] { return w->Checking(); }));
    EXPECT_EQ(host_.state, 2);
    // A receive asked for meanwhile lets the check end first.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        host_.hold = false;
    });
    w->FinishCheck();
    release.join();
    EXPECT_FALSE(w->Checking());
    EXPECT_EQ(host_.state, 1);
    // The title is right without pumping: FinishCheck handles the result before it returns.
    EXPECT_EQ(w->windowTitle(), Title(2));

    // Disconnect while a check runs: Stop waits, and the connection is idle
    // again before it is closed.
    host_.hold = true;
    host_.waiting = 3;
    w->CheckMail();
    // With an idle host, CheckMail starts the check at once, so no pumping is needed in between.
    ASSERT_TRUE(w->Checking());
    std::thread release2([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        host_.hold = false;
    });
    w->Stop();
    release2.join();
    EXPECT_FALSE(w->Checking());
    EXPECT_EQ(host_.state, 1);
    EXPECT_EQ(host_.status.back(), res::Sjis("ﾚﾃﾞｨ"));
    // The count rose from 2 to 3 during the stop, yet no notice may remain once the window has
    // stopped.
    EXPECT_EQ(w->Notice(), nullptr);
    w.reset();
    // Messages still queued run after the window is gone and must not reach it.
    Pump();
}

}  // namespace
}  // namespace mavo::notify
