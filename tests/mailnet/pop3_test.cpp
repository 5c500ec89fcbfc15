// POPREAD against a real POP3 server (dovecot).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "corpus.h"  // the mail text library's corpus of today's mail
#include "japanese.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "pop3_fixture.h"
#include "test_support.h"

namespace {

using mailnet::testing::Crlf;
using mailnet::testing::Msg;
using mailnet::testing::Pop3Server;
using mailnet::testing::Slot;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

// A message as the server stores it and as the spool must hold it.
struct Message {
    std::string stored;
    std::string spool;
};

// The spool form of a Shift_JIS text: CR LF, lines beginning with "." with
// the extra "." of the wire, and the terminating ".".
std::string SpoolForm(const std::string& sjis) {
    std::string out;
    size_t start = 0;
    while (start < sjis.size()) {
        size_t lf = sjis.find('\n', start);
        std::string line = sjis.substr(start, lf - start);
        if (!line.empty() && line[0] == '.')
            out += ".";
        out += line + "\r\n";
        start = lf == std::string::npos ? sjis.size() : lf + 1;
    }
    return out + ".\r\n";
}

// Header lines (ASCII) and a body given in UTF-8, stored in `encoding`.
Message Make(const std::string& header, const std::string& bodyUtf8, const char* encoding) {
    std::string body = std::string(encoding) == "SJIS"  ? mailnet::testing::Sjis(bodyUtf8)
                       : std::string(encoding) == "EUC" ? mailnet::testing::Euc(bodyUtf8)
                       : std::string(encoding) == "JIS" ? mailnet::testing::Jis(bodyUtf8)
                                                        : bodyUtf8;
    return {Crlf(header + "\n" + body + "\n"),
            SpoolForm(header + "\n" + mailnet::testing::Sjis(bodyUtf8) + "\n")};
}

std::string ReadSpool(const std::string& path) {
    std::string data;
    mavo::ReadFile(path, data);
    return data;
}

class Pop3Test : public ::testing::Test {
  protected:
    void StartServer() {
        ASSERT_TRUE(server_.Start()) << server_.Log();
        SETSERVICEPORT("pop3", server_.Port());
    }
    Pop3Server server_;
    mavo::testing::TempDir home_{"mavohome"};
};

TEST_F(Pop3Test, FetchesEveryKanjiCodeAsShiftJisAndDeletes) {
    const std::string text = "日本語のメールです。\n二行目もあります。";
    // A header holding raw Shift_JIS and a JIS body: the JIS escape anywhere
    // decides, and JIS conversion leaves the Shift_JIS header as it is.
    Message mixedHeader{Crlf("From: c@example.com\nX-Note: " + mailnet::testing::Sjis("表示") +
                             "\nSubject: jis\n\n" + mailnet::testing::Jis(text) + "\n"),
                        SpoolForm("From: c@example.com\nX-Note: " + mailnet::testing::Sjis("表示") +
                                  "\nSubject: jis\n\n" + mailnet::testing::Sjis(text) + "\n")};
    // One EUC-JP line longer than a receive unit, cut by the unit in the
    // middle of a character: it must still be read as EUC-JP.
    std::string longKanji = "a";
    for (int i = 0; i < 150; ++i)
        longKanji += "漢";
    std::vector<Message> messages = {
        Make("From: a@example.com\nSubject: sjis", text, "SJIS"),
        Make("From: b@example.com\nSubject: euc", text, "EUC"),
        Make("From: c@example.com\nSubject: jis", text, "JIS"),
        mixedHeader,
        Make("From: d@example.com\nSubject: dots", "first\n.\n..\n.hidden\nlast", "ASCII"),
        Make("From: e@example.com\nSubject: long", std::string(300, 'x') + "\n" + longKanji, "EUC"),
    };
    std::vector<std::string> stored;
    std::string expected;
    for (const Message& m : messages) {
        stored.push_back(m.stored);
        expected += m.spool;
    }
    server_.Seed("mixed", stored);
    StartServer();

    ScriptedMessageBox boxes;  // no box may appear
    Slot slot("mixed", Pop3Server::kPassword);
    std::string spool = home_.File("hostmail.$$$");
    int16_t count = -1;
    EXPECT_EQ(POPREAD(*slot, TestOwner(), spool.c_str(), 1, 0, &count), 6);
    EXPECT_EQ(count, 0) << "all were deleted";
    EXPECT_EQ(ReadSpool(spool), expected);
    EXPECT_TRUE(server_.Remaining("mixed").empty());
}

// CR LF line ends, whatever the text had.
std::string WireLines(std::string_view text) {
    std::string lf;
    for (char c : text)
        if (c != '\r')
            lf.push_back(c);
    return Crlf(lf);
}

// Mail as today's senders write it arrives as sent: UTF-8 (declared or not)
// is never run through the EUC-JP/Shift_JIS conversions, each part follows
// its own charset, and half-width katakana of EUC-JP and JIS arrive as
// half-width Shift_JIS.
TEST_F(Pop3Test, TodaysMailIsStoredAsSentAndKatakanaKept) {
    namespace corpus = mailtext::corpus;
    const std::string nihon = mailnet::testing::Sjis("日本");
    struct Row {
        const char* name;
        std::string sent;
        std::string stored;  // without the terminator; empty: as sent
    } rows[] = {
        {"UTF-8 base64", corpus::kUtf8Base64Plain, ""},
        {"UTF-8 quoted-printable", corpus::kQpPlain, ""},
        {"alternative with raw UTF-8", corpus::kAlternative, ""},
        {"undeclared UTF-8", corpus::kUndeclaredUtf8, ""},
        {"UTF-8 header and emoji", "Subject: 絵文字😀\nFrom: 山田 <y@example.jp>\n\n本文 😀 ①\n", ""},
        {"HTML only", corpus::kHtmlOnly, ""},
        {"mixed around alternative: JIS part converted, UTF-8 kept",
         corpus::kMixedAroundAlternative,
         [&] {
             std::string m = WireLines(corpus::kMixedAroundAlternative);
             std::string jis = "\x1b$BK\\J8\x1b(B";
             return m.replace(m.find(jis), jis.size(), mailnet::testing::Sjis("本文"));
         }()},
        {"EUC-JP katakana", corpus::kEucKana,
         WireLines("Subject: euc\nContent-Type: text/plain; charset=EUC-JP\n"
                   "Content-Transfer-Encoding: 8bit\n\n" +
                   nihon + " \xb1\xb2\n")},
        {"JIS katakana", corpus::kJisKana,
         WireLines("Subject: jis\nContent-Type: text/plain; charset=ISO-2022-JP\n\n" + nihon +
                   "\xb1\xb2\n")},
        {"undeclared JIS katakana", "Subject: jis\n\n\x1b$BF|K\\\x1b(I12\x1b(B\n",
         WireLines("Subject: jis\n\n" + nihon + "\xb1\xb2\n")},
    };
    std::vector<std::string> stored;
    for (const Row& r : rows)
        stored.push_back(WireLines(r.sent));
    server_.Seed("today", stored);
    StartServer();

    ScriptedMessageBox boxes;  // no box may appear
    Slot slot("today", Pop3Server::kPassword);
    std::string spool = home_.File("hostmail.$$$");
    EXPECT_EQ(POPREAD(*slot, TestOwner(), spool.c_str(), 0, 1, nullptr),
              static_cast<int16_t>(std::size(rows)));
    // Message by message, so that a failure names the message.
    std::string all = ReadSpool(spool);
    size_t at = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string expected = (r.stored.empty() ? WireLines(r.sent) : r.stored) + ".\r\n";
        EXPECT_EQ(all.substr(at, expected.size()), expected);
        at += expected.size();
    }
    EXPECT_EQ(at, all.size());
}

