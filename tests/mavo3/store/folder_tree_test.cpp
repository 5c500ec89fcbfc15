/*
 * Exercises the folder list and the operations that create, rename, clear and delete folders,
 * against real files in a temporary home. Each folder is a mailbox in FORDER paired with an .IDX
 * file in IDX, and most tests write such files first, call Reload, then check result codes, list
 * positions and the bytes left on disk. The four system folders hold positions 0 to 3 and user
 * folders start at 4, which the expected numbers rely on. A list shows the folders found by its
 * last Reload, so folders created afterwards need another one.
 */
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/store_messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mavo3/store/mail_store.h"
#include "platform/file.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Simple;

const std::string& Inbox() {
    return SystemFolderName(kInbox);
}

TEST(FolderTree, FirstReloadCreatesTheSystemFolders) {
    Home h;
    FolderList list;
    ASSERT_TRUE(list.Reload(h.Layout()));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.FolderAt(0), "\x8E\xF3\x90M\xC4\xDA\xB2");     // 受信ﾄﾚｲ
    EXPECT_EQ(list.FolderAt(1), "\x82\xB2\x82\xDD\x94\xA0");      // ごみ箱
    EXPECT_EQ(list.FolderAt(2), "\x95\xDB\x8A\xC7\xC4\xDA\xB2");  // 保管ﾄﾚｲ
    EXPECT_EQ(list.FolderAt(3), "\x91\x97\x90M\xC4\xDA\xB2");     // 送信ﾄﾚｲ
    // One past the end gives an empty name, and At(9) below gives an entry that is not a system
    // folder, so out-of-range positions are tolerated.
    EXPECT_EQ(list.FolderAt(4), "");
    for (int k = 0; k < 4; ++k) {
        EXPECT_NE(h.Mailbox(list.FolderAt(k)), "<missing>");
        EXPECT_NE(h.IndexBytes(list.FolderAt(k)), "<missing>");
    }
    // Shift_JIS in the program, UTF-8 on disk.
    EXPECT_EQ(testing::Slurp(h.Path() + "/FORDER/\xE5\x8F\x97\xE4\xBF\xA1\xEF\xBE\x84\xEF"
                                        "\xBE\x9A\xEF\xBD\xB2"),
              "");
    EXPECT_TRUE(list.At(0).system);
    EXPECT_FALSE(list.At(9).system);
    FolderList none;
    // An empty home path makes Reload report failure.
    EXPECT_FALSE(none.Reload(HomeLayout("")));
}

TEST(FolderTree, UserFoldersFollowSortedWithoutCaseOrdinaryFilesOnly) {
    Home h;
    for (const char* n : {"b", "A", "c", "\x8E\xF3\x90M"}) {  // 受信 as well
        h.Folder(n, "");
    }
    h.Write("FORDER/.hidden", "");
    ::mkdir(h.File("FORDER/dir").c_str(), 0755);
    h.Folder("Placed", Simple("by hand"));
    FolderList list;
    ASSERT_TRUE(list.Reload(h.Layout()));
    // "Placed" after "c" shows that case is ignored: by plain byte order its capital P (0x50)
    // would come before "b" (0x62). The Japanese name starts with 0x8E, so it sorts behind the
    // ASCII names. The hidden file and the directory are absent.
    std::vector<std::string> want = {SystemFolderName(0),
                                     SystemFolderName(1),
                                     SystemFolderName(2),
                                     SystemFolderName(3),
                                     "A",
                                     "b",
                                     "c",
                                     "Placed",
                                     "\x8E\xF3\x90M"};
    EXPECT_EQ(list.Names(), want);
    // Position 7 is four system folders plus A, b and c. Lookup ignores case but needs the whole
    // name, so a prefix finds nothing.
    EXPECT_EQ(list.Find("PLACED"), 7);
    EXPECT_EQ(list.Find("Plac"), -1);
    // A file placed by hand gets its index when opened.
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open(list.FolderAt(7)));
    EXPECT_EQ(s.Count(), 1);
    EXPECT_TRUE(mavo::IsRegularFile(h.File("IDX/Placed.IDX")));
    // The folder box leaves out the trash and the outbox.
    std::vector<std::string> box = list.FolderBoxNames();
    EXPECT_EQ(std::count(box.begin(), box.end(), SystemFolderName(kTrash)), 0);
    EXPECT_EQ(std::count(box.begin(), box.end(), SystemFolderName(kOutbox)), 0);
    // Nine names less the two left out.
    EXPECT_EQ(box.size(), 7u);
}

TEST(FolderTree, NewFolderRules) {
    Home h;
    h.Folder("ABC", "");
    FolderList list;
    list.Reload(h.Layout());
    // The limit is 8 bytes, not characters: the Japanese name of 9 bytes is only 7 characters
    // long. A backslash is refused as a character of its own but accepted as the second byte of a
    // double-byte one, so the check has to step through Shift_JIS characters.
    struct Case {
        const char* name;
        FolderResult result;
    } cases[] = {
        {"", FolderResult::Empty},
        {"123456789", FolderResult::TooLong},
        {"\x8E\xF3\x90M\xC4\xDA\xB2\xB2\xB2", FolderResult::TooLong},  // 9 bytes
        {"abc", FolderResult::Exists},
        {"../x", FolderResult::BadName},
        {".dot", FolderResult::BadName},
        {"a\\b", FolderResult::BadName},
        {"tab\t", FolderResult::BadName},
        {"\x83\x5C", FolderResult::Ok},  // ソ: its second byte is "\"
        {"\x8E\xF3\x90M", FolderResult::Ok},
        {"12345678", FolderResult::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateFolder(h.Layout(), list, c.name), c.result) << c.name;
    }
    EXPECT_EQ(CreateFolder(h.Layout(), list, Inbox()), FolderResult::Exists);
    list.Reload(h.Layout());
    // Four system folders, ABC and the three names that gave Ok. Digits sort before letters, which
    // puts "12345678" first among the user folders, at 4.
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(list.Find("12345678"), 4);
    // "../x" taken from FORDER would have landed here, directly in the home.
    EXPECT_FALSE(mavo::FileExists(h.Path() + "/x"));
}

