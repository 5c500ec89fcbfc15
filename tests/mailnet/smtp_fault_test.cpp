// SMTPMAIL against a scripted SMTP server: the exact wire form, and faults
// that real servers do not produce on demand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "japanese.h"
#include "jcodec/jcodec.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "scripted_server.h"
#include "test_support.h"

namespace {

using mailnet::testing::Msg;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::Sjis;
using mailnet::testing::Slot;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

// A small SMTP server. `replies` overrides the answer to a command (matched
// by its first word, or the whole line); "DATA-END" is the answer after the
// final "."; an empty answer closes the connection; "HANG" never answers;
// "RESET" closes with a reset; "LATE <reply>" answers after 800 ms.
struct SmtpPlay {
    // Sent exactly as written before any command is read, like the replies below, so each string
    // must carry its own CR LF and may hold several lines.
    std::string greeting = "220 ready\r\n";
    std::map<std::string, std::string> replies;

    // Serves one connection until the client closes it or a branch returns. The script keeps no
    // state between commands, so a second message on the same connection meets the same answers as
    // the first.
    void operator()(ScriptedConnection& c) const {
        c.Send(greeting);
        while (auto line = c.ReadLine()) {
            // Without a space find() gives npos and substr() keeps the whole line, so "DATA" and
            // "QUIT" are their own first word.
            std::string word = line->substr(0, line->find(' '));
            std::string reply;
            if (auto it = replies.find(*line); it != replies.end())
                reply = it->second;
            else if (auto w = replies.find(word); w != replies.end())
                reply = w->second;
            else
                reply = word == "DATA"   ? "354 go on\r\n"
                        : word == "QUIT" ? "221 bye\r\n"
                                         : "250 ok\r\n";
            // The special words have to be caught before Send(), or they would go to the client as
            // reply text.
            if (reply == "HANG")
                return c.WaitForClose();
            // The built-in answers are never empty, so this is reached only when a test maps a
            // command to "".
            if (reply.empty())
                return c.Close();
            c.Send(reply);
            if (word == "QUIT")
                return c.Close();
            // Only a 354 answer opens the message text. After an override such as "451 later" the
            // next line is read as a command again.
            if (word == "DATA" && reply.rfind("354", 0) == 0) {
                // A body line "." arrives doubled as "..", so it does not end the text early; only
                // the lone dot does.
                while (auto data = c.ReadLine())
                    if (*data == ".")
                        break;
                auto end = replies.find("DATA-END");
                std::string r = end == replies.end() ? "250 queued\r\n" : end->second;
                if (r == "HANG")
                    return c.WaitForClose();
                if (r.empty())
                    return c.Close();
                if (r == "RESET")
                    return c.Reset();
                // "LATE 250 queued" loses its first five characters and goes out as "250 queued".
                // The 800 ms must stay well above the time-out of 400 that the tests set, or the
                // reply would arrive in time.
                if (r.starts_with("LATE ")) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(800));
                    r = r.substr(5);
                }
                // Control returns to the command loop, which lets one connection carry several
                // messages.
                c.Send(r);
            }
        }
    }
};

class SmtpFaultTest : public ::testing::Test {
  protected:
    // The file is written in Shift_JIS through a text-mode handle. EXPECT_TRUE is used because the
    // ASSERT_ macros cannot stand in a function that returns a value.
    std::string SjisFile(const std::string& name, const std::string& utf8) {
        std::string path = dir_.File(name);
        mavo::File f;
        EXPECT_TRUE(f.Open(path, mavo::File::kWriteText));
        f.Write(Sjis(utf8));
        f.Close();
        return path;
    }
    // Builds a plain text message (code 1, type 0). The record holds raw pointers: `to` must
    // outlive it, and bodyPath points into body_, which the next call assigns anew, so use up one
    // record before making another.
    MailRecord Record(const char* to = "to@example.com") {
        body_ = SjisFile("body.txt", "本文\n.\nFrom x");
        return MailRecord{"me@example.com", to,      "",      "", "", "", "s",
                          body_.c_str(),    nullptr, nullptr, 1,  0};
    }
    mavo::testing::TempDir dir_{"mavosend"};
    std::string body_;
};

