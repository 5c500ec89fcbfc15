// The arrival plan: which lines are kept as received and which are
// converted to Shift_JIS, fed as the receiving loop feeds them.
#include "jcodec/mailtext/arrival_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "corpus.h"

namespace mailtext {
namespace {

// Runs both passes, feeding the first in units of at most `unit` bytes cut
// at line ends, and the second line by line.
std::string Store(std::string_view message, size_t unit = 256) {
    ArrivalPlan plan;
    for (size_t i = 0; i < message.size();) {
        size_t eol = message.find('\n', i);
        size_t end = eol == std::string_view::npos ? message.size() : eol + 1;
        size_t n = std::min(unit, end - i);
        plan.Observe(message.substr(i, n));
        i += n;
    }
    plan.Finish();
    return plan.Convert(message);
}

TEST(ArrivalPlan, MessagesStoredAsExpected) {
    struct {
        const char* name;
        std::string message;
        std::string want;
    } cases[] = {
        {"declared utf-8 kept", "Content-Type: text/plain; charset=utf-8\n\n日本語\n.\n",
         "Content-Type: text/plain; charset=utf-8\n\n日本語\n.\n"},
        {"undeclared utf-8 kept", corpus::kUndeclaredUtf8, corpus::kUndeclaredUtf8},
        {"euc kana", corpus::kEucKana,
         "Subject: euc\nContent-Type: text/plain; charset=EUC-JP\n"
         "Content-Transfer-Encoding: 8bit\n\n\x93\xfa\x96\x7b \xb1\xb2\n"},
        {"jis kana", corpus::kJisKana,
         "Subject: jis\nContent-Type: text/plain; "
         "charset=ISO-2022-JP\n\n\x93\xfa\x96\x7b\xb1\xb2\n"},
        {"undeclared jis as before", "Subject: x\n\n\x1b$B0!\x1b(B\n", "Subject: x\n\n\x88\x9f\n"},
        {"undeclared shift_jis as before", "Subject: x\n\n\x88\x9f\n", "Subject: x\n\n\x88\x9f\n"},
        {"undeclared euc as before", "Subject: x\n\n\xb0\xa1\xb0\xa1\n",
         "Subject: x\n\n\x88\x9f\x88\x9f\n"},
        {"latin-1 declared kept", "Content-Type: text/plain; charset=iso-8859-1\n\ncaf\xe9\n",
         "Content-Type: text/plain; charset=iso-8859-1\n\ncaf\xe9\n"},
        {"raw utf-8 header kept", "Subject: 日本\n\n\x1b$B0!\x1b(B\n",
         "Subject: 日本\n\n\x88\x9f\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Store(c.message), c.want) << c.name;
        EXPECT_EQ(Store(c.message, 2), c.want) << c.name << " in small units";
    }
}

TEST(ArrivalPlan, EachPartByItsCharset) {
    std::string m =
        "Content-Type: multipart/mixed; boundary=\"B\"\r\n"
        "\r\n"
        "--B\r\n"
        "Content-Type: text/plain; charset=UTF-8\r\n"
        "\r\n"
        "日本語\r\n"
        "--B\r\n"
        "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
        "\r\n"
        "\x1b$B0!\x1b(B\r\n"
        "--B\r\n"
        "Content-Type: text/plain\r\n"
        "\r\n"
        "\xb0\xa1\r\n"
        "--B--\r\n"
        ".\r\n";
    std::string want = m;
    want.replace(want.find("\x1b$B0!\x1b(B"), 8, "\x88\x9f");
    // The undeclared part follows the old rule over the undeclared lines
    // alone: the declared JIS part does not make it JIS.
    want.replace(want.find("\xb0\xa1"), 2, "\x88\x9f");
    ArrivalPlan plan;
    plan.Observe(m);
    plan.Finish();
    EXPECT_EQ(plan.LegacyKind(), 0);
    EXPECT_EQ(plan.Convert(m), want);

    // Without the JIS part: the UTF-8 part's bytes (which CHECKEUCORSJIS
    // takes for Shift_JIS) do not sway the guess either.
    std::string two = m.substr(0, m.find("--B\r\nContent-Type: text/plain; charset=ISO")) +
                      m.substr(m.find("--B\r\nContent-Type: text/plain\r\n"));
    ArrivalPlan p2;
    p2.Observe(two);
    p2.Finish();
    EXPECT_EQ(p2.LegacyKind(), 0);
    std::string stored = p2.Convert(two);
    EXPECT_NE(stored.find("日本語\r\n"), std::string::npos);
    EXPECT_NE(stored.find("\r\n\x88\x9f\r\n"), std::string::npos);
}

// Files keep the sender's bytes; an attached message's header and text are
// stored as those of a message.
TEST(ArrivalPlan, FilesKeptAttachedMessagesConverted) {
    const std::string m =
        "Subject: \x1b$B0!\x1b(B\n"
        "Content-Type: multipart/mixed; boundary=\"B\"\n\n"
        "--B\nContent-Type: text/plain; charset=ISO-2022-JP\n\n\x1b$B0!\x1b(B\n"
        "--B\nContent-Type: text/plain; charset=ISO-2022-JP; name=\"memo.txt\"\n\n"
        "\x1b$B0!\x1b(B file\n"
        "--B\nContent-Type: application/x-raw\nContent-Transfer-Encoding: 8bit\n\n\xb0\xa1\x1b$\n"
        "--B\nContent-Type: message/rfc822\n\n"
        "Subject: \x1b$B0!\x1b(B inner\n"
        "Content-Type: multipart/mixed; boundary=\"C\"\n\n"
        "--C\nContent-Type: text/plain; charset=ISO-2022-JP\n\n\x1b$B0!\x1b(B inner text\n"
        "--C\nContent-Type: text/plain; charset=utf-8\n\n日本\n"
        "--C--\n"
        "--B--\n";
    // Each JIS text outside the file parts becomes Shift_JIS.
    std::string want = m;
    size_t from = 0;
    for (const char* text :
         {"Subject: ", "charset=ISO-2022-JP\n\n", "Subject: ", "charset=ISO-2022-JP\n\n"}) {
        size_t at = want.find(text, from);
        ASSERT_NE(at, std::string::npos) << text;
        at += strlen(text);
        ASSERT_EQ(want.substr(at, 8), "\x1b$B0!\x1b(B");
        want.replace(at, 8, "\x88\x9f");
        from = at;
    }
    EXPECT_EQ(Store(m), want);
    EXPECT_NE(Store(m).find("\x1b$B0!\x1b(B file\n"), std::string::npos);
    EXPECT_NE(Store(m).find("\n\xb0\xa1\x1b$\n"), std::string::npos);
    EXPECT_EQ(Store(m, 3), want);
}

TEST(ArrivalPlan, PiecesWithinLongLines) {
    std::string line(10000, 'a');
    std::string m = "Content-Type: text/plain; charset=utf-8\n\n" + line + "日\n";
    ArrivalPlan plan;
    for (size_t i = 0; i < m.size(); i += 256)
        plan.Observe(std::string_view(m).substr(i, 256));
    plan.Finish();
    std::string out;
    for (size_t i = 0; i < m.size(); i += 4991)
        out += plan.Convert(std::string_view(m).substr(i, 4991));
    EXPECT_EQ(out, m);
}

}  // namespace
}  // namespace mailtext