TEST_F(Pop3Test, ReadMarksReadModesAndTheDeleteFlag) {
    std::vector<std::string> mails = {
        Crlf("From: a@example.com\nSubject: new\n\nunread\n"),
        Crlf("From: b@example.com\nStatus: RO\nSubject: old\n\nread before\n"),
        Crlf("From: c@example.com\nSubject: quoted\n\nStatus: RO\nin the body only\n"),
    };
    struct Row {
        const char* user;
        int16_t deleteFlag, readMode;
        std::vector<int> written;
        std::set<int> remaining;
    } rows[] = {
        {"keep0", 0, 0, {1, 3}, {1, 2, 3}},    {"dele0", 1, 0, {1, 3}, {2}},
        {"keep1", 0, 1, {1, 2, 3}, {1, 2, 3}}, {"dele1", 1, 1, {1, 2, 3}, {}},
        {"keep2", 0, 2, {1, 3}, {1, 3}},       {"dele2", 1, 2, {1, 3}, {}},
    };
    for (const Row& r : rows)
        server_.Seed(r.user, mails);
    StartServer();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.user);
        Slot slot(r.user, Pop3Server::kPassword);
        std::string spool = home_.File(std::string(r.user) + ".$$$");
        int16_t count = -1;
        EXPECT_EQ(POPREAD(*slot, nullptr, spool.c_str(), r.deleteFlag, r.readMode, &count), 3);
        std::string expected;
        for (int n : r.written)
            expected += mails[n - 1] + ".\r\n";
        EXPECT_EQ(ReadSpool(spool), expected);
        EXPECT_EQ(server_.Remaining(r.user), r.remaining);
        EXPECT_EQ(count, static_cast<int16_t>(r.remaining.size()));
    }
}