TEST(FolderTree, RenameMovesBothFilesAndRefusesSystemAndExisting) {
    Home h;
    std::string idx = testing::Index({ReadFlag});
    h.Folder("Old", Simple("kept"), &idx);
    h.Folder("Other", "");
    // A leftover index under the new name must be replaced by the one that moves; otherwise its
    // entries would be paired with the wrong mailbox.
    h.Write("IDX/New.IDX", "stale");
    FolderList list;
    list.Reload(h.Layout());
    EXPECT_EQ(RenameFolder(h.Layout(), list, Inbox(), "X"), FolderResult::SystemFolder);
    EXPECT_EQ(RenameFolder(h.Layout(), list, "Old", "OTHER"), FolderResult::Exists);
    // A new name differing only in case counts as the same folder, not as a clash with itself.
    EXPECT_EQ(RenameFolder(h.Layout(), list, "Old", "OLD"), FolderResult::Unchanged);
    EXPECT_EQ(RenameFolder(h.Layout(), list, "Old", ""), FolderResult::Empty);
    EXPECT_EQ(RenameFolder(h.Layout(), list, "Old", "New"), FolderResult::Ok);
    EXPECT_EQ(h.Mailbox("New"), Simple("kept"));
    EXPECT_EQ(h.IndexBytes("New"), idx);
    EXPECT_FALSE(mavo::FileExists(h.File("FORDER/Old")));
    EXPECT_FALSE(mavo::FileExists(h.File("IDX/Old.IDX")));
    EXPECT_EQ(RenameFolder(h.Layout(), list, "Gone", "Newer"), FolderResult::Failed);
}

TEST(FolderTree, DeleteAndClear) {
    Home h;
    std::string idx = testing::Index({0});
    h.Folder("User", Simple("x"), &idx);
    FolderList list;
    list.Reload(h.Layout());
    EXPECT_EQ(DeleteFolder(h.Layout(), Inbox()), FolderResult::SystemFolder);
    // The path leads to a folder that does exist, so the refusal comes from the form of the name
    // and not from a failed lookup.
    EXPECT_EQ(DeleteFolder(h.Layout(), "../FORDER/User"), FolderResult::BadName);
    EXPECT_EQ(ClearFolder(h.Layout(), "USER"), FolderResult::Ok);
    // Clearing empties both files but keeps them, so the folder can still be deleted below under
    // another spelling of its case.
    EXPECT_EQ(h.Mailbox("User"), "");
    EXPECT_EQ(h.IndexBytes("User"), "");
    EXPECT_EQ(DeleteFolder(h.Layout(), "user"), FolderResult::Ok);
    EXPECT_FALSE(mavo::FileExists(h.File("FORDER/User")));
    EXPECT_FALSE(mavo::FileExists(h.File("IDX/User.IDX")));
    // System folders may be emptied, though not deleted.
    EXPECT_EQ(ClearFolder(h.Layout(), Inbox()), FolderResult::Ok);
}

TEST(FolderTree, SendMenuOffersTheFirst48UserFolders) {
    Home h;
    for (int k = 0; k < 60; ++k) {
        char name[8];
        // The leading zero makes name order equal number order; without it "f10" would sort before
        // "f2" and the expected first and last names would not hold.
        snprintf(name, sizeof name, "f%02d", k);
        h.Folder(name, "");
    }
    FolderList list;
    list.Reload(h.Layout());
    auto items = list.SendMenuItems();
    ASSERT_EQ(items.size(), 48u);
    EXPECT_EQ(items.front().id, 32805);
    EXPECT_EQ(items.front().name, "f00");
    EXPECT_EQ(items.back().id, 32852);
    EXPECT_EQ(items.back().name, "f47");
    // Ids 32803 and 32804 stand for system positions 0 and 2. From 32805 the position is id -
    // 32805 + 4, so 32852 gives 51, the 48th user folder. Ids outside that range give -1.
    struct Case {
        int id, position;
    } cases[] = {{32803, 0},  {32804, 2},  {32805, 4}, {32852, 51},
                 {32853, -1}, {32856, -1}, {32802, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(FolderSendPosition(c.id), c.position) << c.id;
    }
    EXPECT_EQ(list.FolderAt(FolderSendPosition(items.back().id)), "f47");
}

TEST(FolderTree, MessageTexts) {
    // The literal is split before the final B because B is a hex digit and would otherwise be read
    // as part of the \x81 escape.
    EXPECT_EQ(ExistsText("abc"),
              "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\xCC\xAB\xD9\xC0\xDE(abc)\x82\xCD\x8A\xF9\x82"
              "\xC9\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81"
              "B");
    EXPECT_NE(DeleteConfirmText("x").find("(x)"), std::string::npos);
    EXPECT_NE(SystemRenameText("y").find("(y)"), std::string::npos);
}

}  // namespace
}  // namespace mavo::store