// The texts are chosen for the lines that change on the way: "." becomes "..", "From x" becomes
// ">From x", and the signature's ".." becomes "...".
TEST_F(SmtpFaultTest, WireFormOfAMultipartMessage) {
    ScriptedServer server(SmtpPlay{});
    SETSERVICEPORT("smtp", server.Port());
    std::string body = SjisFile("body.txt", "本文\n.\nFrom x");
    std::string sig = SjisFile("sig.sig", "署名\n..");
    std::string file = dir_.Write("a.bin", "hello");
    std::string enc = dir_.File("a.enc");
    ASSERT_EQ(MIME_FILEENCODE(nullptr, file.c_str(), enc.c_str()), 1);
    std::string subject = Sjis("件名");
    // Code 1 and type 2: ISO-2022-JP text in a multipart message, with the file made by
    // MIME_FILEENCODE as the attachment.
    MailRecord rec{"me@example.com", "to@example.com", "",          "",          "", "",
                   subject.c_str(),  body.c_str(),     sig.c_str(), enc.c_str(), 1,  2};
    {
        // The logout comes before Join(), so the closing QUIT is among the lines that are
        // compared.
        Slot slot("", "");
        ASSERT_EQ(SMTPLOGIN(*slot, nullptr), 0);
        EXPECT_EQ(SMTPMAIL(*slot, nullptr, &rec, "M"), 0);
        SMTPLOGOUT(*slot);
    }
    std::vector<std::string> lines = server.Join();
    ASSERT_GE(lines.size(), 12u);
    // Only the start of the HELO line is checked; the line is then copied into `expected`, so its
    // argument is left open.
    EXPECT_EQ(lines[0].rfind("HELO ", 0), 0u);
    std::string b;
    // The boundary differs from run to run and is taken from the header itself. The prefix is 41
    // characters long, and size() - 42 also drops the closing quote.
    for (const std::string& l : lines)
        if (l.rfind("Content-Type: multipart/mixed; boundary=\"", 0) == 0)
            b = l.substr(41, l.size() - 42);
    ASSERT_FALSE(b.empty());
    auto jis = [](const char* utf8) { return mailnet::testing::Jis(utf8); };
    std::vector<std::string> expected = {
        lines[0],
        "MAIL FROM: <me@example.com>",
        "RCPT TO: <to@example.com>",
        "DATA",
        "From: <me@example.com>",
        "Date: *",
        "Message-ID: *",
        "To: to@example.com",
        "MIME-Version: 1.0",
        "Subject: =?ISO-2022-JP?B?GyRCN29MPhsoQg==?=",
        "Content-Type: multipart/mixed; boundary=\"" + b + "\"",
        "X-Mailer: M",
        "",
        "--" + b,
        "Content-Type: text/plain; charset=iso-2022-jp",
        "",
        jis("本文"),
        "..",
        ">From x",
        "",
        "---",
        jis("署名"),
        "...",
        "",
        "--" + b,
        "Content-Transfer-Encoding: base64",
        "Content-Type: application/octet-stream; name=\"a.bin\"",
        "",
        "aGVsbG8=",
        "",
        "--" + b + "--",
        ".",
        "QUIT",
    };
    // The date and the id change with every message; their form is checked
    // against a real server.
    for (std::string& line : lines)
        for (const char* name : {"Date: ", "Message-ID: "})
            if (line.starts_with(name))
                line = std::string(name) + "*";
    // Comparing the whole list makes an extra, missing or misplaced line fail as well as a wrong
    // one.
    EXPECT_EQ(lines, expected);
}

// Each row breaks the exchange at a later step. Even "HELO refused" gets past SMTPLOGIN, because
// HELO goes out with each message and not at login.
TEST_F(SmtpFaultTest, FailuresAreShownWithTheToTextEvenWithoutOwner) {
    struct Row {
        const char* name;
        // Each play comes from a lambda called on the spot, so a row states just the one answer
        // that differs from a server that accepts everything.
        SmtpPlay play;
    } rows[] = {
        {"HELO refused",
         [] {
             SmtpPlay p;
             p.replies["HELO"] = "501 who\r\n";
             return p;
         }()},
        {"sender refused",
         [] {
             SmtpPlay p;
             p.replies["MAIL"] = "553 no\r\n";
             return p;
         }()},
        {"DATA refused",
         [] {
             SmtpPlay p;
             p.replies["DATA"] = "451 later\r\n";
             return p;
         }()},
        {"final reply not 250",
         [] {
             SmtpPlay p;
             p.replies["DATA-END"] = "552 too big\r\n";
             return p;
         }()},
        {"closed before DATA",
         [] {
             SmtpPlay p;
             p.replies["DATA"] = "";
             return p;
         }()},
        {"closed at the end",
         [] {
             SmtpPlay p;
             p.replies["DATA-END"] = "";
             return p;
         }()},
        {"no final reply",
         [] {
             SmtpPlay p;
             p.replies["DATA-END"] = "HANG";
             return p;
         }()},
    };
    // Bounds the "no final reply" row, where the server keeps the connection open and silent until
    // the client gives up.
    mailnet::testing::TimeoutScope timeout(400);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedServer server(r.play);
        // Each row has a new server on its own port, so the port must be set before SMTPLOGIN
        // connects.
        SETSERVICEPORT("smtp", server.Port());
        ScriptedMessageBox boxes;
        // The parentheses hold the whole To text, both addresses, whichever step failed.
        boxes.Expect(Msg("ﾒｰﾙの送信に失敗しました。(a@example.com, b@example.com)"));
        Slot slot("", "");
        ASSERT_EQ(SMTPLOGIN(*slot, nullptr), 0);
        MailRecord rec = Record("a@example.com, b@example.com");
        EXPECT_EQ(SMTPMAIL(*slot, nullptr, &rec, nullptr), -1);
        SMTPLOGOUT(*slot);
        // ASSERT, because the next lines index the first entry.
        ASSERT_EQ(boxes.History().size(), 1u);
        EXPECT_EQ(boxes.History()[0].owner, nullptr);
        EXPECT_EQ(boxes.History()[0].type, mavo::MB_OK | mavo::MB_ICONEXCLAMATION);
    }
}

