// The header lines of an outgoing message that do not come from the record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "mailnet/smtp_message.h"

namespace {

// Runs with TZ set to a POSIX zone rule, the old value put back after.
class ZoneScope {
  public:
    explicit ZoneScope(const char* tz) {
        if (const char* old = std::getenv("TZ"))
            old_ = old, had_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string old_;
    bool had_ = false;
};

TEST(SmtpMessage, DateIsRfc5322WithANumericZone) {
    // 2026-12-21 00:07:40 UTC, a Monday.
    const std::time_t t = 1797811660;
    struct Row {
        const char* tz;
        const char* date;
    } rows[] = {
        {"UTC0", "Mon, 21 Dec 2026 00:07:40 +0000"},
        {"JST-9", "Mon, 21 Dec 2026 09:07:40 +0900"},
        {"NST3:30", "Sun, 20 Dec 2026 20:37:40 -0330"},  // a zone with minutes, west
        {"XYZ-5:45", "Mon, 21 Dec 2026 05:52:40 +0545"},
    };
    for (const Row& r : rows) {
        ZoneScope zone(r.tz);
        EXPECT_EQ(mailnet::Rfc5322Date(t), r.date) << r.tz;
    }
    // Single-digit days are not padded.
    ZoneScope zone("UTC0");
    EXPECT_EQ(mailnet::Rfc5322Date(1772323200), "Sun, 1 Mar 2026 00:00:00 +0000");
}

TEST(SmtpMessage, DateAndMessageIdComeRightAfterFrom) {
    MailRecord rec{"a@example.jp",
                   "b@example.jp",
                   "c@example.jp",
                   "",
                   "r@example.jp",
                   "",
                   "s",
                   "/dev/null",
                   nullptr,
                   nullptr,
                   1,
                   0};
    std::vector<std::string> plain;
    {
        mailnet::MailParts m(rec);
        plain = mailnet::HeaderLines(m, "X", "");
        EXPECT_TRUE(m.messageId.ends_with("@example.jp>")) << m.messageId;
    }
    mailnet::MessageIdScope scope("<id.7@example.jp>");
    mailnet::MailParts m(rec);
    m.date = "Mon, 21 Dec 2026 09:07:40 +0900";
    std::vector<std::string> h = mailnet::HeaderLines(m, "X", "");
    ASSERT_EQ(h.size(), 10u);
    EXPECT_EQ(h[0], "From: <a@example.jp>");
    EXPECT_EQ(h[1], "Date: Mon, 21 Dec 2026 09:07:40 +0900");
    EXPECT_EQ(h[2], "Message-ID: <id.7@example.jp>");
    EXPECT_EQ(h[3], "To: b@example.jp");
    EXPECT_EQ(h[4], "Cc: c@example.jp");
    EXPECT_EQ(h[5], "Reply-To: r@example.jp");
    EXPECT_EQ(h[6], "MIME-Version: 1.0");
    EXPECT_EQ(h[8], "Content-Type: text/plain; charset=iso-2022-jp");
    EXPECT_EQ(h[9], "X-Mailer: X");
    // Apart from the two new lines, the header is the same.
    plain.erase(plain.begin() + 1, plain.begin() + 3);
    h.erase(h.begin() + 1, h.begin() + 3);
    EXPECT_EQ(plain, h);
}

}  // namespace
