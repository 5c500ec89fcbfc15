/*
 * Checks the alias book and the recipients list as plain data, without a window. Aliases are
 * loaded from and saved to a profile in a temporary directory, or appended directly; recipients
 * are kept as single strings, with '!' between name and addresses where both are given. Functions
 * then join or cut these into comma-separated texts. Many inputs sit right at a limit or one step
 * past it, and text limits count bytes, so the inputs are built to exact widths.
 */
#include <gtest/gtest.h>

#include "mavo3/compose/alias_book.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/profile.h"
#include "platform/testing/server_fixture.h"

namespace mavo::compose {
namespace {

// Pads with x to exactly width bytes, so Address(3, 20) is "u3@" and 17 x. The index keeps entries
// distinct, as the list refuses repeats. width must not be below the length of the prefix, because
// the subtraction is unsigned.
std::string Address(size_t i, size_t width) {
    std::string a = "u" + std::to_string(i) + "@";
    return a + std::string(width - a.size(), 'x');
}

TEST(AliasBookProfile, LoadLimitsAndEmptyValues) {
    mavo::testing::TempDir dir;
    Profile p(dir.File("MAVO3.INI"));
    p.WriteInt("Alias", "AliasCnt", 60);
    for (int i = 1; i <= 60; ++i)
        p.WriteString("Alias", "Alias" + std::to_string(i), "n" + std::to_string(i) + ":a@b");
    // These lines overwrite entries written by the loop. Keys count from 1 and the book from 0, so
    // Alias3 is read back as Get(2); its empty value still holds a place, and later aliases do not
    // move up.
    p.WriteString("Alias", "Alias3", "");
    p.WriteString("Alias", "Alias4", "a:b:c@d,e@f");
    p.WriteString("Alias", "Alias5", std::string(20, 'N') + ":" + std::string(600, 'x'));
    p.WriteString("Alias", "Alias6", "nocolon");
    AliasBook book;
    book.Load(p);
    ASSERT_EQ(book.Count(), 50u);
    EXPECT_EQ(book.Get(0), (AliasEntry{"n1", "a@b"}));
    EXPECT_EQ(book.Get(2), (AliasEntry{"", ""}));
    EXPECT_EQ(book.Get(3), (AliasEntry{"a", "b:c@d,e@f"}));
    EXPECT_EQ(book.Get(4).name, std::string(16, 'N'));
    EXPECT_EQ(book.Get(4).addresses.size(), 512u);
    EXPECT_EQ(book.Get(5), (AliasEntry{"nocolon", ""}));
    EXPECT_EQ(book.CountText(), "50/50");
}

TEST(AliasBookProfile, SaveReplacesTheSection) {
    mavo::testing::TempDir dir;
    Profile p(dir.File("MAVO3.INI"));
    p.WriteInt("Alias", "AliasCnt", 3);
    // Stands for a key left over from a longer list: Save writes two aliases, and a surviving
    // third key would mix old data into the section.
    p.WriteString("Alias", "Alias3", "old:x@y");
    AliasBook book;
    ASSERT_TRUE(book.Append({"team", "a@x,b@x"}));
    ASSERT_TRUE(book.Append({"boss", "c@x"}));
    book.Swap(0, 1);
    book.Swap(0, 5);  // out of range: nothing
    ASSERT_TRUE(book.Save(p));
    Profile again(dir.File("MAVO3.INI"));
    EXPECT_FALSE(again.HasKey("Alias", "Alias3"));
    AliasBook back;
    back.Load(again);
    ASSERT_EQ(back.Count(), 2u);
    EXPECT_EQ(back.Get(0), (AliasEntry{"boss", "c@x"}));
    EXPECT_EQ(back.Get(1), (AliasEntry{"team", "a@x,b@x"}));
}

TEST(AliasBookRules, FieldChecksAndRegistering) {
    struct Case {
        std::string name, addresses;
        unsigned message;
    };
    // A message of 0 means the fields are accepted. Length is not the plain size of the string:
    // the emoji name takes 18 bytes as UTF-8 but counts as 16, so it passes, and one more letter
    // fails.
    const Case cases[] = {
        {"ok", "a@b", 0},
        {std::string(16, 'n'), std::string(512, 'a'), 0},
        {std::string(17, 'n'), "a@b", res::kMsgAliasNameLength},
        {Utf8ToSjis("全角文字を九つ書く"), "a@b", res::kMsgAliasNameLength},  // 18 bytes
        {"🍣🍣𠮷髙橋", "a@b", 0},                                               // 4 + 4 + 4 + 2 + 2
        {"🍣🍣𠮷髙橋a", "a@b", res::kMsgAliasNameLength},
        {"n", std::string(513, 'a'), res::kMsgMailAddressLength},
        {"", "a@b", res::kMsgSettingIncomplete},
        {"n", "", res::kMsgSettingIncomplete},
        {"   ", "a@b", res::kMsgAliasNameBlank},
        {"n", "  ", res::kMsgAliasAddressBlank},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAliasFields(c.name, c.addresses), c.message) << c.name;

    AliasBook book;
    for (int i = 0; i < 49; ++i)
        book.Append({"n" + std::to_string(i), "a@b"});
    EXPECT_EQ(PlanRegister(book, "N0").kind, RegisterPlan::Kind::Append);  // case matters
    RegisterPlan dup = PlanRegister(book, "n7");
    EXPECT_EQ(dup.kind, RegisterPlan::Kind::Duplicate);
    EXPECT_EQ(dup.index, 7u);
    ASSERT_TRUE(book.Append({"last", "x@y"}));
    EXPECT_EQ(PlanRegister(book, "more").kind, RegisterPlan::Kind::Full);
    // A full book still reports a known name as Duplicate, so a match takes precedence over the
    // lack of room.
    EXPECT_EQ(PlanRegister(book, "last").kind, RegisterPlan::Kind::Duplicate);
    EXPECT_FALSE(book.Append({"more", "x@y"}));
    // Highest index first: removing 0 first would leave no entry at 49.
    book.Remove(49);
    book.Remove(0);
    EXPECT_EQ(book.Get(0).name, "n1");
    EXPECT_EQ(book.Count(), 48u);
    EXPECT_EQ(BookFullMessage(), Utf8ToSjis("登録数が50を越えます。"));
}

// Candidates are compared as whole addresses without regard to case: A@X repeats a@x and b@x
// repeats B@X. The empty piece between two commas is dropped, and the first spelling is kept.
TEST(AliasBookRules, CommaRules) {
    // Inserting twice gives the text twice, separated by a comma.
    std::string field = AppendAddresses("", "a@x,b@x");
    field = AppendAddresses(field, "a@x,b@x");
    EXPECT_EQ(field, "a@x,b@x,a@x,b@x");

    // Duplicates (any case) appear once; an address that begins another one
    // is still its own candidate.
    EXPECT_EQ(AddressCandidates("a@x.jp,a@x,B@X,,A@X,b@x"),
              (std::vector<std::string>{"a@x.jp", "a@x", "B@X"}));
    std::string joined;
    EXPECT_EQ(JoinCandidates({}, joined), res::kMsgNoAddressSelected);
    EXPECT_EQ(JoinCandidates({"a@x", "c@x"}, joined), 0u);
    EXPECT_EQ(joined, "a@x,c@x");
    EXPECT_EQ(JoinCandidates({std::string(300, 'a'), std::string(212, 'b')}, joined),
              res::kMsgSelectedTooLong);  // 513 bytes with the comma
}

TEST(AliasBookRules, ReadingTheRecipientsListStopsAt512Bytes) {
    RecipientsList list;
    for (size_t i = 0; i < 30; ++i)
        list.Add("n" + std::to_string(i) + "!" + Address(i, 20));
    RecipientsText t = AddressesFromRecipients(list);
    EXPECT_TRUE(t.cut);
    // 24 addresses of 20 bytes and 23 commas: 503 bytes; the 25th would pass 512.
    EXPECT_EQ(t.text.size(), 503u);
    EXPECT_NE(t.text.back(), ',');
    EXPECT_EQ(RecipientsEntry({"team", "a@x,b@x"}), "team!a@x,b@x");
}

TEST(RecipientsListTest, EntriesDuplicatesAndCapacity) {
    RecipientsList list;
    EXPECT_EQ(list.Add("team!a@x,b@x"), RecipientsList::AddResult::Added);
    EXPECT_EQ(list.Add("team!a@x,b@x"), RecipientsList::AddResult::AlreadyThere);
    // Same addresses as the first entry but without the team name: the comparison is on the whole
    // entry, so this one is added.
    EXPECT_EQ(list.Add(TypedEntry("a@x,b@x")), RecipientsList::AddResult::Added);
    EXPECT_EQ(list.Add(TypedEntry("Yamada yamada@x")), RecipientsList::AddResult::Added);
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Name(0), "team");
    EXPECT_EQ(list.Address(0), "a@x,b@x");
    EXPECT_EQ(list.Name(2), "Yamada yamada@x");
    // A typed entry keeps its full text as the name and takes the address up to the first blank.
    EXPECT_EQ(list.Address(2), "Yamada");
    EXPECT_EQ(EntryName("plain"), "plain");
    EXPECT_EQ(EntryAddress("plain"), "");