TEST_F(SmtpFaultTest, RepliesOfEveryShapeKeepTheConversationInStep) {
    // A multi-line refusal of the first recipient, a reply of the code
    // alone, text lines before a reply: the next message still goes through.
    SmtpPlay play;
    // A hyphen after the code announces another line. A client that stopped at the first would
    // take "220-to the" for the answer to its HELO.
    play.greeting = "220-welcome\r\n220-to the\r\n220 server\r\n";
    play.replies["RCPT TO: <bad@example.com>"] = "550-no such\r\n550-user here\r\n550 sorry\r\n";
    play.replies["MAIL"] = "250\r\n";
    // The first line has no reply code and must be passed over until the 250 arrives.
    play.replies["HELO"] = "note: greetings\r\n250 hello\r\n";
    ScriptedServer server(play);
    SETSERVICEPORT("smtp", server.Port());
    ScriptedMessageBox boxes;
    boxes.Expect(Msg("ﾒｰﾙの送信に失敗しました。(bad@example.com)"));
    Slot slot("", "");
    ASSERT_EQ(SMTPLOGIN(*slot, TestOwner()), 0);
    MailRecord bad = Record("bad@example.com");
    EXPECT_EQ(SMTPMAIL(*slot, TestOwner(), &bad, nullptr), -1);
    MailRecord good = Record("good@example.com");
    // Success here shows that the refused message left no reply unread and no command half done.
    EXPECT_EQ(SMTPMAIL(*slot, TestOwner(), &good, nullptr), 0);
    SMTPLOGOUT(*slot);
}

TEST_F(SmtpFaultTest, LineBreaksCannotAddCommandsOrHeaders) {
    ScriptedServer server(SmtpPlay{});
    SETSERVICEPORT("smtp", server.Port());
    ScriptedMessageBox boxes;
    // The refused recipient may raise a box; this test looks only at what reaches the server.
    boxes.AllowAny();
    Slot slot("", "");
    ASSERT_EQ(SMTPLOGIN(*slot, nullptr), 0);
    // A recipient with a line break is never sent; a subject with one stays
    // on its header line.
    MailRecord rec = Record("x@example.com\r\nRCPT TO: <evil@example.com>");
    EXPECT_EQ(SMTPMAIL(*slot, nullptr, &rec, nullptr), -1);
    std::string subject = "hi\r\nBcc: evil@example.com";
    MailRecord ok = Record();
    ok.subject = subject.c_str();
    // Unlike the recipient, the subject does not stop the message: it is sent, and the loop below
    // checks that no header line starts with "Bcc:".
    EXPECT_EQ(SMTPMAIL(*slot, nullptr, &ok, nullptr), 0);
    SMTPLOGOUT(*slot);
    for (const std::string& l : server.Join()) {
        EXPECT_NE(l, "RCPT TO: <evil@example.com>");
        EXPECT_NE(l.rfind("Bcc:", 0), 0u) << l;
    }
}

