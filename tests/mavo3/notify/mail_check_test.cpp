/*
 * Drives the mail check logic without a window or a server: ticks decide when to check, and a
 * result is compared with the known count. Tick is told whether the connection is busy and answers
 * whether to check now. Result takes the server's count, updates the known one and says what to
 * show. The last test covers the texts built from these numbers.
 */
#include "mavo3/notify/mail_check.h"

#include <gtest/gtest.h>

#include "mavo3/res/strings.h"

namespace mavo::notify {
namespace {

TEST(MailCheckTest, EveryThirdTickChecksAndABusyTickPostponesToTheNext) {
    MailCheck c;
    struct Step {
        bool busy;
        bool check;
    };
    // MailChkTime 3: ticks 1, 2 wait, 3 checks; 4, 5 wait, 6 is busy, 7 checks.
    const Step steps[] = {{false, false}, {false, false}, {false, true}, {false, false},
                          {false, false}, {true, false},  {false, true}, {false, false}};
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        EXPECT_EQ(c.Tick(3, s.busy), s.check) << "tick " << n;
    }
    // The check at tick 7 set the counter back to 0, so tick 8 makes it 1.
    EXPECT_EQ(c.Minutes(), 1);
}

TEST(MailCheckTest, APostponedCheckRunsAtTheNextIdleTick) {
    MailCheck c;
    c.Postpone();
    // A busy tick does not use up the postponed request. The next idle one checks although only
    // two of ten minutes have passed, and the one after that is back to waiting.
    EXPECT_FALSE(c.Tick(10, true));
    EXPECT_TRUE(c.Tick(10, false));
    EXPECT_FALSE(c.Tick(10, false));
}

TEST(MailCheckTest, ResultsAgainstTheKnownCount) {
    struct Case {
        int known;
        int16_t result;
        bool changed, announce, noMailIcon;
        int newMail, knownAfter;
    };
    const Case cases[] = {
        {0, 3, true, true, false, 3, 3},     // mail waiting at connect
        {3, 5, true, true, false, 2, 5},     // two more
        {3, 3, false, false, false, 0, 3},   // nothing new
        {3, -1, false, false, false, 0, 3},  // a failed check changes nothing
        {3, -2, false, false, false, 0, 3},
        {5, 2, true, false, false, -3, 2},  // removed elsewhere, some left
        {5, 0, true, false, true, -5, 0},   // removed elsewhere, none left
    };
    for (const Case& k : cases) {
        MailCheck c;
        c.SetKnown(k.known);
        // The new mail is the result minus the known count, 5 - 3 = 2 or 2 - 5 = -3, and just a
        // rise is announced. A negative result is an error and leaves the known count alone.
        const MailCheck::Outcome o = c.Result(k.result);
        EXPECT_EQ(o.changed, k.changed) << k.known << " -> " << k.result;
        EXPECT_EQ(o.announce, k.announce) << k.known << " -> " << k.result;
        EXPECT_EQ(o.noMailIcon, k.noMailIcon) << k.known << " -> " << k.result;
        if (o.changed) {
            EXPECT_EQ(o.newMail, k.newMail) << k.known << " -> " << k.result;
        }
        EXPECT_EQ(c.Known(), k.knownAfter) << k.known << " -> " << k.result;
    }
}

TEST(MailCheckTest, TitleAndNoticeTexts) {
    EXPECT_EQ(PostTitle(PostBaseTitle(), 3), res::Sjis("Mavo3ﾎﾟｽﾄ - [3]通"));
    // A name holding "%d" is put in as it is, never read as a format.
    EXPECT_EQ(NoticeMessage(res::Sjis("山田%d"), 2),
              res::Sjis("山田%d さん宛に\n新しいﾒｰﾙが 2 通届きました。"));
    EXPECT_EQ(NoticeTotal(5), res::Sjis("総数： 5 通"));

    NoticeTotalCount total;
    total.Open(3);
    total.Add(2);
    // Negative steps are ignored, so the total stays at 3 + 2 = 5.
    total.Add(-4);
    EXPECT_EQ(total.Total(), 5);
}

}  // namespace
}  // namespace mavo::notify
