/*
 * Checks which header lines the reader shows and how that choice is kept in the profile. A line is
 * compared with a table of known headers and follows the flag of the entry it begins with; a line
 * that fits none follows the setting for other headers. The flags are addressed by position in
 * that table, both in SetShown and in the numbered profile keys, so the order of the table is part
 * of the saved format.
 */
#include "mavo3/reader/header_filter.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

TEST(HeaderFilterTest, DefaultsShowEverything) {
    HeaderFilter f;
    EXPECT_FALSE(f.HideAll());
    EXPECT_TRUE(f.ShowOthers());
    for (int k = 0; k < HeaderFilter::kKnownCount; ++k)
        EXPECT_TRUE(f.Shown(k)) << k;
    EXPECT_TRUE(f.IsHeaderShown("X-Mailer: x\n"));
    EXPECT_TRUE(f.IsHeaderShown("Received: from a\n"));
}

TEST(HeaderFilterTest, KnownHeadersKeepTheirOrder) {
    const auto& h = HeaderFilter::KnownHeaders();
    // A header put in or moved would make saved FilterStr numbers stand for other headers. Each
    // entry includes its trailing blank, which takes part in the match.
    const char* expected[] = {
        "Cc: ",           "Content-Type: ", "Content-Length: ", "Date: ",
        "From ",          "From: ",         "In-Reply-To: ",    "Message-Id: ",
        "Mime-Version: ", "Received: ",     "Reply-To: ",       "Return-Path: ",
        "Sender: ",       "Status: ",       "Subject: ",        "To: "};
    // Stops the test on a different count, so the loop cannot read past the end of expected.
    ASSERT_EQ(h.size(), std::size(expected));
    for (size_t k = 0; k < h.size(); ++k)
        EXPECT_EQ(h[k], expected[k]) << k;
}

// A line must begin with the whole table entry, blank included, with case ignored. An empty line
// matches no entry and so counts as an other header.
TEST(HeaderFilterTest, LinesAreMatchedByNameWithoutCase) {
    HeaderFilter f;
    f.SetShown(9, false);   // Received:
    f.SetShown(4, false);   // "From " (mbox line)
    f.SetShown(15, false);  // To:
    f.SetShowOthers(false);
    struct Case {
        const char* line;
        bool shown;
    } cases[] = {
        {"Received: from host\n", false},
        {"received: from host\n", false},  // case does not matter
        {"RECEIVED: from host\n", false},
        {"Received:from host\n", false},        // no blank: an other header, others hidden
        {"From a@b Tue Feb  3 1998\n", false},  // mbox line follows "From "
        {"From: a@b\n", true},                  // "From: " has its own flag
        {"from: a@b\n", true},
        {"To: x@y\n", false},
        {"Subject: hi\n", true},
        {"X-Mailer: m\n", false},  // others hidden
        {"Cc: c@d\n", true},
        {"Content-Type: text/plain\n", true},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.IsHeaderShown(c.line), c.shown) << c.line;
    // Changes the result only for lines outside the table: "Received:from" without the blank
    // appears, while "Received: from" stays hidden by its own flag.
    f.SetShowOthers(true);
    EXPECT_TRUE(f.IsHeaderShown("X-Mailer: m\n"));
    EXPECT_TRUE(f.IsHeaderShown("Received:from host\n"));
    EXPECT_FALSE(f.IsHeaderShown("Received: from host\n"));
}

TEST(HeaderFilterTest, FirstMatchingHeaderDecides) {
    // "From " comes before "From: " in the table, but "From: " does not begin
    // with "From " (the fifth character differs), so each keeps its own flag.
    HeaderFilter f;
    // Entry 5 is "From: "; entry 4, "From ", stays shown.
    f.SetShown(5, false);
    EXPECT_FALSE(f.IsHeaderShown("From: a@b\n"));
    EXPECT_TRUE(f.IsHeaderShown("From a@b\n"));
}

TEST(HeaderFilterTest, SavesEveryKeyAndLoadsThemBack) {
    testing::TempDir dir;
    Profile profile(dir.File("MAVO3.INI"));
    HeaderFilter f;
    f.SetHideAll(true);
    f.SetShowOthers(false);
    f.SetShown(0, false);
    f.SetShown(13, false);
    ASSERT_TRUE(f.SaveFilter(profile));

    std::string text;
    // The file is read as plain text to check the key names and values themselves, which saving
    // and loading alone would not show.
    ASSERT_TRUE(ReadFile(dir.File("MAVO3.INI"), text));
    EXPECT_NE(text.find("[Filter]\r\n"), std::string::npos) << text;
    // This key is 1 when headers are hidden, whereas a FilterStr key is 1 when its header is
    // shown.
    EXPECT_NE(text.find("AllNoDsp=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("OtherDsp=0\r\n"), std::string::npos);
    // Keys are written for shown headers as well as hidden ones, so FilterStr1 and FilterStr15 are
    // present with 1.
    EXPECT_NE(text.find("FilterStr0=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("FilterStr1=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("FilterStr13=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("FilterStr15=1\r\n"), std::string::npos);

    // A new filter starts with everything shown, so the hidden entries 0 and 13 can only have come
    // from the file.
    HeaderFilter g;
    g.LoadFilter(Profile(dir.File("MAVO3.INI")));
    EXPECT_TRUE(g.HideAll());
    EXPECT_FALSE(g.ShowOthers());
    for (int k = 0; k < HeaderFilter::kKnownCount; ++k)
        EXPECT_EQ(g.Shown(k), k != 0 && k != 13) << k;
}

TEST(HeaderFilterTest, MissingKeysTakeDefaults) {
    testing::TempDir dir;
    dir.Write("MAVO3.INI", "[Filter]\r\nFilterStr3=0\r\nOtherDsp=0\r\n");
    HeaderFilter f;
    f.SetHideAll(true);  // overwritten by the load
    f.LoadFilter(Profile(dir.File("MAVO3.INI")));
    // AllNoDsp is not in the file, so the load puts back its default instead of keeping the value
    // set above.
    EXPECT_FALSE(f.HideAll());
    EXPECT_FALSE(f.ShowOthers());
    EXPECT_FALSE(f.Shown(3));
    EXPECT_TRUE(f.Shown(2));
    // FilterStr3 belongs to "Date: ", and a lower-case line follows it too.
    EXPECT_FALSE(f.IsHeaderShown("date: today\n"));
}

}  // namespace
}  // namespace mavo
