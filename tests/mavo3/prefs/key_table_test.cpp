// Key tables: defaults and their stored form, loading over the defaults,
// translation with exact modifiers and the text-area exceptions, conflicts,
// shortcut texts and menu labels.
#include "mavo3/prefs/key_table.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/profile.h"
#include "platform/testing/server_fixture.h"

namespace mavo::prefs {
namespace {

std::string S(const char* utf8) {
    return Utf8ToSjis(utf8);
}

TEST(KeyTableDefaults, OrderCommandsAndStoredForm) {
    KeyTable main(KeyWindow::Main);
    KeyTable compose(KeyWindow::Compose);
    ASSERT_EQ(main.Size(), 14);
    ASSERT_EQ(compose.Size(), 19);
    // A new table holds the defaults and is clean; it is loading from a profile without the key
    // that makes it dirty.
    EXPECT_FALSE(main.Dirty());
    EXPECT_EQ(main.ProfileKey(), "Code");
    EXPECT_EQ(compose.ProfileKey(), "SendCode");

    std::vector<unsigned> mainCommands, composeCommands;
    for (const KeyEntry& e : main.Entries()) {
        mainCommands.push_back(e.command);
    }
    for (const KeyEntry& e : compose.Entries()) {
        composeCommands.push_back(e.command);
    }
    // The order matters: Assign, Shortcut and Description take an entry's position, and the stored
    // form carries the entries in this order.
    EXPECT_EQ(mainCommands, (std::vector<unsigned>{115, 116, 118, 110, 32783, 32784, 300, 301, 113,
                                                   120, 32774, 124, 32796, 32787}));
    EXPECT_EQ(
        composeCommands,
        (std::vector<unsigned>{32862, 32858, 57643, 57635, 57634, 57637, 57632, 57642, 32871, 32872,
                               32873, 32874, 57636, 32865, 32866, 32869, 32870, 32875, 32787}));
    std::vector<std::string> mainKeys;
    for (int i = 0; i < main.Size(); ++i) {
        mainKeys.push_back(main.Shortcut(i));
    }
    EXPECT_EQ(mainKeys,
              (std::vector<std::string>{"Ctrl+R", "Ctrl+F", "Ctrl+D", "Alt+P", "Ctrl+Space",
                                        "Shift+Ctrl+Space", "Ctrl+N", "Ctrl+P", "Ctrl+C", "Ctrl+H",
                                        "Ctrl+Alt+S", "Ctrl+S", "Alt+F", "F1"}));
    EXPECT_EQ(compose.Shortcut(1), "Ctrl+Alt+S");
    EXPECT_EQ(compose.Shortcut(18), "F1");

    std::string hex = main.Encode();
    // Each entry takes four bytes, written as eight hex digits: key, modifiers, then the command
    // with its low byte first.
    EXPECT_EQ(hex.size(), 14u * 8);
    // 52 is 'R', 04 is Ctrl, and 7300 is 0x0073 = 115.
    EXPECT_EQ(hex.substr(0, 8), "52047300");               // Ctrl+R, 115
    // Modifiers are bits: Shift 1 and Ctrl 4 give 05. 1080 reads as 0x8010 = 32784.
    EXPECT_EQ(hex.substr(5 * 8, 8), "20051080");           // Shift+Ctrl+Space, 32784
    EXPECT_EQ(compose.Encode().substr(0, 8), "4f045e80");  // Ctrl+O, 32862
}

TEST(KeyTableDescriptions, FromTheStringTableUpToTheLineFeed) {
    KeyTable main(KeyWindow::Main);
    EXPECT_EQ(main.Description(0), S("ｶｰｿﾙ位置ﾒｰﾙ送信者への返信"));
    EXPECT_EQ(main.Description(6), S("次のﾒｰﾙ"));
    EXPECT_EQ(main.Description(13), S("Mavo3のﾍﾙﾌﾟ表示"));
    KeyTable compose(KeyWindow::Compose);
    EXPECT_EQ(compose.Description(0), S("既存電文ﾌｧｲﾙを開く"));
    EXPECT_EQ(compose.Description(17), S("選択範囲を検索対象としてｺﾋﾟｰ"));
    // Each entry needs a text of its own, since an empty one would leave a command without a
    // description.
    for (int i = 0; i < compose.Size(); ++i) {
        EXPECT_FALSE(compose.Description(i).empty()) << i;
    }
}

// The directory is declared before the profile because the profile's path is made from it, and it
// is removed after the profile is gone.
class KeyTableProfile : public ::testing::Test {
  protected:
    mavo::testing::TempDir dir_;
    Profile profile_{dir_.File("MAVO3.INI")};
};

TEST_F(KeyTableProfile, LoadOverDefaultsAndSaveWhenDirty) {
    KeyTable main(KeyWindow::Main);
    // Missing: defaults, dirty, so the first exit writes them.
    main.Load(profile_);
    EXPECT_TRUE(main.Dirty());
    EXPECT_EQ(main.Entries(), KeyTable::Defaults(KeyWindow::Main));
    ASSERT_TRUE(main.Save(profile_));
    EXPECT_FALSE(main.Dirty());
    // Saving wrote the full encoded table and cleared the dirty mark.
    EXPECT_EQ(profile_.GetString("Key", "Code", ""), KeyTable(KeyWindow::Main).Encode());

    // One entry's four pairs change only the first entry.
    profile_.WriteString("Key", "Code", "51037300");  // Shift+Alt+Q
    main.Load(profile_);
    EXPECT_FALSE(main.Dirty());
    // The modifier byte 03 is Shift 1 plus Alt 2. The entries after the first are not in the text
    // and keep their defaults.
    EXPECT_EQ(main.Entry(0), (KeyEntry{'Q', kShift | kAlt, 115}));
    for (int i = 1; i < main.Size(); ++i) {
        EXPECT_EQ(main.Entry(i), KeyTable::Defaults(KeyWindow::Main)[static_cast<size_t>(i)]);
    }

    // Longer than the table: only what the table holds; upper-case digits read.
    std::string longer = KeyTable(KeyWindow::Compose).Encode();
    // Replaces the first key, 4f for 'O', by 4A for 'J'. The extra ffffffff would be a twentieth
    // entry and is left unread.
    longer.replace(0, 2, "4A");
    profile_.WriteString("Key", "SendCode", longer + "ffffffff");
    KeyTable compose(KeyWindow::Compose);
    compose.Load(profile_);
    EXPECT_EQ(compose.Entry(0).key, 'J');
    EXPECT_EQ(compose.Size(), 19);

    // A bad pair stops the reading; an odd last digit is ignored.
    profile_.WriteString("Key", "Code", "520473zz4c");
    main.Load(profile_);
    // The pairs 52, 04 and 73 are read before zz stops the reading. The command's high byte was
    // not reached and stays 0, which still gives 115; the 4c after the bad pair has no effect.
    EXPECT_EQ(main.Entry(0), (KeyEntry{'R', kCtrl, 115}));
    profile_.WriteString("Key", "Code", "4c0473007");
    main.Load(profile_);
    EXPECT_EQ(main.Entry(0), (KeyEntry{'L', kCtrl, 115}));
    // The ninth digit, 7, is half a pair, so entry 1 keeps its default key.
    EXPECT_EQ(main.Entry(1), KeyTable::Defaults(KeyWindow::Main)[1]);

    // Not dirty: nothing written.
    profile_.WriteString("Key", "Code", "keep");
    // Decode changes the table but does not mark it dirty, so Save succeeds without touching the
    // stored text.
    main.Decode("53");
    EXPECT_TRUE(main.Save(profile_));
    EXPECT_EQ(profile_.GetString("Key", "Code", ""), "keep");
}

TEST(KeyTableTranslate, ExactModifiersAndTextAreaExceptions) {
    KeyTable main(KeyWindow::Main);
    KeyTable compose(KeyWindow::Compose);
    // A result of 0 means the key is not a command and is left to the control that has the focus.
    // The inText flag says whether that is the text body; the editing commands act just there, so
    // that copy or paste in another field works on that field.
    struct Case {
        const KeyTable& table;
        KeyStroke key;
        bool inText;
        unsigned expected;
        const char* what;
    } cases[] = {
        {main, {'R', kCtrl}, false, 115, "Ctrl+R replies"},
        {main, {'R', kCtrl | kShift}, false, 0, "Ctrl+Shift+R: modifiers must match"},
        {main, {'R', 0}, false, 0, "R alone"},
        {main, {vk::kSpace, kCtrl | kShift}, false, 32784, "Shift+Ctrl+Space"},
        {main, {'C', kCtrl}, false, 0, "copy outside the body stays with the control"},
        {main, {'C', kCtrl}, true, 113, "copy in the body"},
        {main, {vk::kF1, 0}, false, 32787, "F1"},
        {compose, {'C', kCtrl}, false, 0, "Ctrl+C in the To field copies there"},
        {compose, {'C', kCtrl}, true, 57634, "Ctrl+C in the body"},
        {compose, {'Z', kCtrl}, false, 0, "undo"},
        {compose, {'X', kCtrl}, false, 0, "cut"},
        {compose, {'V', kCtrl}, false, 0, "paste"},
        {compose, {'D', kCtrl}, false, 0, "clear"},
        {compose, {'A', kCtrl}, false, 0, "select all"},
        {compose, {'R', kCtrl}, false, 32874, "other commands act anywhere"},
        {compose, {'S', kCtrl | kAlt}, false, 32858, "send"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.Translate(c.key, c.inText), c.expected) << c.what;
    }

    // The first entry with the key decides; an entry without command is skipped.
    KeyTable t(KeyWindow::Main);
    ASSERT_EQ(t.Assign(8, 'Q', kCtrl), AssignResult::kAssigned);  // copy to Ctrl+Q
    // Decode writes over the present entries without going back to the defaults, so entry 8 keeps
    // the Ctrl+Q just assigned. The search passes entry 0, which has the same key but command 0,
    // and goes on to entry 8.
    t.Decode("5104000052047400");  // entry 0: Ctrl+Q, no command; entry 1: Ctrl+R -> 116
    EXPECT_EQ(t.Translate({'Q', kCtrl}, false), 0u);  // entry 8 (copy) outside the body
    EXPECT_EQ(t.Translate({'Q', kCtrl}, true), 113u);
    EXPECT_EQ(t.Translate({'R', kCtrl}, false), 116u);
}

TEST(KeyTableAssign, MessagesConflictsAndDefaults) {
    KeyTable compose(KeyWindow::Compose);
    // The position and the key are checked before anything is changed; key 0 means that no key was
    // chosen.
    EXPECT_EQ(compose.Assign(-1, 'Q', kCtrl), AssignResult::kNoCommand);
    EXPECT_EQ(compose.Assign(8, 0, kCtrl), AssignResult::kNoKey);
    // "行ｺﾋﾟｰ" cannot take Ctrl+R while "ｶｰｿﾙ位置の右側削除" holds it.
    EXPECT_EQ(compose.Assign(8, 'R', kCtrl), AssignResult::kConflict);
    // A refused assignment leaves both the entry and the dirty mark as they were.
    EXPECT_FALSE(compose.Dirty());
    EXPECT_EQ(compose.Shortcut(8), "Ctrl+I");
    // Ctrl+Shift+R is free.
    EXPECT_EQ(compose.Assign(8, 'R', kCtrl | kShift), AssignResult::kAssigned);
    EXPECT_TRUE(compose.Dirty());
    // Shift is named first, whatever order the modifiers were given in.
    EXPECT_EQ(compose.Shortcut(8), "Shift+Ctrl+R");
    EXPECT_EQ(compose.Translate({'R', kCtrl | kShift}, false), 32871u);
    // Taking its own key again is no conflict.
    EXPECT_EQ(compose.Assign(8, 'R', kCtrl | kShift), AssignResult::kAssigned);

    compose.SetDefaults();
    // Going back to the defaults leaves the table dirty, so that they replace the stored keys at
    // the next save.
    EXPECT_TRUE(compose.Dirty());
    EXPECT_EQ(compose.Entries(), KeyTable::Defaults(KeyWindow::Compose));
}

TEST(KeyNames, ChoicesShortcutsAndMenuLabels) {
    // With Shift alone just the 23 special keys are offered: F1 to F12 first, then the arrows from
    // position 12, then the rest. Letters need Ctrl or Alt.
    std::vector<KeyChoice> plain = KeyChoices(kShift);
    ASSERT_EQ(plain.size(), 23u);
    EXPECT_EQ(plain[0].name, "F1");
    EXPECT_EQ(plain[11].name, "F12");
    EXPECT_EQ(plain[11].key, 0x7B);
    EXPECT_EQ(plain[12].name, S("←"));
    // The arrows are listed as left, right, up, which is not the order of their key codes: 0x25,
    // 0x27, 0x26.
    EXPECT_EQ(plain[12].key, 0x25);
    EXPECT_EQ(plain[13].key, 0x27);
    EXPECT_EQ(plain[14].key, 0x26);
    EXPECT_EQ(plain[16].name, "Space");
    EXPECT_EQ(plain[22].name, "PageDown");
    for (uint8_t mods : {kCtrl, kAlt}) {
        std::vector<KeyChoice> with = KeyChoices(mods);
        // The 26 letters are added after the special keys, so 'A' is at position 23 and 'Z' comes
        // last.
        ASSERT_EQ(with.size(), 23u + 26u);
        EXPECT_EQ(with[23].name, "A");
        EXPECT_EQ(with.back().key, 'Z');
    }

    // The modifiers come out in a fixed order: Shift, Ctrl, Alt.
    EXPECT_EQ(ShortcutText({'S', kShift | kAlt | kCtrl}), "Shift+Ctrl+Alt+S");
    EXPECT_EQ(ShortcutText({vk::kDelete, kAlt}), "Alt+Del");
    EXPECT_EQ(ShortcutText({vk::kDown, 0}), S("↓"));

    KeyTable main(KeyWindow::Main);
    const std::string reply = S("送信者へ返信(&R)...");
    EXPECT_EQ(main.MenuItemText(reply, 115), reply + "\tCtrl+R");
    // Text after the tab is an earlier shortcut and is replaced, so a label can be passed through
    // again without collecting shortcuts.
    EXPECT_EQ(main.MenuItemText(reply + "\tAlt+X", 115), reply + "\tCtrl+R");
    EXPECT_EQ(main.MenuItemText(reply, 114), reply);  // not in the table
    ASSERT_EQ(main.Assign(0, 'Q', kAlt), AssignResult::kAssigned);
    // The label follows the table's present key, so menu texts have to be built again after an
    // assignment.
    EXPECT_EQ(main.MenuItemText(reply + "\tCtrl+R", 115), reply + "\tAlt+Q");
}

}  // namespace
}  // namespace mavo::prefs
