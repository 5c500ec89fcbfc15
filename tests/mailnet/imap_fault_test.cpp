// The IMAP session against scripted servers that misbehave: a literal too
// large to keep, a response that never ends, a trickle, malformed FETCH
// responses, messages expunged in the middle of a fetch. Each ends with a
// clear cause and notice, keeps what arrived whole, and never waits past
// the time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mailnet/imap.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "scripted_server.h"
#include "test_support.h"

namespace {

using mailnet::Cause;
using mailnet::Step;
using mailnet::testing::Msg;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::Slot;
using mailnet::testing::TestOwner;
using mailnet::testing::TimeoutScope;
using mavo::testing::ScriptedMessageBox;
namespace imap = mailnet::imap;
using Clock = std::chrono::steady_clock;

// Ends every line in CRLF and starts none with a dot, so the spool is expected to hold exactly
// these bytes and then ".\r\n". Message(1) is 22 bytes long.
std::string Message(int i) {
    return "Subject: " + std::to_string(i) + "\r\n\r\nbody " + std::to_string(i) + "\r\n";
}

// "* n FETCH (UID n FLAGS () BODY[] {...}" with the message.
std::string Fetched(int i) {
    // The literal's count has to be the exact size in bytes: {22} for message 1, with the closing
    // bracket as the very next byte after those 22. The sequence number and the UID are both `i`.
    const std::string m = Message(i);
    return "* " + std::to_string(i) + " FETCH (UID " + std::to_string(i) + " FLAGS () BODY[] {" +
           std::to_string(m.size()) + "}\r\n" + m + ")\r\n";
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A small IMAP server: greeting, CAPABILITY, LOGIN and SELECT answered;
// `onFetch` plays the answer to "UID FETCH" (its tag given) and returns
// false to end the conversation there; any other command gets OK.
struct ImapPlay {
    std::string greeting = "* OK ready\r\n";
    // Left empty, a UID FETCH falls through to the plain OK. It returns true when the client is
    // expected to go on, for instance with LOGOUT, on the same connection.
    std::function<bool(const std::string& tag, ScriptedConnection&)> onFetch;

    void operator()(ScriptedConnection& c) const {
        c.Send(greeting);
        while (auto line = c.ReadLine()) {
            // "A1 SELECT INBOX" gives the tag "A1" and the command "SELECT INBOX". This relies on
            // a space after the tag in every command the client sends.
            const std::string tag = line->substr(0, line->find(' '));
            const std::string cmd = line->substr(tag.size() + 1);
            if (cmd == "CAPABILITY") {
                // The untagged data and the tagged OK go out in one piece. QRESYNC and MOVE are
                // not announced, so the session has to keep to the basic commands here.
                c.Send("* CAPABILITY IMAP4rev1 UIDPLUS\r\n" + tag + " OK done\r\n");
            } else if (cmd.rfind("SELECT", 0) == 0) {
                // Three messages and a next UID of 4 agree with Fetched(1) to Fetched(3), which
                // use UIDs 1 to 3.
                c.Send("* 3 EXISTS\r\n* OK [UIDVALIDITY 7] v\r\n* OK [UIDNEXT 4] n\r\n" + tag +
                       " OK [READ-WRITE] selected\r\n");
            } else if (cmd.rfind("UID FETCH", 0) == 0 && onFetch) {
                if (!onFetch(tag, c))
                    return c.Close();
            } else if (cmd == "LOGOUT") {
                c.Send("* BYE bye\r\n" + tag + " OK done\r\n");
                return c.Close();
            } else {
                // LOGIN ends up here, so any name and password are accepted.
                c.Send(tag + " OK done\r\n");
            }
        }
    }
};

// The members are made anew for each test, but the rows inside one test share them. So a row that
// compares `taken_` or the spool clears the first beforehand and removes the second at its end,
// and the same `session_` is opened again for each server.
class ImapFaultTest : public ::testing::Test {
  protected:
    // Opens a session on the scripted server, INBOX selected.
    bool OpenOn(const ScriptedServer& server) {
        options_.port = server.Port();
        // With 1 the login stops on an unencrypted connection with kAuthUnavailable, as the
        // dovecot tests show. 2 lets it go on over this plain socket.
        options_.auth = 2;
        if (session_.Open(*slot_, options_, TestOwner()).cause != Cause::kNone)
            return false;
        imap::FolderState state;
        return session_.Select("INBOX", state).cause == Cause::kNone;
    }
    // FetchToSpool of "1:*"; the UIDs taken in `taken_`.
    mailnet::Failure Fetch() {
        // Adds to `taken_` without clearing it, so the vector shows which messages were handed
        // over and in what order.
        return session_.FetchToSpool("1:*", spool_, [this](const imap::MessageInfo& m) {
            taken_.push_back(m.uid);
            return true;
        });
    }
    // The whole file as one string, so that a comparison also covers the order of the messages,
    // their end marks and any stray bytes of a broken one.
    std::string Spool() const {
        std::string data;
        mavo::ReadFile(spool_, data);
        return data;
    }

    Slot slot_{"taro", "secret"};
    imap::Options options_;
    imap::Session session_;
    mavo::testing::TempDir dir_{"mavoimapfault"};
    // Its initialiser uses `dir_`, so it has to stay declared after it.
    std::string spool_ = dir_.File("spool");
    std::vector<uint32_t> taken_;
    ScriptedMessageBox boxes_;
};

// The refusal must come from the announced count alone. The server sends four bytes of the literal
// and then just holds the connection, so a client that waited for the data would miss the 3 second
// bound.
TEST_F(ImapFaultTest, ALiteralTooLargeToKeepIsRefusedWhenAnnounced) {
    struct Row {
        const char* name;
        // 4294967296 is 2^32, one more than 32 bits hold, and the second number does not fit in 64
        // bits either. The third is a smaller size, but for a header, which is kept in memory and
        // not passed on as a body is.
        std::string announce;
    } rows[] = {
        {"4 GB body", "* 1 FETCH (UID 1 BODY[] {4294967296}\r\n"},
        {"more digits than any size", "* 1 FETCH (UID 1 BODY[] {99999999999999999999999}\r\n"},
        {"100 MB outside a body", "* 1 FETCH (UID 1 BODY[HEADER] {100000000}\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        taken_.clear();
        ImapPlay play;
        play.onFetch = [&](const std::string&, ScriptedConnection& c) {
            // A whole message goes first, to show that the refusal of the second does not undo it.
            c.Send(Fetched(1) + r.announce + "xxxx");
            // Keeps the connection open, so that the client meets the count and not a closed
            // connection.
            c.WaitForClose(5000);
            return false;
        };
        ScriptedServer server(play);
        ASSERT_TRUE(OpenOn(server));
        // Started after the login, so that only the fetch is measured.
        const auto start = Clock::now();
        mailnet::Failure f = Fetch();
        EXPECT_EQ(f.step, Step::kImapFetch);
        EXPECT_EQ(f.cause, Cause::kLiteralTooLarge);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
        EXPECT_FALSE(session_.IsOpen());
        // What arrived whole before it stays.
        EXPECT_EQ(taken_, std::vector<uint32_t>{1});
        EXPECT_EQ(Spool(), Message(1) + ".\r\n");
        // The notice has to be expected before Report brings it up.
        boxes_.Expect(
            Msg("imapｻｰﾊﾞｰ(127.0.0.1)から受け取れない大きさのﾃﾞｰﾀが送られてきたため、"
                "接続を切りました。"));
        session_.Report(f);
        // The script uses `r` by reference, so it has to be over before the row goes.
        server.Join();
        mavo::RemoveFile(spool_);
    }
}

// Data keeps flowing here, so no wait for bytes ever runs out and a bound on the amount has to end
// the fetch. The rows reach it in different ways: one line that grows, then many short complete
// responses of two kinds.
TEST_F(ImapFaultTest, EndlessAnswersEndAtTheirBound) {
    struct Row {
        const char* name;
        std::string head, repeat;
    } rows[] = {
        {"a line without end", "* 1 FETCH (UID 1 FLAGS (", "\\Seen \\Seen \\Seen \\Seen "},
        {"untagged responses without end", "", "* OK still here\r\n"},
        {"flag news without end", "", "* 1 FETCH (FLAGS (\\Seen))\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ImapPlay play;
        play.onFetch = [&](const std::string&, ScriptedConnection& c) {
            // Sent once. In the first row it opens a line that the repeated flags never close; in
            // the others it is empty.
            c.Send(r.head);
            std::string block;
            // Whole repeats only, so a block never cuts a response short. "* OK still here\r\n" is
            // 17 bytes: 3855 copies make 65535, still under 65536, so one more is added and the
            // block is 65552 bytes.
            while (block.size() < 64 * 1024)
                block += r.repeat;
            // Ends the script even if the client never hangs up. As 20 seconds is far beyond the 5
            // allowed below, a pass means that the client stopped first.
            const auto until = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < until && c.TrySend(block)) {
            }
            return false;
        };
        ScriptedServer server(play);
        ASSERT_TRUE(OpenOn(server));
        const auto start = Clock::now();
        mailnet::Failure f = Fetch();
        EXPECT_EQ(f.cause, Cause::kReplyTooLong);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(session_.IsOpen());
        boxes_.Expect(Msg("imapｻｰﾊﾞｰ(127.0.0.1)の応答が終わらないため、接続を切りました。"));
        session_.Report(f);
        server.Join();
    }
}

// A byte every 100 ms keeps each single wait far below the time-out of 1000 ms, so a limit that
// started again with every byte would never strike. The deadline has to cover the answer as a
// whole.
TEST_F(ImapFaultTest, ATrickleEndsAtTheDeadline) {
    TimeoutScope timeout(1000);
    struct Row {
        const char* name;
        std::string bytes;  // sent one byte every 100 ms
    } rows[] = {
        {"one response", Fetched(1)},
        {"many short ones", Repeat("* OK x\r\n", 250)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ImapPlay play;
        play.onFetch = [&](const std::string&, ScriptedConnection& c) {
            for (char b : r.bytes) {
                // Without this stop the second row would go on long after the client had left, and
                // Join would wait for it.
                if (!c.TrySend(std::string(1, b)))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
        };
        ScriptedServer server(play);
        ASSERT_TRUE(OpenOn(server));
        const auto start = Clock::now();
        mailnet::Failure f = Fetch();
        EXPECT_EQ(f.cause, Cause::kReplyDeadline);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
        boxes_.Expect(Msg("imapｻｰﾊﾞｰ(127.0.0.1)の応答が時間内に届かないため、接続を切りました。"));
        session_.Report(f);
        server.Join();
    }
}

// Each row puts one bad answer between two good ones. All end in kBadReply with the session
// closed; they differ in whether message 3 is still taken.
TEST_F(ImapFaultTest, MalformedFetchResponsesLoseNothingThatCameWhole) {
    struct Row {
        const char* name;
        std::string second;  // the answer for message 2
        Cause cause;
        // True where the brackets and the literal are in order and just the items are wrong: the
        // end of the response is known, so the next can be read. False where the form itself is
        // broken or the tag is not the command's.
        bool thirdKept;
    } rows[] = {
        {"UID not a number", "* 2 FETCH (UID x2 BODY[] {5}\r\nHello)\r\n", Cause::kBadReply, true},
        {"no UID", "* 2 FETCH (FLAGS () BODY[] {5}\r\nHello)\r\n", Cause::kBadReply, true},
        {"odd item count", "* 2 FETCH (UID 2 BODY[] {5}\r\nHello FLAGS)\r\n", Cause::kBadReply,
         true},
        {"unbalanced", "* 2 FETCH (UID 2 FLAGS (\r\n", Cause::kBadReply, false},
        {"nested too deep",
         "* 2 FETCH (UID 2 X " + std::string(40, '(') + std::string(40, ')') + ")\r\n",
         Cause::kBadReply, false},
        {"quoted string cut by a line end", "* 2 FETCH (UID 2 X \"abc\r\n", Cause::kBadReply,
         false},
        {"another tag", "A999 OK done\r\n", Cause::kBadReply, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        taken_.clear();
        ImapPlay play;
        play.onFetch = [&](const std::string& tag, ScriptedConnection& c) {
            // Message 3 and the tagged OK are sent in every row, so if message 3 is missing from
            // the spool, the client chose to stop.
            c.Send(Fetched(1) + r.second + Fetched(3) + tag + " OK done\r\n");
            return true;
        };
        ScriptedServer server(play);
        ASSERT_TRUE(OpenOn(server));
        mailnet::Failure f = Fetch();
        EXPECT_EQ(f.cause, r.cause);
        const std::vector<uint32_t> kept =
            r.thirdKept ? std::vector<uint32_t>{1, 3} : std::vector<uint32_t>{1};
        EXPECT_EQ(taken_, kept);
        EXPECT_EQ(Spool(),
                  r.thirdKept ? Message(1) + ".\r\n" + Message(3) + ".\r\n" : Message(1) + ".\r\n");
        EXPECT_FALSE(session_.IsOpen()) << "a server out of form is not trusted further";
        boxes_.Expect(Msg("imapｻｰﾊﾞｰ(127.0.0.1)から不正な応答が届いたため、接続を切りました。"));
        session_.Report(f);
        session_.Logout();
        server.Join();
        mavo::RemoveFile(spool_);
    }
}

// The server reports two messages gone between the two it delivers. That is ordinary news and no
// fault, so the fetch ends with kNone and the session stays open.
TEST_F(ImapFaultTest, MessagesExpungedInTheMiddleOfAFetchAreLeftOut) {
    ImapPlay play;
    play.onFetch = [&](const std::string& tag, ScriptedConnection& c) {
        // The last FETCH has sequence number 1 but UID 3. Sequence numbers shift with each
        // EXPUNGE, so the message must be known by its UID.
        c.Send(Fetched(1) + "* 2 EXPUNGE\r\n* 2 EXPUNGE\r\n" +
               "* 1 FETCH (UID 3 FLAGS (\\Seen) BODY[] {" + std::to_string(Message(3).size()) +
               "}\r\n" + Message(3) + ")\r\n" + tag + " OK done\r\n");
        return true;
    };
    ScriptedServer server(play);
    ASSERT_TRUE(OpenOn(server));
    std::vector<imap::MessageInfo> infos;
    mailnet::Failure f = session_.FetchToSpool("1:*", spool_, [&](const imap::MessageInfo& m) {
        infos.push_back(m);
        return true;
    });
    EXPECT_EQ(f.cause, Cause::kNone);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].uid, 1u);
    EXPECT_EQ(infos[1].uid, 3u);
    EXPECT_EQ(infos[1].flags, imap::kSeen);
    EXPECT_EQ(Spool(), Message(1) + ".\r\n" + Message(3) + ".\r\n");
    // SELECT told of 3 messages and each EXPUNGE takes one off.
    EXPECT_EQ(session_.Exists(), 1u);
    EXPECT_TRUE(session_.IsOpen());
    session_.Logout();
    server.Join();
}

// This server sends a greeting at most and answers no command, so Open has to fail by itself,
// within the time-out where nothing comes.
TEST_F(ImapFaultTest, GreetingsThatTurnTheClientAwayOrNeverCome) {
    TimeoutScope timeout(1000);
    struct Row {
        const char* name;
        std::string greeting;
    } rows[] = {
        {"BYE", "* BYE too busy\r\n"},
        {"silence", ""},
        {"POP3", "+OK POP3 ready\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedServer server([&](ScriptedConnection& c) {
            c.Send(r.greeting);
            // Holds on for longer than the 2500 ms allowed below, so that in the silent row the
            // client's own deadline ends the wait.
            c.WaitForClose(3000);
        });
        options_.port = server.Port();
        const auto start = Clock::now();
        mailnet::Failure f = session_.Open(*slot_, options_, TestOwner());
        EXPECT_NE(f.cause, Cause::kNone);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
        // Two notices are acceptable, so the box is not scripted in advance; its text is looked up
        // in the history.
        boxes_.AllowAny();
        session_.Report(f);
        // back() on an empty history would be undefined, so the test stops here if no notice came.
        ASSERT_FALSE(boxes_.History().empty());
        const std::string& said = boxes_.History().back().text;
        EXPECT_TRUE(said == Msg("imapｻｰﾊﾞｰ(127.0.0.1)に接続できませんでした。") ||
                    said == Msg("imapｻｰﾊﾞｰとの接続が切れました。"))
            << said;
        server.Join();
    }
}

}  // namespace
