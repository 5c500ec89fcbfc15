/*
 * Checks the directory search on raw lines and on the loaded Directory built around it. FindLines
 * combines keys and a keyword into line numbers, and Directory keeps those as hits from which
 * display lines, names, addresses and recipient entries are cut by column. Hit indexes hold only
 * until the next search or registration, since both change the list. The texts are padded to the
 * column widths of the definition, and expected values count those blanks.
 */
#include "mavo3/directory/directory_search.h"

#include <gtest/gtest.h>

#include <set>

#include "directory_fixture.h"
#include "mavo3/directory/directory.h"
#include "mavo3/directory/registration.h"
#include "platform/profile.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::directory {
namespace {

using testing::Home;
using testing::Row;
using testing::S;

// The temporary home lives just for this call, so the definition has to be read completely before
// returning.
SearchDefinition Definition() {
    Home home;
    Profile ini(home.IniPath());
    return ReadSearchDefinition(ini);
}

DirectoryText Text(const std::string& sjis) {
    DirectoryText t;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A refused
    // text is reported and the test runs on.
    EXPECT_EQ(t.Assign(sjis), DirectoryText::LoadResult::kOk);
    return t;
}

// Staff lines: 0 山田 営業一課 1234, 1 鈴木 総務課 2345, 2 佐藤 経理課 2134,
// 3 田中 第二営業 3456.
TEST(DirectorySearchTest, KeysAndKeywordMustAllHoldOnOneLine) {
    // A condition is a key and a choice, both counted from 1. {2, 2} looks for the digit 2 in the
    // extension: 1234, 2345 and 2134 have it, 3456 does not. An empty search finds nothing rather
    // than everything, and a condition on an unused key or a missing choice also gives no lines
    // instead of being ignored.
    const SearchDefinition def = Definition();
    const DirectoryText text = Text(testing::StaffText());
    struct Case {
        const char* what;
        std::vector<KeyCondition> conditions;
        std::string keyword;
        std::vector<uint32_t> lines;
    } cases[] = {
        {"nothing to search", {}, "", {}},
        {"prefix: 第二営業 does not begin with 営業", {{1, 1}}, "", {0}},
        {"two alternatives, prefix", {{1, 2}}, "", {1, 2}},
        {"2 anywhere in the extension", {{2, 2}}, "", {0, 1, 2}},
        {"keyword alone, anywhere in the line", {}, S("営業"), {0, 3}},
        {"keyword and key together", {{2, 2}}, "example", {0, 1, 2}},
        {"keyword and key on different lines", {{1, 1}}, "suzuki", {}},
        {"keyword and two keys", {{1, 2}, {2, 3}}, "sato", {2}},
        {"case matters", {}, "SATO", {}},
        {"key not in use", {{3, 1}}, "", {}},
        {"choice out of range", {{1, 3}}, "", {}},
        {"keyword with a line feed", {}, "jp\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchOutcome out = FindLines(def, text, c.conditions, c.keyword);
        EXPECT_EQ(out.lines, c.lines);
        EXPECT_FALSE(out.overLimit);
    }
}

TEST(DirectorySearchTest, ARangeChoiceInPrefixModeAlsoMatchesLongerNumbers) {
    Home home(
        "[FindArea]\nAreaCnt=2\nArea1=no,3\nArea2=name,8\n"
        "[DisplayKey1]\nFindArea=1\nKeyType=BIN\nKeyStart=1\nKeyEnd=3\nKeyName=U\n");
    Profile ini(home.IniPath());
    const SearchDefinition def = ReadSearchDefinition(ini);
    ASSERT_EQ(def.keys[0].choices.size(), 3u);
    // A numeric range makes one choice per number, labelled with the number and the unit. Index 1
    // here is choice 2 in a condition.
    EXPECT_EQ(def.keys[0].choices[1].shown, "2U");
    const DirectoryText text = Text("2   two\n21  twentyone\n12  twelve\n");
    // Choice 2 searches for "2" at the start of the field, so "21" matches as well and "12" does
    // not.
    EXPECT_EQ(FindLines(def, text, {{1, 2}}, "").lines, (std::vector<uint32_t>{0, 1}));
}

TEST(DirectorySearchTest, MatchesNeverStartOnTheSecondByteOfACharacter) {
    const SearchDefinition def = Definition();
    // "ア" is 0x83 0x41: its second byte is the letter A.
    const std::string text = S("ア") + "\n" + S("アA") + "\n" + "xA\n";
    const DirectoryText t = Text(text);
    EXPECT_EQ(FindLines(def, t, {}, "A").lines, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(StartsCharacter(S("アA"), 2));
    EXPECT_FALSE(StartsCharacter(S("アA"), 1));
}

// A recipients list after the rules of the program's own: at most `limit`
// entries, identical texts kept once.
class FakeRecipients : public RecipientSink {
  public:
    explicit FakeRecipients(size_t limit) : limit_(limit) {}
    int Add(const std::string& entry) override {
        // The limit is tested before the duplicate check, so a full list refuses even an entry it
        // already holds.
        if (entries.size() >= limit_)
            return -1;
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(entry);
        return 0;
    }
    std::vector<std::string> entries;

  private:
    size_t limit_;
};

class LoadedDirectoryTest : public ::testing::Test {
  protected:
    // Builds each directory from a fresh definition and text. Options left out show the four areas
    // in their own order.
    Directory Make(const std::string& sjis, DisplayOptions options = AllAreasShown(4)) {
        return Directory(Definition(), std::move(options), Text(sjis));
    }
    mavo::testing::ScriptedMessageBox boxes_;
    mavo::testing::HeadlessServices services_;
    PlatformNotifier notifier_;
};

TEST_F(LoadedDirectoryTest, The251stHitStopsTheSearchAt250WithTheMessage) {
    std::string text;
    // Row pads the fields, so each line takes 12+1+10+1+4+1+24+1 = 54 bytes. That lets the resize
    // below cut at a line end: 16200 / 300 * 250 = 13500 bytes, exactly 250 lines.
    for (int i = 0; i < 300; ++i)
        text += Row({"社員" + std::to_string(i), "営業", "1000", "a@b"}) + "\n";
    Directory d = Make(text);
    boxes_.Expect(S("該当者が250名を越えました。\n以降の検索を中断します。"));
    EXPECT_EQ(d.Search({{1, 1}}, "", notifier_), 250);
    EXPECT_EQ(d.DisplayLine(249).substr(0, 7), S("社員249"));
    // Exactly 250 matching lines give no message.
    text.resize(text.size() / 300 * 250);
    Directory exact = Make(text);
    EXPECT_EQ(exact.Search({{1, 1}}, "", notifier_), 250);
    // A new search discards the old hits.
    EXPECT_EQ(exact.Search({}, "nobody", notifier_), 0);
    EXPECT_EQ(exact.HitCount(), 0);
}

TEST_F(LoadedDirectoryTest, HitsGiveDisplayLinesNamesAndAddresses) {
    Directory d = Make(testing::StaffText(), DisplayOptions{{4, 1}, {2, 3}});
    ASSERT_EQ(d.Search({}, "yamada", notifier_), 1);
    // Areas appear in the order of the options, here 4 before 1, at full width and joined by two
    // blanks: 24 + 2 + 12 bytes.
    EXPECT_EQ(d.DisplayLine(0),
              "yamada@example.jp" + std::string(7, ' ') + "  " + S("山田 太郎") + "   ");
    // The name ends at the first blank, which leaves the family name. The address loses its
    // padding, while the recipient entry keeps the seven blanks of the column.
    EXPECT_EQ(d.HitName(0), S("山田"));
    EXPECT_EQ(d.HitAddress(0), "yamada@example.jp");
    EXPECT_EQ(d.RecipientEntry(0), S("山田!yamada@example.jp") + std::string(7, ' '));
}

TEST_F(LoadedDirectoryTest, RegisteredHitsLeaveTheResultsAlsoWhenAlreadyListed) {
    Directory d = Make(testing::StaffText());
    ASSERT_EQ(d.Search({}, "example", notifier_), 4);
    FakeRecipients list(3);
    list.entries.push_back(d.RecipientEntry(1));
    // Rows 0, 1 and 3: row 1 is listed already and still leaves.
    EXPECT_EQ(RegisterHits(d, {3, 1, 0}, list), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(list.entries.size(), 3u);
    ASSERT_EQ(d.HitCount(), 1);
    EXPECT_EQ(d.HitName(0), S("佐藤"));
    // The full list refuses the next one, which stays among the results.
    EXPECT_TRUE(RegisterHits(d, {0}, list).empty());
    EXPECT_EQ(d.HitCount(), 1);
}

TEST_F(LoadedDirectoryTest, OptionsThatMissAnAreaAreRefused) {
    Home home;
    Profile profile(home.ProfilePath());
    Directory d = Make(testing::StaffText());
    // Area 4 is in neither list. Options must place each area of the definition before they are
    // accepted.
    EXPECT_FALSE(d.SetOptions(profile, DisplayOptions{{1, 2}, {3}}));
    EXPECT_TRUE(d.SetOptions(profile, DisplayOptions{{2}, {1, 3, 4}}));
    // A new Profile on the same path shows that the accepted options were stored. The third hidden
    // area is number 4.
    EXPECT_EQ(Profile(home.ProfilePath()).GetInt("SrchDspOpt", "NoDspData3", 0), 4);
    ASSERT_EQ(d.Search({{1, 1}}, "", notifier_), 1);
    // A single shown area has no separator, just its width: 8 bytes of text and 2 blanks.
    EXPECT_EQ(d.DisplayLine(0), S("営業一課  "));
}

}  // namespace
}  // namespace mavo::directory
