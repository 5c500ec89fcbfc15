/*
 * Turns profile text into a search definition and display options, and checks the values that come
 * out. Read writes the text to a temporary home and reads it back, so each definition passes
 * through a real profile. The first tests cover well-formed input, the next ones numbers and texts
 * beyond the limits. The last test also reopens the profile, because reading display options can
 * rewrite it.
 */
#include "mavo3/directory/search_definition.h"

#include <gtest/gtest.h>

#include "directory_fixture.h"
#include "platform/profile.h"

namespace mavo::directory {
namespace {

using testing::Home;
using testing::S;

// The definition is returned by value and used after the home and the profile are gone.
SearchDefinition Read(const std::string& definitionUtf8) {
    Home home(definitionUtf8);
    Profile ini(home.IniPath());
    return ReadSearchDefinition(ini);
}

TEST(SearchDefinitionTest, AreasStartAfterTheWidthsAndSeparatorsBeforeThem) {
    SearchDefinition def =
        Read("[FindArea]\nAreaCnt=3\nArea1=a,10\nArea2=b,20\nArea3=c,30\nMailRecNo=3\n");
    ASSERT_EQ(def.AreaCount(), 3);
    // An area starts after the widths before it plus one separator byte for each: 10 + 1 + 20 + 1
    // = 32. The areas vector counts from 0, while AreaOf and mailArea count from 1.
    EXPECT_EQ(def.areas[2].offset, 32);
    const std::string line = std::string(32, 'x') + std::string(30, 'c') + "tail";
    EXPECT_EQ(def.AreaOf(line, 3), std::string(30, 'c'));
    EXPECT_EQ(def.AreaOf(line, 2), std::string(20, 'x'));
    // A line that ends before the area gives an empty text; one that ends inside it gives what is
    // there, here 40 - 32 = 8 bytes.
    EXPECT_EQ(def.AreaOf("short", 3), "");
    EXPECT_EQ(def.AreaOf(std::string(40, 'y'), 3), std::string(8, 'y'));
    EXPECT_EQ(def.mailArea, 3);
    // DispRecNo is not in the profile, and 0 stands for no area.
    EXPECT_EQ(def.nameArea, 0);
}

TEST(SearchDefinitionTest, KeysOfBothKindsOfferTheirChoices) {
    SearchDefinition def = Read(testing::kDefinition);
    ASSERT_EQ(def.AreaCount(), 4);
    EXPECT_EQ(def.areas[0].name, S("名前"));
    const SelectionKey& list = def.keys[0];
    EXPECT_EQ(list.type, KeyType::kList);
    EXPECT_FALSE(list.anywhere);
    EXPECT_EQ(list.title, S("所属"));
    ASSERT_EQ(list.choices.size(), 2u);
    EXPECT_EQ(list.choices[1].shown, S("管理部門"));
    // The value is separate from the shown label, and the bar in it is kept as read.
    EXPECT_EQ(list.choices[1].value, S("総務|経理"));

    const SelectionKey& range = def.keys[1];
    EXPECT_EQ(range.type, KeyType::kRange);
    EXPECT_TRUE(range.anywhere);
    ASSERT_EQ(range.choices.size(), 3u);
    EXPECT_EQ(range.choices[0].shown, S("1番台"));
    EXPECT_EQ(range.choices[1].value, "2");
    EXPECT_FALSE(def.keys[2].InUse());
    EXPECT_FALSE(def.keys[3].InUse());
}

TEST(SearchDefinitionTest, AbsurdNumbersAreBounded) {
    SearchDefinition def = Read(
        "[FindArea]\nAreaCnt=100000\nMailRecNo=99\nDispRecNo=-3\n"
        "Area1=a,-5\nArea2=b,99999999999\nArea3=c\nArea8=h,3\n"
        "[DisplayKey1]\nFindArea=1\nKeyType=BIN\nKeyStart=-2147483648\nKeyEnd=2147483647\n"
        "[DisplayKey2]\nFindArea=2\nKeyType=STRING\nKeyCnt=2000000000\n"
        "[DisplayKey3]\nFindArea=12\nKeyType=STRING\nKeyCnt=1\nKey1=x,y\n"
        "[DisplayKey4]\nFindArea=3\nKeyType=BIN\nKeyStart=5\nKeyEnd=1\n");
    ASSERT_EQ(def.AreaCount(), kMaxAreas);
    EXPECT_EQ(def.areas[0].width, 0);
    // Widths are held between 0 and 255: -5 becomes 0, a number too large for 32 bits becomes 255,
    // and a missing one is 0.
    EXPECT_EQ(def.areas[1].width, 255);
    EXPECT_EQ(def.areas[2].width, 0);
    // Area numbers outside the table, 99 and -3, are dropped to 0 instead of being moved to the
    // nearest area.
    EXPECT_EQ(def.mailArea, 0);
    EXPECT_EQ(def.nameArea, 0);
    // This range spans 2^32 values, more than an int can count, so the limit has to hold without
    // computing the size in 32 bits.
    EXPECT_EQ(def.keys[0].choices.size(), static_cast<size_t>(kMaxKeyChoices));
    EXPECT_EQ(def.keys[1].choices.size(), static_cast<size_t>(kMaxKeyChoices));
    EXPECT_FALSE(def.keys[2].InUse()) << "a key on a missing area";
    EXPECT_TRUE(def.keys[3].InUse());
    // A range whose start lies after its end leaves the key in use but with nothing to choose.
    EXPECT_TRUE(def.keys[3].choices.empty());
}

TEST(SearchDefinitionTest, ValuesAreReadWithAtMost127Bytes) {
    SearchDefinition def = Read("[FindArea]\nAreaCnt=1\nArea1=" + std::string(200, 'n') + ",5\n");
    EXPECT_EQ(def.areas[0].name.size(), 127u);
    EXPECT_EQ(def.areas[0].width, 0) << "the width was past the 127 bytes";
}

// The shown and hidden lists together must name each of the four areas once. 4,1 with 2,3 does and
// is kept; 4,1 with 2 lacks area 3, 1,1,2,3 repeats one, and 9 does not exist, so those fall back
// to showing 1 to 4 in order.
TEST(DisplayOptionsTest, OptionsThatDoNotDescribeEveryAreaAreReplacedAndWritten) {
    struct Case {
        const char* profile;
        DisplayOptions expected;
        bool rewritten;
    } cases[] = {
        {"", {{1, 2, 3, 4}, {}}, true},
        {"[SrchDspOpt]\nDspCnt=2\nDspData1=4\nDspData2=1\nNoDspCnt=2\nNoDspData1=2\n"
         "NoDspData2=3\n",
         {{4, 1}, {2, 3}},
         false},
        {"[SrchDspOpt]\nDspCnt=2\nDspData1=4\nDspData2=1\nNoDspCnt=1\nNoDspData1=2\n",
         {{1, 2, 3, 4}, {}},
         true},
        {"[SrchDspOpt]\nDspCnt=4\nDspData1=1\nDspData2=1\nDspData3=2\nDspData4=3\n",
         {{1, 2, 3, 4}, {}},
         true},
        {"[SrchDspOpt]\nDspCnt=4\nDspData1=1\nDspData2=9\nDspData3=2\nDspData4=3\n",
         {{1, 2, 3, 4}, {}},
         true},
        {"[SrchDspOpt]\nDspCnt=-1\nNoDspCnt=5\n", {{1, 2, 3, 4}, {}}, true},
        {"[SrchDspOpt]\nDspCnt=2000000000\nNoDspCnt=2000000000\n", {{1, 2, 3, 4}, {}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        Home home;
        std::string path = home.Write("MAVO3.INI", std::string("[SrchDsp]\nold=1\n") + c.profile);
        Profile profile(ToFsName(path));
        EXPECT_EQ(ReadDisplayOptions(profile, 4), c.expected);
        // A second profile on the same path shows what was written there, not what the first one
        // holds in memory.
        Profile again(ToFsName(path));
        // The SrchDsp section goes away just when the options are rewritten; valid options leave
        // the profile as it was.
        EXPECT_EQ(again.HasSection("SrchDsp"), !c.rewritten);
        if (c.rewritten) {
            // The default of -1 makes a key that was not written fail the comparison.
            EXPECT_EQ(again.GetInt("SrchDspOpt", "DspCnt", -1), 4);
            EXPECT_EQ(again.GetInt("SrchDspOpt", "DspData4", -1), 4);
            EXPECT_EQ(again.GetInt("SrchDspOpt", "NoDspCnt", -1), 0);
        }
    }
}

}  // namespace
}  // namespace mavo::directory
