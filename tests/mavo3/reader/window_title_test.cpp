/*
 * Checks the two steps of building a window title: the folder's name and message count first, then
 * the subject of a message added behind " : ".
 */
#include "mavo3/reader/window_title.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"

namespace mavo {
namespace {

TEST(WindowTitleTest, FolderTitleCarriesNameAndCount) {
    const std::string inbox = Utf8ToSjis("受信ﾄﾚｲ");
    EXPECT_EQ(FolderTitle(inbox, 12), "Mavo3 - " + inbox + "[12]" + Utf8ToSjis("通"));
    // The percent sign must come out as it stands, so the name cannot serve as a format string.
    EXPECT_EQ(FolderTitle("100%s", 0), "Mavo3 - 100%s[0]" + Utf8ToSjis("通"));
}

TEST(WindowTitleTest, TitleIsCutBeforeItsFirstColon) {
    // The cut drops the first colon and the character before it, whatever that is, so "Other: t"
    // leaves "Othe".
    struct Case {
        std::string title, subject, folderTitle, expected;
    } cases[] = {
        {"Mavo3 - in[3]x", "Hi", "", "Mavo3 - in[3]x : Hi"},
        {"Mavo3 - in[3]x : Old", "New", "", "Mavo3 - in[3]x : New"},
        {"Mavo3 - in[3]x : Old", "", "", "Mavo3 - in[3]x"},
        {"Mavo3 - in[3]x : Re: a", "b", "", "Mavo3 - in[3]x : b"},
        {":odd", "s", "", " : s"},
        // a folder named "a:b": the cut comes after the folder's title
        {"Mavo3 - a:b[3]x : Old", "New", "Mavo3 - a:b[3]x", "Mavo3 - a:b[3]x : New"},
        {"Mavo3 - a:b[3]x", "New", "Mavo3 - a:b[3]x", "Mavo3 - a:b[3]x : New"},
        // a title that is not the folder's follows the first ":"
        {"Other: t", "s", "Mavo3 - a:b[3]x", "Othe : s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleWithSubject(c.title, c.subject, c.folderTitle), c.expected) << c.title;
}

}  // namespace
}  // namespace mavo
