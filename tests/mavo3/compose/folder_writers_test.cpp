// Every writer of folder text keeps one message one message: body lines that
// begin with "." (or read "." once an escape sequence in front is taken away
// by a later conversion) never end the stored message early, whatever the
// kanji code, and read back exactly as they were given.
#include <gtest/gtest.h>

#include <functional>

#include "compose_fixture.h"
#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/saved_copy.h"
#include "mavo3/store/line_sink.h"
#include "mavo3/store/stored_line.h"

namespace mavo::compose {
namespace {

using testing::Home;
using testing::kWhen;
using testing::S;

// Lines that end a message if a writer forgets to stuff them, or once a
// conversion removes what stands in front of the ".", each followed by a
// line that would pass for the header of a second (forged) message.
std::string HostileBody() {
    std::string body = S("本文です\n");
    const char* const lines[] = {
        ".",
        "..",
        "...",
        ".x",
        "\x1b(B.",
        "\x1b(J.",
        "\x1b(I.",
        "\x1b$B\x1b(B.",
        "\x1b$@\x1b(B.",
        "\x1b$(D\x1b(B.",
        "\x1b(B..",
    };
    for (const char* l : lines) {
        body.append(l).append("\n");
        body.append("From: forged@example.com\n");
    }
    body += S("漢字\n.\n");           // Shift_JIS around the lines
    body += "\xb4\xc1\xbb\xfa\n.\n";  // EUC bytes as a body may hold them
    body += "\x1b$B4A;z\x1b(B\n.\n";  // JIS with its escapes
    return body + "last\n";
}

struct Writer {
    const char* name;
    std::string folder;
    // Stores `body` as one message in `folder` of the home.
    std::function<bool(const Home&, const std::string& body)> write;
    bool addsBlankLine;  // the compose writers end the body with an empty line
};

bool Outbox(const Home& h, const std::string& body, int16_t code) {
    File src;
    if (!src.Open(h.TextFile("body.txt", body), File::kReadText))
        return false;
    OutboxFields f;
    f.to = "a@example.jp";
    f.subject = "s";
    f.kanjiCode = code;
    return WriteOutbox(h.Path(), f, {S("山田"), "y@example.jp", true}, src, kWhen);
}

bool SavedCopy(const Home& h, const std::string& body) {
    File src;
    if (!src.Open(h.TextFile("body.txt", body), File::kReadText))
        return false;
    return WriteSavedCopy(h.Path(), {"s", "a@example.jp", "", ""}, {"", "y@example.jp", false}, src,
                          kWhen);
}

// As the mail reader and the sending engine do it: the body of a queued
// message read back (stuffing removed) and filed again as a saved copy.
bool SavedCopyOfQueued(const Home& h, const std::string& body) {
    if (!Outbox(h, body, kCodeJis))
        return false;
    store::StringLineSink sink;
    {
        store::MailStore box(h.Path());
        if (!box.Open(testing::Outbox()) || !box.CopyBody(0, sink, false))
            return false;
    }
    std::string text = sink.Text();
    text.pop_back();  // the empty line the outbox writer added
    return SavedCopy(h, text);
}

// A spool in stored form, as the receiving side writes it, appended whole.
bool Spool(const Home& h, const std::string& body) {
    std::string stored;
    store::AppendStoredMessage(stored, "Subject: s\n\n" + body);
    std::string path = h.TextFile("spool", "");
    File f;
    if (!f.Open(path, File::kWrite | File::kCreate | File::kTruncate) || !f.Write(stored) ||
        !f.Close())
        return false;
    store::MailStore box(h.Path());
    return box.Open(testing::Storage()) && box.AppendSpool(path) && box.Close();
}

TEST(FolderWriters, LinesThatReadAsTheTerminatorStayInsideTheirMessage) {
    const Writer writers[] = {
        {"outbox JIS", testing::Outbox(),
         [](const Home& h, const std::string& b) { return Outbox(h, b, kCodeJis); }, true},
        {"outbox EUC", testing::Outbox(),
         [](const Home& h, const std::string& b) { return Outbox(h, b, kCodeEuc); }, true},
        {"outbox SJIS", testing::Outbox(),
         [](const Home& h, const std::string& b) { return Outbox(h, b, kCodeSjis); }, true},
        {"saved copy", testing::Storage(), SavedCopy, true},
        {"saved copy of a queued message", testing::Storage(), SavedCopyOfQueued, true},
        {"spool append", testing::Storage(), Spool, false},
    };
    const std::string body = HostileBody();
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        Home h;
        ASSERT_TRUE(w.write(h, body));
        store::MailStore box(h.Path());
        ASSERT_TRUE(box.Open(w.folder));
        ASSERT_EQ(box.Count(), 1);  // never a second message out of the body
        store::StringLineSink sink;
        ASSERT_TRUE(box.CopyBody(0, sink, false));
        EXPECT_EQ(sink.Text(), body + (w.addsBlankLine ? "\n" : ""));
        // Written again: two messages, not more.
        box.Close();
        ASSERT_TRUE(w.write(h, body));
        ASSERT_TRUE(box.Open(w.folder));
        EXPECT_EQ(box.Count(), 2);
        EXPECT_FALSE(box.LastRepair().Any()) << box.RepairText();
    }
}

}  // namespace
}  // namespace mavo::compose