TEST_F(Pop3Test, CountOnlyAndEmptyMailbox) {
    server_.Seed("three",
                 {Crlf("Subject: 1\n\na\n"), Crlf("Subject: 2\n\nb\n"), Crlf("Subject: 3\n\nc\n")});
    server_.Seed("none", {});
    StartServer();
    {
        // Without a spool path: login, count and quit; nothing changes.
        Slot slot("three", Pop3Server::kPassword);
        int16_t count = -1;
        EXPECT_EQ(POPREAD(*slot, TestOwner(), nullptr, 1, 2, &count), 3);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(POPREAD(*slot, TestOwner(), nullptr, 0, 0, nullptr), 3);
        EXPECT_EQ(server_.Remaining("three"), (std::set<int>{1, 2, 3}));
    }
    {
        // No message: the spool is still created empty (an old one emptied).
        std::string spool = home_.Write("hostmail.$$$", "left over\r\n");
        Slot slot("none", Pop3Server::kPassword);
        int16_t count = -1;
        EXPECT_EQ(POPREAD(*slot, TestOwner(), spool.c_str(), 1, 0, &count), 0);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(mavo::FileExists(spool));
        EXPECT_EQ(ReadSpool(spool), "");
    }
}

TEST_F(Pop3Test, WrongPasswordIsReported) {
    server_.Seed("someone", {Crlf("Subject: x\n\ny\n")});
    StartServer();
    ScriptedMessageBox boxes;
    boxes.Expect(Msg("ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"));
    Slot slot("someone", "not the password");
    int16_t count = -1;
    EXPECT_EQ(POPREAD(*slot, TestOwner(), home_.File("s").c_str(), 1, 0, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(server_.Remaining("someone"), (std::set<int>{1}));
}

// A fetch that cannot store what it received withdraws its deletions, so no
// mail is lost: the spool cannot be created, the disk is full, or there is
// no room for the temporary file.
TEST_F(Pop3Test, FailedStoreKeepsTheMailOnTheServer) {
    std::vector<std::string> mails = {Crlf("Subject: 1\n\none\n"), Crlf("Subject: 2\n\ntwo\n"),
                                      Crlf("Subject: 3\n\nthree\n")};
    struct Row {
        const char* user;
        std::string spool;
        const char* tmpdir;
    } rows[] = {
        {"nodir", home_.File("missing/hostmail.$$$"), nullptr},
        {"diskfull", "/dev/full", nullptr},
        {"notemp", home_.File("spool"), "/nonexistent-mavo-tmp"},
    };
    for (const Row& r : rows)
        server_.Seed(r.user, mails);
    StartServer();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.user);
        std::string oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        if (r.tmpdir)
            setenv("TMPDIR", r.tmpdir, 1);
        ScriptedMessageBox boxes;
        boxes.Expect(Msg("ﾒｰﾙの読み出しに失敗しました。"));
        Slot slot(r.user, Pop3Server::kPassword);
        int16_t count = -1;
        EXPECT_EQ(POPREAD(*slot, TestOwner(), r.spool.c_str(), 1, 1, &count), -2);
        if (r.tmpdir) {
            if (oldTmp.empty())
                unsetenv("TMPDIR");
            else
                setenv("TMPDIR", oldTmp.c_str(), 1);
        }
        EXPECT_EQ(count, 3) << "the count after RSET";
        EXPECT_EQ(server_.Remaining(r.user), (std::set<int>{1, 2, 3}));
    }
}

}  // namespace
