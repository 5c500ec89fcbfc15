/*
 * Checks the tables and rules that decide what the user can do and read: which commands are
 * enabled or ticked, how the menus and the toolbar are laid out, and how a message box gets its
 * caption, owner and icon. The command tests fill a CommandContext by hand and ask CommandEnabled
 * or CommandChecked, so no window is needed. The layout tests compare the menu tree with the
 * string resources, and the last test records boxes through a scripted message box.
 */
#include "mavo3/app/command_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "mavo3/app/menu_layout.h"
#include "mavo3/app/message_box.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "platform/testing/scripted_ui.h"
#include "platform/ui.h"

namespace mavo {
namespace {

using namespace cmd;

// The key table flag is worked out from the count instead of being set by hand, so the tests of
// the sort commands also cover the limits in HasKeysTableFor.
CommandContext Folder(int count, int selected, int caret) {
    CommandContext c;
    c.count = count;
    c.selected = selected;
    c.caret = caret;
    c.hasKeysTable = HasKeysTableFor(count);
    return c;
}

TEST(CommandRules, EmptyFolderDisablesTheMailCommands) {
    // An empty folder has no line for the caret, which is written as -1.
    const CommandContext c = Folder(0, 0, -1);
    for (unsigned id : {kReply, kForward, kExtract, kDeleteMail, kSaveAs, kPrint, kAutoSave,
                        kSaveToFolder, kNextMail, kPrevMail, kReplyAll, kAppendSave, kReEdit})
        EXPECT_FALSE(CommandEnabled(id, c)) << id;
    for (unsigned id : {kNewMail, kSendFile, kEnvironment, kFolderNew, kFolderDelete, kAbout})
        EXPECT_TRUE(CommandEnabled(id, c)) << id;
}

TEST(CommandRules, TwoSelectedLines) {
    CommandContext c = Folder(5, 2, 3);
    // With attachments present, the two selected lines are the one reason left for kExtract to be
    // refused.
    c.shownHasAttachments = true;
    for (unsigned id : {kReply, kReplyAll, kForward, kSaveAs, kAppendSave, kPrint, kExtract,
                        kExtractDelete, kAddToAddressBook})
        EXPECT_FALSE(CommandEnabled(id, c)) << id;
    for (unsigned id : {kDeleteMail, kSaveToFolder, kAutoSave})
        EXPECT_TRUE(CommandEnabled(id, c)) << id;
    // One selected line brings kExtract back, and taking the attachments away turns it off again,
    // so each condition is seen on its own.
    c.selected = 1;
    EXPECT_TRUE(CommandEnabled(kExtract, c));
    c.shownHasAttachments = false;
    EXPECT_FALSE(CommandEnabled(kExtract, c));
}

TEST(CommandRules, ConnectionStates) {
    // State 0 is the one without a connection. The commands here tell 0 from the rest, so 1, 2 and
    // 3 must give the same answers.
    for (int16_t state : {0, 1, 2, 3}) {
        CommandContext c;
        c.connectionState = state;
        for (unsigned id : {kReceive, kDisconnect, kSendOutbox, kDeleteReadOnHost})
            EXPECT_EQ(CommandEnabled(id, c), state != 0) << id << " in state " << state;
        EXPECT_EQ(CommandEnabled(kConnect, c), state == 0);
        // An IMAP account receives, but has no read mail to delete on the host.
        EXPECT_FALSE(CommandEnabled(kServerFolders, c));
        // The same context is switched to IMAP, so the account kind alone explains the changed
        // answers: receiving still follows the connection, deleting read mail is off in every
        // state, and the server folders become available once connected.
        c.imapAccount = true;
        EXPECT_EQ(CommandEnabled(kReceive, c), state != 0);
        EXPECT_FALSE(CommandEnabled(kDeleteReadOnHost, c));
        EXPECT_EQ(CommandEnabled(kServerFolders, c), state != 0);
    }
}

TEST(CommandRules, OrderingNeedsAListKeyTableButKeepsItsTick) {
    // The counts lie on both sides of the two limits: 1 and 2 at the lower end, 332 and 333 at the
    // upper.
    for (int count : {0, 1, 2, 332, 333}) {
        CommandContext c = Folder(count, 0, -1);
        c.mailSortType = 4;
        const bool table = count >= 2 && count <= 332;
        for (unsigned id : {kSortNewest, kSortOldest, kSortSenderUp, kSortSenderDown, kSortSubject,
                            kSortArrival}) {
            // The tick depends on the sort type alone. Type 4 keeps kSortNewest ticked even with 0
            // or 333 messages, where no sort command can be chosen.
            EXPECT_EQ(CommandEnabled(id, c), table) << id << " with " << count;
            EXPECT_EQ(CommandChecked(id, c), id == kSortNewest) << id;
        }
    }
}

TEST(CommandRules, NextAndPreviousFollowTheCaret) {
    // Lines count from 0, so in a folder of three the caret on 1 has a neighbour on both sides, 2
    // is the last line and has no next, and 0 has no previous.
    EXPECT_TRUE(CommandEnabled(kNextMail, Folder(3, 1, 1)));
    EXPECT_FALSE(CommandEnabled(kNextMail, Folder(3, 1, 2)));
    EXPECT_FALSE(CommandEnabled(kPrevMail, Folder(3, 1, 0)));
    EXPECT_TRUE(CommandEnabled(kPrevMail, Folder(3, 1, 2)));
}

TEST(CommandRules, DirectoryRecipientsAndOutbox) {
    // One context is built up step by step, and each change is followed by the command it affects.
    // Because of this the order of the lines matters.
    CommandContext c = Folder(2, 1, 0);
    EXPECT_FALSE(CommandEnabled(kDbSearch, c));
    EXPECT_FALSE(CommandEnabled(kRecipientAdd, c));
    c.databaseLoaded = true;
    EXPECT_TRUE(CommandEnabled(kDbSearch, c));
    EXPECT_TRUE(CommandEnabled(kRecipientAdd, c));
    EXPECT_FALSE(CommandEnabled(kRecipientsShow, c));
    c.recipientsNotEmpty = true;
    EXPECT_TRUE(CommandEnabled(kRecipientsShow, c));
    // List mode hides the command again although the list of recipients is still not empty.
    c.listMode = true;
    EXPECT_FALSE(CommandEnabled(kRecipientsShow, c));
    EXPECT_FALSE(CommandEnabled(kReEdit, c));
    c.openFolderIsOutbox = true;
    EXPECT_TRUE(CommandEnabled(kReEdit, c));
    CommandContext d;
    d.dataBaseSet = d.useLocal = true;
    EXPECT_TRUE(CommandEnabled(kDbLoad, d));
    // A directory that is loaded cannot be loaded a second time.
    d.databaseLoaded = true;
    EXPECT_FALSE(CommandEnabled(kDbLoad, d));
}

TEST(MenuLayout, MenuBarOrderAndEveryCommandHasItsPrompt) {
    std::vector<std::string> titles;
    for (const MenuNode& m : MainMenuBar())
        titles.push_back(m.text);
    const char* want[] = {"ﾎｽﾄ(&O)", "編集(&E)",    "表示(&V)",   "検索(&S)", "ﾌｫﾙﾀﾞ(&F)",
                          "ﾒｰﾙ(&M)", "宛先ﾘｽﾄ(&L)", "ｵﾌﾟｼｮﾝ(&P)", "ﾍﾙﾌﾟ(&H)"};
    // The sizes are asserted first, since the loop indexes want by the length of titles.
    ASSERT_EQ(titles.size(), std::size(want));
    for (size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(titles[i], res::Sjis(want[i]));

    // ﾎｽﾄ: separators after 32778, 32786, 32777, 102, 104.
    std::vector<unsigned> host;
    // A separator is noted as 0, so one vector can show the order of the commands and the places
    // of the lines between them.
    for (const MenuNode& n : MainMenuBar()[0].children)
        host.push_back(n.kind == MenuNode::Separator ? 0 : n.id);
    EXPECT_EQ(host, (std::vector<unsigned>{kConnect, kDisconnect, 0, kReceive, kDeleteReadOnHost, 0,
                                           kDbLoad, 0, kEnvironment, 0, kPrinterSetup, 0, kExit}));
    // A lambda cannot call itself by name, so the walk is held in a std::function that it captures
    // by reference. It goes down into submenus of every depth, and each command it meets must have
    // a string under its own id.
    std::function<void(const std::vector<MenuNode>&)> walk =
        [&](const std::vector<MenuNode>& nodes) {
            for (const MenuNode& n : nodes) {
                if (n.kind == MenuNode::Command) {
                    EXPECT_TRUE(res::HasString(n.id)) << n.id;
                }
                if (n.kind == MenuNode::Submenu)
                    walk(n.children);
            }
        };
    walk(MainMenuBar());
    EXPECT_EQ(CommandStatusText(kConnect), res::Sjis("ﾎｽﾄへ接続"));
    // The tip is shorter than the status text for kConnect, which shows that the two functions
    // return different texts for one id.
    EXPECT_EQ(CommandTipText(kConnect), res::Sjis("接続"));
    EXPECT_EQ(CommandTipText(kDeleteReadOnHost), res::Sjis("ﾎｽﾄの既読ﾒｰﾙを削除"));
}

TEST(MenuLayout, ToolbarSlots) {
    EXPECT_EQ(ToolbarSlots(1, false).size(), 22u);
    EXPECT_EQ(ToolbarSlots(1, true).size(), 23u);
    EXPECT_EQ(ToolbarSlots(2, false), (std::vector<unsigned>{kPrint, kSaveAs, 0, kAutoSave, 0,
                                                             kSaveToFolder, kFolderBoxSlot}));
    // The second bar grows from 7 slots to 13, and the folder box stays at index 6 in both forms.
    EXPECT_EQ(ToolbarSlots(2, true).size(), 13u);
    EXPECT_EQ(ToolbarSlots(2, true)[6], kFolderBoxSlot);
}

// Stands in for the real windows. The handle 0x10 is made up and serves only to be compared with
// the recorded owner.
class ActiveCompose : public ActiveWindowInfo {
  public:
    MAVO_HWND ActiveWindow() const override { return reinterpret_cast<MAVO_HWND>(0x10); }
    bool ComposeWindowActive() const override { return compose; }
    bool compose = false;
};

TEST(MessageBoxRoutine, CaptionOwnerDefaultIconsAndArguments) {
    // The four button sets that get an exclamation mark come first. Abort/Retry/Ignore and
    // Retry/Cancel stay as they are, and a type that already names an icon keeps it.
    EXPECT_EQ(WithDefaultIcon(MB_OK), MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(WithDefaultIcon(MB_OKCANCEL), MB_OKCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(WithDefaultIcon(MB_YESNO), MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_EQ(WithDefaultIcon(MB_YESNOCANCEL), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(WithDefaultIcon(MB_ABORTRETRYIGNORE), MB_ABORTRETRYIGNORE);
    EXPECT_EQ(WithDefaultIcon(MB_RETRYCANCEL), MB_RETRYCANCEL);
    EXPECT_EQ(WithDefaultIcon(MB_YESNO | MB_ICONQUESTION), MB_YESNO | MB_ICONQUESTION);
    // A percent sign without a digit behind it is ordinary text, so "100%" survives the
    // replacement of %1 and %2.
    EXPECT_EQ(res::Format("%1 to %2, 100%", "3", "60"), "3 to 60, 100%");

    testing::ScriptedMessageBox box;
    box.AllowAny();
    ActiveCompose info;
    // The old pointer is kept because info lives on this stack frame. It is put back before the
    // first ASSERT, so an early return cannot leave the program holding a dead address.
    ActiveWindowInfo* prev = SetActiveWindowInfo(&info);
    AppMessageBoxId(142, MB_OK, "8");
    // From here on a compose window counts as active, which changes the caption of the second box
    // to that of the editor.
    info.compose = true;
    AppMessageBox("x", MB_RETRYCANCEL);
    SetActiveWindowInfo(prev);
    ASSERT_EQ(box.History().size(), 2u);
    EXPECT_EQ(box.History()[0].text, res::Sjis("ﾌｫﾙﾀﾞ名は 8 文字以内で入力してください。"));
    EXPECT_EQ(box.History()[0].caption, "Mavo3");
    EXPECT_EQ(box.History()[0].owner, reinterpret_cast<MAVO_HWND>(0x10));
    EXPECT_EQ(box.History()[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(box.History()[1].caption, res::Sjis("Mavo3ｴﾃﾞｨﾀ"));
    EXPECT_EQ(box.History()[1].type, MB_RETRYCANCEL);
}

}  // namespace
}  // namespace mavo