    list.Clear();
    for (size_t i = 0; i < 250; ++i)
        ASSERT_EQ(list.Add("p!" + Address(i, 20)), RecipientsList::AddResult::Added);
    EXPECT_EQ(list.Add("p!new@x"), RecipientsList::AddResult::Full);
    EXPECT_EQ(list.Count(), 250u);
    // Indices refer to the list before the removal, and a repeated one counts once: 0, 5 and 249
    // go, leaving 247. Position 4 then holds old entry 6, as both 0 and 5 before it are gone.
    list.RemoveAll({0, 249, 0, 5});
    EXPECT_EQ(list.Count(), 247u);
    EXPECT_EQ(list.Address(0), Address(1, 20));
    EXPECT_EQ(list.Address(4), Address(6, 20));
    EXPECT_EQ(RecipientsList::FullMessage(),
              Utf8ToSjis("該当者が250名を越えました。\n登録を中断します。"));
}

TEST(RecipientsListTest, TypedAddressChecks) {
    EXPECT_EQ(CheckTypedAddress("a@x"), 0u);
    EXPECT_EQ(CheckTypedAddress(std::string(64, 'a')), 0u);
    EXPECT_EQ(CheckTypedAddress(std::string(65, 'a')), res::kMsgMailAddressLength);
    EXPECT_EQ(CheckTypedAddress(""), res::kMsgNoValidData);
    EXPECT_EQ(CheckTypedAddress("   "), res::kMsgNoValidData);
    EXPECT_EQ(CheckTypedAddress("a!b"), res::kMsgDelimiterTyped);
    EXPECT_EQ(CountTitle(Utf8ToSjis("宛先ﾘｽﾄ - 12名"), 3), Utf8ToSjis("宛先ﾘｽﾄ - 3名"));
}

TEST(RecipientsListTest, CombinedListsCutAt768Bytes) {
    struct Case {
        size_t count, width;
        size_t firstCount, secondCount;
        bool allFit;
    };
    // A text stops at 36 addresses because a 37th would make 37 * 20 + 36 = 776 bytes. With 73
    // entries one is left after 36 + 36, so allFit is false.
    const Case cases[] = {
        {60, 20, 36, 24, true},                         // 36 * 20 + 35 = 755 bytes, then 24
        {0, 20, 0, 0, true},     {1, 768, 1, 0, true},  // exactly the limit
        {73, 20, 36, 36, false},                        // more than two texts: separate sending
        {2, 769, 0, 0, false},                          // one address over the limit
    };
    for (const Case& c : cases) {
        RecipientsList list;
        for (size_t i = 0; i < c.count; ++i)
            list.Add("n!" + Address(i, c.width));
        RecipientsList::Combined r = list.CombinedLists();
        auto countOf = [](const std::string& s) {
            return s.empty() ? size_t{0} : size_t(std::count(s.begin(), s.end(), ',')) + 1;
        };
        EXPECT_EQ(countOf(r.first), c.firstCount) << c.count << "x" << c.width;
        EXPECT_EQ(countOf(r.second), c.secondCount) << c.count << "x" << c.width;
        EXPECT_EQ(r.allFit, c.allFit) << c.count << "x" << c.width;
        EXPECT_LE(r.first.size(), 768u);
        EXPECT_LE(r.second.size(), 768u);
    }
    RecipientsList list;
    for (size_t i = 0; i < 60; ++i)
        list.Add("n!" + Address(i, 20));
    RecipientsList::Combined r = list.CombinedLists();
    EXPECT_EQ(r.first.size(), 755u);
    // The second text starts at index 36, so no address is lost or repeated where the first one
    // ends.
    EXPECT_EQ(r.second.substr(0, 20), Address(36, 20));
}

}  // namespace
}  // namespace mavo::compose
