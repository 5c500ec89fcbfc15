// The auto-save run over a folder: copy, stay and remove, flags, failures,
// and the removal of many messages in one rewrite.
#include "mavo3/store/auto_save_filing.h"
#include "mavo3/res/text_ids.h"

#include <gtest/gtest.h>

#include "mavo3/store/folder_check.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/message_removal.h"
#include "platform/profile.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Message;

// Folder names go to the store as Shift_JIS bytes, so the UTF-8 literal is converted once here.
const std::string kInbox = Utf8ToSjis("受信ﾄﾚｲ");

// The number goes into a header and the body, so no two messages built with different numbers are
// equal and a text comparison tells which message it is. The lines that begin with a dot, or are
// just a dot, expose a copy that alters them.
std::string Mail(const std::string& from, const std::string& subject, int n) {
    return Message({"From: " + from, "Subject: " + subject, "X-Seq: " + std::to_string(n)},
                   {"body " + std::to_string(n), ".leading dot", "."});
}

// A rule with a single condition: header, keyword and target folder. The other fields stay empty.
AutoSaveRule Rule(std::string h, std::string k, std::string f) {
    return {h, k, f, "", "", "", ""};
}

// Message texts of a folder, in order.
std::vector<std::string> Texts(const Home& h, const std::string& folder) {
    // Opens a store of its own, so the texts come from the files and not from the state of the
    // store under test. A folder that cannot be opened gives an empty list, the same as an empty
    // folder, so tests that care about the difference ask Mailbox for "<missing>".
    MailStore s(h.Path());
    std::vector<std::string> out;
    if (!s.Open(folder)) {
        return out;
    }
    std::string t;
    for (int32_t i = 0; i < s.Count(); ++i) {
        s.MessageText(i, t);
        out.push_back(t);
    }
    return out;
}

// An inbox of five messages, held open in shown_ as the folder the run works on. Messages 1, 2 and
// 3 have "ML" in the subject; 0 and 4 match just those rules that take everything.
class AutoSaveRun : public ::testing::Test {
  protected:
    void SetUp() override {
        mails_ = {Mail("a@x", "hello", 0), Mail("b@x", "ML news", 1), Mail("c@x", "both ML", 2),
                  Mail("d@x", "keep ML", 3), Mail("e@x", "nothing", 4)};
        std::string box;
        for (const std::string& m : mails_) {
            box += m;
        }
        h_.Folder(kInbox, box);
        ASSERT_TRUE(shown_.Open(kInbox));
        // Message 1 read, message 2 read and replied.
        shown_.SetFlag(1, kFlagRead);
        shown_.SetFlag(2, kFlagRead);
        shown_.SetFlag(2, kFlagReplied);
    }

    Home h_;
    // Must be declared after h_: members are built in order of declaration, and this one needs the
    // path of h_.
    MailStore shown_{h_.Path()};
    std::vector<std::string> mails_;
};

TEST_F(AutoSaveRun, CopiesStaysAndRemoves) {
    h_.Folder("ml", Mail("z@x", "old", 9));  // exists already, named in other case
    AutoSaveList list;
    // Message 1 matches this rule and the last one, whose folder differs in case alone, and is
    // copied once. Message 2 goes to two folders. Message 3 is copied too, but the inbox rule
    // keeps the original.
    list.Add(Rule("Subject:", "ML", "ML"));
    list.Add(Rule("From:", "c@", "Both"));
    list.Add(Rule("From:", "d@", kInbox));  // keeps message 3 in the inbox
    list.Add(Rule("From:", "b@", "ml"));    // the same folder again: one copy
    AutoSaveOutcome o = RunAutoSave(shown_, list);

    EXPECT_EQ(o.examined, 5);
    EXPECT_EQ(o.matched, 3);
    EXPECT_EQ(o.copies, 4);  // 1, 2, 3 to ML; 2 to Both
    EXPECT_EQ(o.failedCopies, 0);
    EXPECT_EQ(o.removed, 2);  // 1 and 2; 3 stays
    EXPECT_TRUE(o.ShownFolderChanged());
    // The folder is reported as the rule spells it, although it exists as "ml". It was there
    // before the run, so it is missing from the created folders.
    EXPECT_EQ(o.changedFolders, (std::vector<std::string>{"ML", "Both"}));
    EXPECT_EQ(o.createdFolders, (std::vector<std::string>{"Both"}));

    EXPECT_TRUE(shown_.IsOpen());
    EXPECT_EQ(Texts(h_, kInbox), (std::vector<std::string>{mails_[0], mails_[3], mails_[4]}));
    EXPECT_EQ(Texts(h_, "ml"),
              (std::vector<std::string>{Mail("z@x", "old", 9), mails_[1], mails_[2], mails_[3]}));
    EXPECT_EQ(Texts(h_, "Both"), (std::vector<std::string>{mails_[2]}));
    for (const char* f : {"ml", "Both"}) {
        EXPECT_TRUE(CheckFolder(h_.Layout(), f).Consistent()) << f;
    }
    EXPECT_TRUE(CheckFolder(h_.Layout(), kInbox).Consistent());

    // Flags travel with the copies.
    MailStore ml(h_.Path());
    ASSERT_TRUE(ml.Open("ml"));
    // Index 0 is the old message already in the folder, so inbox messages 1, 2 and 3 sit at the
    // same numbers here.
    EXPECT_EQ(ml.RawFlags(1), ReadFlag);
    EXPECT_EQ(ml.RawFlags(2), ReadFlag | RepliedFlag);
    EXPECT_EQ(ml.RawFlags(3), 0u);
}

