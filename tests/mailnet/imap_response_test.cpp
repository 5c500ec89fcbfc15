// IMAP responses read from a connection and parsed: the forms servers send,
// literals, and what is refused.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "mailnet/imap.h"
#include "mailnet/imap_reader.h"
#include "mailnet/imap_response.h"
#include "mailnet/slot_table.h"

namespace {

using mailnet::Cause;
using mailnet::ImapResponse;
using mailnet::ImapValue;

// A connection that holds `bytes` and is then closed by the peer.
class Fed {
  public:
    // One end of the socket pair becomes the control connection that the reader works on, the
    // other belongs to the writer thread. No server, login or port is needed.
    explicit Fed(std::string bytes) {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        s.inUse = true;
        s.control = mailnet::StreamSocket(fds[0]);
        // Written on a thread of its own: more than the socket holds waits
        // for the reader.
        writer_ = std::thread([fd = fds[1], bytes = std::move(bytes)] {
            // send may take part of the bytes, so the loop goes on from `off` until all are gone
            // or the other end is closed.
            size_t off = 0;
            while (off < bytes.size()) {
                // Refused responses leave the reader's end closed with bytes still to come.
                // MSG_NOSIGNAL turns that into an error return, where SIGPIPE would end the whole
                // test program.
                ssize_t w = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
                if (w <= 0)
                    break;
                off += static_cast<size_t>(w);
            }
            // Closing after the last byte is what lets the reader see a response cut short, as in
            // the row "cut in a literal".
            close(fd);
        });
    }
    ~Fed() {
        // Closed before the join: the writer may be blocked in send with more than the socket
        // holds, and it wakes with an error once this end is gone. The other order could wait for
        // ever.
        s.control.Close();
        writer_.join();
    }
    // Reads and parses the next response.
    Cause Next(ImapResponse& r, mailnet::ImapBodySink* sink = nullptr) {
        mailnet::ImapRawResponse raw;
        mailnet::ImapDeadline d = mailnet::ImapDeadline::FromNow();
        // Causes found while reading, such as a literal too large or a closed connection, are
        // returned as they are. Only a response that was read whole gets to the parser, and its
        // refusal becomes kBadReply.
        mailnet::ImapReadResult got = mailnet::ReadImapResponse(s, raw, sink, d);
        if (got.cause != Cause::kNone)
            return got.cause;
        return mailnet::ParseImapResponse(raw, r) ? Cause::kNone : Cause::kBadReply;
    }
    mailnet::SockControl s;

