// Searches and index checks over folders larger than one read window, with
// mail of today (read by its MIME structure) at the window edges.
#include "mavo3/store/block_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mavo3/store/mail_store.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Index;
using testing::Message;

constexpr size_t kWindow = 4 << 20;

std::string Filler(int k) {
    return Message({"Subject: filler " + std::to_string(k)}, {std::string(1000, 'x')});
}

// A UTF-8 text part in base64: its stored bytes do not show its text.
std::string Base64Mail(const std::string& encodedLine, int lines) {
    std::vector<std::string> body(static_cast<size_t>(lines), encodedLine);
    return Message({"Subject: today", "MIME-Version: 1.0",
                    "Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: base64"},
                   body);
}

const std::string kTreasure = "aGlkZGVuIHRyZWFzdXJl";  // "hidden treasure"
const std::string kKey = "Z29sZGVuIGtleQ==";           // "golden key"

struct Folder {
    std::string box;
    std::vector<uint32_t> starts;
    void Add(const std::string& m) {
        starts.push_back(static_cast<uint32_t>(box.size()));
        box += m;
    }
};

// 0..2 fillers, 3 base64 "golden key", 4 filler, 5 plain "golden key",
// fillers up to just before the first window's end, then a base64 "hidden
// treasure" across it, fillers, a plain "hidden treasure", fillers, and
// last a subject in an encoded word ("あ").
Folder MixedFolder(int32_t* across, int32_t* plainTreasure) {
    Folder f;
    for (int k = 0; k < 3; ++k) {
        f.Add(Filler(k));
    }
    f.Add(Base64Mail(kKey, 1));
    f.Add(Filler(4));
    f.Add(Message({"Subject: plain"}, {"a golden key"}));
    const std::string big = Base64Mail(kTreasure, 200);
    int k = 6;
    while (f.box.size() + Filler(k).size() < kWindow - big.size() / 2) {
        f.Add(Filler(k++));
    }
    *across = static_cast<int32_t>(f.starts.size());
    f.Add(big);
    for (int n = 0; n < 5; ++n) {
        f.Add(Filler(k++));
    }
    *plainTreasure = static_cast<int32_t>(f.starts.size());
    f.Add(Message({"Subject: plain"}, {"the hidden treasure"}));
    while (f.box.size() < 2 * kWindow + 100) {
        f.Add(Filler(k++));
    }
    f.Add(Message({"Subject: =?UTF-8?B?44GC?="}, {"body"}));
    return f;
}

TEST(BlockSearch, MailOfTodayIsFoundInTheSamePassAsTheStoredBytes) {
    Home h;
    int32_t across = 0;
    int32_t plain = 0;
    Folder f = MixedFolder(&across, &plain);
    ASSERT_LT(f.starts[static_cast<size_t>(across)], kWindow);
    ASSERT_GT(f.starts[static_cast<size_t>(across) + 1], kWindow);
    h.Folder("F", f.box);
    const int32_t last = static_cast<int32_t>(f.starts.size()) - 1;
    for (MailStore::Access access : {MailStore::Access::ReadWrite, MailStore::Access::ReadOnly}) {
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open("F", access)) << s.LastError();
        ASSERT_EQ(s.Count(), last + 1);
        struct Case {
            int32_t first;
            const char* text;
            bool matchCase;
            int32_t want;
        } cases[] = {
            {0, "golden key", false, 3},            // decoded, before the stored match
            {4, "golden key", false, 5},            // the stored match
            {6, "golden key", false, -1},           //
            {0, "hidden treasure", false, across},  // decoded, across the window's end
            {0, "HIDDEN treasure", false, across},  //
            {0, "Hidden treasure", true, -1},       //
            {across, "hidden treasure", true, across},
            {across + 1, "hidden treasure", false, plain},
            {plain + 1, "hidden treasure", false, -1},
            {0, "\x82\xA0", false, last},  // "あ" only in the decoded subject
            {last, "\x82\xA0", false, last},
            {0, "filler 4", false, 4},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(s.Search(c.first, c.text, c.matchCase), c.want)
                << c.first << " " << c.text << " " << c.matchCase;
        }
    }
}

TEST(BlockSearch, IndexEntriesAreCheckedAcrossWindows) {
    int32_t across = 0;
    int32_t plain = 0;
    Folder f = MixedFolder(&across, &plain);
    struct Case {
        const char* name;
        size_t at;  // the entry that is damaged
        int delta;
        bool rebuilt;
    } cases[] = {
        {"sound", 0, 0, false},
        {"into the message across the window", static_cast<size_t>(across), 10, true},
        {"just after it", static_cast<size_t>(across) + 1, -1, true},
        {"last entry", f.starts.size() - 1, 2, true},
        {"second entry", 1, -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> entries = f.starts;
        entries[c.at] = static_cast<uint32_t>(static_cast<int64_t>(entries[c.at]) + c.delta);
        Home h;
        std::string idx = Index(entries);
        h.Folder("F", f.box, &idx);
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open("F", MailStore::Access::ReadOnly)) << s.LastError();
        EXPECT_EQ(s.LastRepair().indexRebuilt, c.rebuilt);
        ASSERT_EQ(s.Count(), static_cast<int32_t>(f.starts.size()));
        EXPECT_EQ(s.Offset(c.at), f.starts[c.at]);
        EXPECT_EQ(s.Search(0, "hidden treasure", false), across);
    }
}

}  // namespace
}  // namespace mavo::store