TEST_F(SmtpFaultTest, NoVerdictOnTheFinalDotIsDeliveryUnknown) {
    // The server reads the whole message; what it does then decides whether
    // the message counts as refused (-1), taken (0) or unknown (-2).
    struct Row {
        const char* name;
        // Becomes the DATA-END answer of SmtpPlay, so "" closes the connection, and "RESET",
        // "HANG" and "LATE " keep their special meaning.
        const char* afterDot;
        int16_t result;
    } rows[] = {
        {"taken", "250 queued\r\n", 0},
        {"refused", "554 rejected\r\n", -1},
        {"refused for now", "451 try later\r\n", -1},
        {"closed without a reply", "", -2},
        {"reset", "RESET", -2},
        {"silent past the time-out", "HANG", -2},
        {"a reply only after the time-out", "LATE 250 queued\r\n", -2},
        {"cut off in the middle of the reply", "250-queued\r\n", -2},
    };
    mailnet::testing::TimeoutScope timeout(400);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SmtpPlay play;
        play.replies["DATA-END"] = r.afterDot;
        // The hyphen promises a further line that does not come, so the result is unknown although
        // the code 250 has been seen.
        if (std::string(r.afterDot) == "250-queued\r\n")
            play.replies["QUIT"] = "";  // the continuation never ends
        ScriptedServer server(play);
        SETSERVICEPORT("smtp", server.Port());
        ScriptedMessageBox boxes;
        // An unknown result shows the same box as a refusal; only the return value tells them
        // apart.
        if (r.result != 0)
            boxes.Expect(Msg("ﾒｰﾙの送信に失敗しました。(to@example.com)"));
        Slot slot("", "");
        ASSERT_EQ(SMTPLOGIN(*slot, nullptr), 0);
        MailRecord rec = Record();
        EXPECT_EQ(SMTPMAILID(*slot, nullptr, &rec, nullptr, "<u.1@example.com>"), r.result);
        if (r.result == -2) {
            // The session is out of step: nothing more goes over it, so a
            // late reply cannot pass for the answer to another message.
            boxes.Expect(Msg("ﾒｰﾙの送信に失敗しました。(to@example.com)"));
            // This is -1 and not -2: the second message is never sent, so its fate is known.
            EXPECT_EQ(SMTPMAILID(*slot, nullptr, &rec, nullptr, "<u.2@example.com>"), -1);
        }
        SMTPLOGOUT(*slot);
        std::vector<std::string> lines = server.Join();
        // One lone dot in every row shows that the second call sent no message. The body's own "."
        // line arrives as ".." and is not counted.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "."), 1);
        // No box for a message taken, one for a refusal, and two for an unknown result, where the
        // second call shows its own.
        EXPECT_EQ(boxes.History().size(), r.result == 0 ? 0u : r.result == -1 ? 1u : 2u);
    }
}

TEST_F(SmtpFaultTest, SmtpMailKeepsMinusOneForUnknownAndAFailureInsideDataEndsTheSession) {
    mailnet::testing::TimeoutScope timeout(400);
    {
        SmtpPlay play;
        play.replies["DATA-END"] = "";
        ScriptedServer server(play);
        SETSERVICEPORT("smtp", server.Port());
        ScriptedMessageBox boxes;
        boxes.AllowAny();
        Slot slot("", "");
        ASSERT_EQ(SMTPLOGIN(*slot, nullptr), 0);
        MailRecord rec = Record();
        // The same close after the dot gives -2 from SMTPMAILID; SMTPMAIL reports it as -1.
        EXPECT_EQ(SMTPMAIL(*slot, nullptr, &rec, nullptr), -1);
        SMTPLOGOUT(*slot);
    }
    // A body that fails to read (the first page of this process's memory
    // gives EIO) fails inside DATA: the connection is closed rather than the
    // next message's commands going into this one's text, and no "." ever
    // ends it.
    ScriptedServer server(SmtpPlay{});
    // The port still belongs to the first server of this test and has to be set again before the
    // new login.
    SETSERVICEPORT("smtp", server.Port());
    ScriptedMessageBox boxes;
    boxes.AllowAny();
    Slot slot("", "");
    ASSERT_EQ(SMTPLOGIN(*slot, nullptr), 0);
    MailRecord rec = Record();
    // The path is replaced after Record() has filled in a good one, so the body is the only thing
    // wrong with this message.
    rec.bodyPath = "/proc/self/mem";
    int16_t r = SMTPMAILID(*slot, nullptr, &rec, nullptr, nullptr);
    EXPECT_EQ(r, -1);
    MailRecord next = Record();
    // The result is not looked at; the counts below tell whether anything of this message reached
    // the server.
    SMTPMAIL(*slot, nullptr, &next, nullptr);
    SMTPLOGOUT(*slot);
    std::vector<std::string> lines = server.Join();
    // DATA must have been sent once, or the failure came too early to test what happens inside the
    // text.
    ASSERT_EQ(std::count(lines.begin(), lines.end(), "DATA"), 1);
    // Each message starts with its own HELO, so a second one would mean that `next` went over this
    // connection, as commands or as text.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("HELO "); }),
              1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "."), 0);
}

}  // namespace