TEST_F(AutoSaveRun, NoMatchAndOnlyStayChangeNothing) {
    std::string before = h_.Mailbox(kInbox);
    std::string index = h_.IndexBytes(kInbox);
    AutoSaveList list;
    list.Add(Rule("Subject:", "no such", "X"));
    list.Add(Rule("Subject:", "ML", Utf8ToSjis("受信ﾄﾚｲ")));
    AutoSaveOutcome o = RunAutoSave(shown_, list);
    // Messages whose one target is the inbox count as matched, though nothing is copied or removed
    // for them.
    EXPECT_EQ(o.matched, 3);
    EXPECT_EQ(o.copies, 0);
    EXPECT_EQ(o.removed, 0);
    EXPECT_FALSE(o.ShownFolderChanged());
    EXPECT_EQ(h_.Mailbox(kInbox), before);
    EXPECT_EQ(h_.IndexBytes(kInbox), index);
    // A rule that matches nothing must not leave an empty folder behind.
    EXPECT_EQ(h_.Mailbox("X"), "<missing>");

    // With no rules the run ends before it looks at a message.
    EXPECT_EQ(RunAutoSave(shown_, AutoSaveList()).examined, 0);
}

TEST_F(AutoSaveRun, FailedCopyKeepsTheMessage) {
    AutoSaveList list;
    list.Add(Rule("Subject:", "ML", "Good"));
    list.Add(Rule("From:", "c@", "../evil"));              // no folder name
    list.Add(Rule("From:", "d@", Utf8ToSjis("送信ﾄﾚｲ")));  // never into the outbox
    AutoSaveOutcome o = RunAutoSave(shown_, list);
    // One failed target does not undo the others: messages 2 and 3 reach Good and also stay in the
    // inbox. Removal needs each copy of a message to have succeeded, so a failure can leave a
    // duplicate but not lose mail.
    EXPECT_EQ(o.copies, 3);
    EXPECT_EQ(o.failedCopies, 2);
    EXPECT_FALSE(o.error.empty());
    EXPECT_EQ(o.removed, 1);  // only message 1: 2 and 3 had a failed copy
    EXPECT_EQ(Texts(h_, kInbox),
              (std::vector<std::string>{mails_[0], mails_[2], mails_[3], mails_[4]}));
    EXPECT_EQ(Texts(h_, "Good"), (std::vector<std::string>{mails_[1], mails_[2], mails_[3]}));
    EXPECT_EQ(h_.Mailbox(Utf8ToSjis("送信ﾄﾚｲ")), "<missing>");
    EXPECT_EQ(h_.Mailbox("../evil"), "<missing>");
}

TEST_F(AutoSaveRun, EveryMessageFiledEmptiesTheFolder) {
    AutoSaveList list;
    // An empty keyword matches each of the five subjects.
    list.Add(Rule("Subject:", "", "All"));
    AutoSaveOutcome o = RunAutoSave(shown_, list);
    EXPECT_EQ(o.removed, 5);
    EXPECT_EQ(shown_.Count(), 0);
    EXPECT_EQ(h_.Mailbox(kInbox), "");
    EXPECT_EQ(h_.IndexBytes(kInbox), "");
    EXPECT_EQ(Texts(h_, "All"), mails_);
}