  private:
    std::thread writer_;
};

// Accepts any size and keeps what it gets. Write appends, so a body handed over in several pieces
// still comes out whole.
class CollectSink : public mailnet::ImapBodySink {
  public:
    bool Begin(uint64_t size) override {
        announced = size;
        return true;
    }
    bool Write(std::string_view bytes) override {
        body.append(bytes);
        return true;
    }
    uint64_t announced = 0;
    std::string body;
};

// Names of responses come out in capitals ("no" gives "NO") while the tag stays as sent ("a2"). Of
// a bracketed code just the name is compared, without its argument.
TEST(ImapResponseTest, TheFormsServersSend) {
    struct Row {
        std::string wire;
        ImapResponse::Kind kind;
        std::string tag, name, code, text;
        int number;  // -1: none
        // Top-level values, with a list counted as one. LIST has 3: the attribute list, the
        // delimiter and the name, which comes as a literal. VANISHED has 2: "(EARLIER)" and the
        // UID set, whose comma and colon do not split it.
        size_t values;
    } rows[] = {
        {"* OK [UIDVALIDITY 3857529045] UIDs valid\r\n", ImapResponse::Kind::kUntagged, "", "OK",
         "UIDVALIDITY", "UIDs valid", -1, 0},
        {"* OK [PERMANENTFLAGS (\\Deleted \\Seen \\*)] Limited\r\n", ImapResponse::Kind::kUntagged,
         "", "OK", "PERMANENTFLAGS", "Limited", -1, 0},
        {"A1 OK [READ-WRITE] SELECT completed\r\n", ImapResponse::Kind::kTagged, "A1", "OK",
         "READ-WRITE", "SELECT completed", -1, 0},
        {"a2 no [TRYCREATE] no such mailbox\r\n", ImapResponse::Kind::kTagged, "a2", "NO",
         "TRYCREATE", "no such mailbox", -1, 0},
        {"* 172 EXISTS\r\n", ImapResponse::Kind::kUntagged, "", "EXISTS", "", "", 172, 0},
        {"* CAPABILITY IMAP4rev1 STARTTLS AUTH=PLAIN\r\n", ImapResponse::Kind::kUntagged, "",
         "CAPABILITY", "", "", -1, 3},
        {"+ idling\r\n", ImapResponse::Kind::kContinuation, "", "", "", "idling", -1, 0},
        {"+\r\n", ImapResponse::Kind::kContinuation, "", "", "", "", -1, 0},
        {"* LIST (\\HasNoChildren \\Trash) \"/\" {5}\r\nTrash\r\n", ImapResponse::Kind::kUntagged,
         "", "LIST", "", "", -1, 3},
        {"* VANISHED (EARLIER) 41,43:116\r\n", ImapResponse::Kind::kUntagged, "", "VANISHED", "",
         "", -1, 2},
        {"* BYE shutting down\r\n", ImapResponse::Kind::kUntagged, "", "BYE", "", "shutting down",
         -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.wire);
        Fed fed(r.wire);
        ImapResponse got;
        ASSERT_EQ(fed.Next(got), Cause::kNone);
        EXPECT_EQ(got.kind, r.kind);
        EXPECT_EQ(got.tag, r.tag);
        EXPECT_EQ(got.name, r.name);
        EXPECT_EQ(got.code, r.code);
        EXPECT_EQ(got.text, r.text);
        EXPECT_EQ(got.number.has_value(), r.number >= 0);
        // Whether there is a number was compared above; this guard keeps a missing one from being
        // dereferenced.
        if (got.number && r.number >= 0) {
            EXPECT_EQ(*got.number, static_cast<uint64_t>(r.number));
        }
        EXPECT_EQ(got.values.size(), r.values);
    }
}

TEST(ImapResponseTest, FetchItemsWithLiteralsAndABodyToTheSink) {
    // 21 bytes with a line that starts with a dot, which must reach the sink unchanged. The
    // RFC822.SIZE below says 22, so `f.size` is seen to come from that item and not from the
    // literal.
    const std::string body = "Subject: x\r\n\r\n.line\r\n";
    Fed fed(
        "* 12 FETCH (FLAGS (\\Seen $Forwarded) UID 99 MODSEQ (12345) RFC822.SIZE 22 "
        "BODY[] {" +
        std::to_string(body.size()) + "}\r\n" + body +
        " BODY[HEADER.FIELDS (SUBJECT)] {12}\r\nSubject: x\r\n)\r\n");
    CollectSink sink;
    ImapResponse r;
    ASSERT_EQ(fed.Next(r, &sink), Cause::kNone);
    mailnet::ImapFetch f;
    ASSERT_TRUE(mailnet::ReadFetch(r, f));
    EXPECT_EQ(f.sequence, 12u);
    EXPECT_EQ(f.uid, 99u);
    EXPECT_EQ(f.modseq, 12345u);
    EXPECT_EQ(f.size, 22u);
    EXPECT_EQ(f.flags, (std::vector<std::string>{"\\Seen", "$Forwarded"}));
    EXPECT_TRUE(f.hasBody);
    EXPECT_EQ(sink.body, body);
    EXPECT_EQ(sink.announced, body.size());
    // The header literal is no body: it stays in memory.
    EXPECT_EQ(r.values[0].items.back().kind, ImapValue::Kind::kString);
    EXPECT_EQ(r.values[0].items.back().text, "Subject: x\r\n");
}

// Some rows fail while being read, others in the parser; Next brings both down to one cause. No
// sink is given, so the literals here are meant for memory.
TEST(ImapResponseTest, WhatIsRefused) {
    struct Row {
        const char* name;
        std::string wire;
        Cause cause;
    } rows[] = {
        {"no tag", " OK x\r\n", Cause::kBadReply},
        {"tagged data", "A1 FETCH (UID 1)\r\n", Cause::kBadReply},
        {"unclosed list", "* 1 FETCH (UID 1\r\n", Cause::kBadReply},
        {"stray close", "* 1 FETCH (UID 1))\r\n", Cause::kBadReply},
        {"too deep", "* 1 FETCH " + std::string(17, '(') + std::string(17, ')') + "\r\n",
         Cause::kBadReply},
        {"bad escape", "* LIST () \"/\" \"a\\b\"\r\n", Cause::kBadReply},
        {"unclosed code", "* OK [UIDVALIDITY 1 text\r\n", Cause::kBadReply},
        {"literal too large", "* 1 FETCH (UID 1 X {70000}\r\n" + std::string(70000, 'x'),
         Cause::kLiteralTooLarge},
        {"line without end", "* OK " + std::string(2 << 20, 'x'), Cause::kReplyTooLong},
        {"cut in a literal", "* 1 FETCH (UID 1 X {10}\r\nabc", Cause::kConnectionClosed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fed fed(r.wire);
        ImapResponse got;
        EXPECT_EQ(fed.Next(got), r.cause);
    }
    // Nesting at the limit is still read.
    Fed deep("* 1 FETCH " + std::string(16, '(') + std::string(16, ')') + "\r\n");
    ImapResponse got;
    EXPECT_EQ(deep.Next(got), Cause::kNone);
}

TEST(ImapResponseTest, UidSetsAndFolderNames) {
    // Sorted and with the second 3 dropped, the list is 1, 2, 3, 7, 9, 10; neighbours are joined
    // into ranges and 7 stands alone.
    EXPECT_EQ(mailnet::imap::UidSet({7, 1, 2, 3, 9, 10, 3}), "1:3,7,9:10");
    EXPECT_EQ(mailnet::imap::UidSet({}), "");
    std::vector<uint32_t> uids;
    // The range 10:9 is written backwards and means the same as 9:10.
    EXPECT_TRUE(mailnet::imap::ParseUidSet("1:3,7,10:9", uids));
    EXPECT_EQ(uids, (std::vector<uint32_t>{1, 2, 3, 7, 9, 10}));
    // 0 is no valid UID, 4294967296 is one more than 32 bits hold, and "*" has no fixed value that
    // could be listed.
    for (const char* bad : {"", "1:", ",1", "1,,2", "0", "4294967296", "1:*", "a"})
        EXPECT_FALSE(mailnet::imap::ParseUidSet(bad, uids)) << bad;
    // A short text can name over four billion UIDs. The third argument limits how many are listed.
    EXPECT_FALSE(mailnet::imap::ParseUidSet("1:4294967295", uids, 1000000)) << "too many";

    struct Row {
        const char* utf8;
        // IMAP's modified UTF-7: "&" opens a run of base64 over UTF-16 and "-" ends it, a plain
        // "&" is written "&-", and "," stands in for "/". 仕事 is 4E D5 4E 8B, so "TtVOiw"; the
        // emoji takes a surrogate pair, D8 3D DE 00.
        const char* wire;
    } rows[] = {
        {"INBOX", "INBOX"}, {"仕事", "&TtVOiw-"},
        {"A&B", "A&-B"},    {"~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
        {"😀", "&2D3eAA-"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(mailnet::imap::FolderNameFromUtf8(r.utf8), r.wire);
        EXPECT_EQ(mailnet::imap::FolderNameToUtf8(r.wire), r.utf8);
    }
    // A name out of form is shown as it came.
    EXPECT_EQ(mailnet::imap::FolderNameToUtf8("&Jjo!"), "&Jjo!");
}

}  // namespace