TEST_F(AutoSaveRun, CommandLoadsRunsAndWritesTheListBack) {
    Profile profile(h_.File("MAVO3.INI"));
    // The profile has no rules yet, so the command returns a message number and leaves the folder
    // alone.
    AutoSaveCommandResult r = AutoSaveCommand(profile, shown_);
    EXPECT_EQ(r.message, res::kMsgNoAutoSaveRules);
    EXPECT_EQ(shown_.Count(), 5);

    // The count decides how many entries are read. List2 lies beyond it, so it is not used as a
    // rule, and it is gone once the list is written back.
    profile.WriteInt("AutoSave", "ListCnt", 1);
    profile.WriteString("AutoSave", "List1", "Subject:,ml,ML");
    profile.WriteString("AutoSave", "List2", "beyond the count");
    r = AutoSaveCommand(profile, shown_);
    // Zero means there is nothing to tell the user. The keyword "ml" matched the subjects' "ML",
    // so messages 1, 2 and 3 were filed and two remain.
    EXPECT_EQ(r.message, 0u);
    EXPECT_EQ(r.outcome.removed, 3);
    EXPECT_EQ(shown_.Count(), 2);
    EXPECT_EQ(profile.Keys("AutoSave"),
              (std::vector<std::string>{"ListCnt", "LargeSmall", "List1"}));
}

TEST(AutoSaveRunRefused, ReadOnlyCopiesNothingAndAMisplacedIndexIsMendedFirst) {
    Home h;
    std::string box = Mail("a@x", "ML", 0) + Mail("b@x", "ML", 1);
    std::string idx = testing::Index({0, 99999});  // the second entry points past the end
    h.Folder(kInbox, box, &idx);
    AutoSaveList list;
    list.Add(Rule("Subject:", "ML", "ML"));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open(kInbox));
    // The open rebuilt the index from the mailbox, so both real messages
    // are filed and nothing is invented from the bad entry.
    ASSERT_EQ(s.Count(), 2);
    AutoSaveOutcome o = RunAutoSave(s, list);
    EXPECT_EQ(o.copies, 2);
    EXPECT_EQ(h.Mailbox("ML"), box);
    EXPECT_EQ(h.Mailbox(kInbox), "");

    Home ro;
    ro.Folder(kInbox, box);
    MailStore r(ro.Path());
    // Originals could not be removed from a folder opened read-only, so copying them would leave
    // duplicates; the run makes no copy and no target folder.
    ASSERT_TRUE(r.Open(kInbox, MailStore::Access::ReadOnly));
    o = RunAutoSave(r, list);
    EXPECT_EQ(o.copies, 0);
    EXPECT_EQ(ro.Mailbox("ML"), "<missing>");
}

TEST(RemoveMessages, KeepsOthersByteForByteWithTheirFlags) {
    Home h;
    std::vector<std::string> m;
    std::string box;
    for (int i = 0; i < 8; ++i) {
        // Subjects grow by 37 bytes per message, so the messages differ in length and a wrong
        // offset after the rewrite cannot go unnoticed.
        m.push_back(Mail("a@x", std::string(static_cast<size_t>(i * 37), 'q'), i));
        box += m.back();
    }
    h.Folder("F", box);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    s.SetFlag(3, kFlagRead);
    s.SetFlag(7, kFlagReplied);

    std::string why;
    // Index 8 is one past the last message. The whole call is refused, so the valid index 2 is not
    // removed either.
    EXPECT_FALSE(RemoveMessages(s, {2, 8}, &why));
    EXPECT_EQ(s.Count(), 8);
    EXPECT_EQ(h.Mailbox("F"), box);

    // Order and repeats in the list do not matter: this removes 0, 2, 5 and 6, and leaves 1, 3, 4
    // and 7.
    ASSERT_TRUE(RemoveMessages(s, {6, 0, 2, 2, 5}, &why)) << why;
    ASSERT_EQ(s.Count(), 4);
    EXPECT_EQ(h.Mailbox("F"), m[1] + m[3] + m[4] + m[7]);
    // The flags move with their messages: old 3 is now 1, and old 7 is now 3.
    EXPECT_EQ(s.RawFlags(1), ReadFlag);
    EXPECT_EQ(s.RawFlags(3), RepliedFlag);
    EXPECT_TRUE(CheckFolder(h.Layout(), "F").Consistent());
    std::string t;
    ASSERT_TRUE(s.MessageText(2, t));
    EXPECT_EQ(t, m[4]);
    // An empty list is a success that changes nothing.
    EXPECT_TRUE(RemoveMessages(s, {}, &why));
    EXPECT_EQ(s.Count(), 4);
}

}  // namespace
}  // namespace mavo::store
