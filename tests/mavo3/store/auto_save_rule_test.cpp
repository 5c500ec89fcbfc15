// Auto-save rules: the profile value with its comma quirks, the list of 50,
// and the matching of header lines (decoded, case folded).
#include "mavo3/store/auto_save_rule.h"

#include "mavo3/store/auto_save_edit.h"
#include "mavo3/store/store_messages.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/profile.h"
#include "platform/testing/server_fixture.h"

namespace mavo::store {
namespace {

// Checks one rule type along the whole way it travels: written as a comma-separated value, kept in
// a list, saved to and loaded from a profile section, matched against header lines, and checked
// before it is accepted. Table cases build their rules with the positional helper below, and
// Japanese text goes through the Shift_JIS conversion because the store's strings are in that
// encoding. Writing and reading are compared with separate expectations, since a value with extra
// commas does not come back as the rule it came from. The profile tests reopen the file by its
// path, and each matching case builds its own list and then a matcher from it.
std::string S(const char* utf8) {
    return Utf8ToSjis(utf8);
}

// The arguments follow the field order of the stored value: header name, keyword, folder, then the
// two optional refinement pairs. The braces initialise by position and all seven arguments are
// strings, so a changed member order would compile and quietly shift the tables.
AutoSaveRule Rule(std::string h, std::string k, std::string f, std::string h2 = "",
                  std::string k2 = "", std::string h3 = "", std::string k3 = "") {
    return {h, k, f, h2, k2, h3, k3};
}

TEST(AutoSaveRuleFormat, ValuesWrittenAndReadBack) {
    struct Case {
        AutoSaveRule rule;
        std::string value;
        // Differs from the rule above where a comma or a skipped refinement moves later pieces
        // into other fields.
        AutoSaveRule readBack;
    } cases[] = {
        {Rule("Subject:", "abc", "ML"), "Subject:,abc,ML", Rule("Subject:", "abc", "ML")},
        {Rule("From:", "a@b", "F", "To:", "me"), "From:,a@b,F,To:,me",
         Rule("From:", "a@b", "F", "To:", "me")},
        {Rule("From:", "a", "F", "To:", "b", "Cc:", "c"), "From:,a,F,To:,b,Cc:,c",
         Rule("From:", "a", "F", "To:", "b", "Cc:", "c")},
        // A comma in keyword 3 is kept: it takes all the rest.
        {Rule("From:", "a", "F", "To:", "b", "Cc:", "c,d,e"), "From:,a,F,To:,b,Cc:,c,d,e",
         Rule("From:", "a", "F", "To:", "b", "Cc:", "c,d,e")},
        // A comma in the keyword shifts: its tail becomes the folder.
        {Rule("Subject:", "a,b", "F"), "Subject:,a,b,F", Rule("Subject:", "a", "b", "F")},
        // ... and in the folder: its tail becomes header name 2.
        {Rule("Subject:", "x", "A,B", "To:", "y"), "Subject:,x,A,B,To:,y",
         Rule("Subject:", "x", "A", "B", "To:", "y")},
        // A comma in keyword 2 pushes its tail into header name 3.
        {Rule("Subject:", "x", "F", "To:", "p,q"), "Subject:,x,F,To:,p,q",
         Rule("Subject:", "x", "F", "To:", "p", "q")},
        // Refinement 3 without refinement 2 reads back as refinement 2.
        {Rule("Subject:", "x", "F", "", "", "Cc:", "z"), "Subject:,x,F,Cc:,z",
         Rule("Subject:", "x", "F", "Cc:", "z")},
        // A keyword without its header name is not written.
        {Rule("Subject:", "x", "F", "", "lost"), "Subject:,x,F", Rule("Subject:", "x", "F")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatAutoSaveRule(c.rule), c.value);
        // Parses the expected text, not the formatter's output, so a fault in writing cannot hide
        // or cause one in reading.
        EXPECT_EQ(ParseAutoSaveRule(c.value), c.readBack);
    }
}

// A value may stop after any field: "Subject:,abc,F,To:" fills four fields, and header name 2 then
// stands without its keyword.
TEST(AutoSaveRuleFormat, ShortValuesLeaveLaterFieldsEmpty) {
    EXPECT_EQ(ParseAutoSaveRule(""), Rule("", "", ""));
    EXPECT_EQ(ParseAutoSaveRule("Subject:"), Rule("Subject:", "", ""));
    EXPECT_EQ(ParseAutoSaveRule("Subject:,abc"), Rule("Subject:", "abc", ""));
    EXPECT_EQ(ParseAutoSaveRule("Subject:,abc,F,To:"), Rule("Subject:", "abc", "F", "To:"));
    EXPECT_EQ(ParseAutoSaveRule("Subject:,abc,F,To:,k,Cc:"),
              Rule("Subject:", "abc", "F", "To:", "k", "Cc:"));
}

class AutoSaveListProfile : public ::testing::Test {
  protected:
    // Must stay above path_, whose initialiser calls it; members are initialised in the order of
    // their declaration.
    mavo::testing::TempDir dir_;
    std::string path_ = dir_.File("MAVO3.INI");
};

TEST_F(AutoSaveListProfile, RoundTripReplacesTheSection) {
    {
        Profile p(path_);
        // List9 lies beyond the two rules saved below and Junk is no key of the list, so both show
        // whether old keys survive a save.
        p.WriteString("AutoSave", "List9", "stale");
        p.WriteString("AutoSave", "Junk", "x");
        // A key in another section, which the save must leave alone.
        p.WriteString("Host", "Server", "pop");
    }
    AutoSaveList list;
    ASSERT_TRUE(list.Add(Rule("Subject:", S("会議"), S("会議"))));
    ASSERT_TRUE(list.Add(Rule("From:", "a,b", "F", "To:", "me")));  // shifts on reading
    list.SetCaseSensitive(true);
    Profile p(path_);
    ASSERT_TRUE(list.Save(p));
    // The vectors are compared whole, so this fixes the order of the keys and also proves that
    // List9 and Junk are gone.
    EXPECT_EQ(p.Keys("AutoSave"),
              (std::vector<std::string>{"ListCnt", "LargeSmall", "List1", "List2"}));
    EXPECT_EQ(p.GetString("AutoSave", "List2", ""), "From:,a,b,F,To:,me");
    EXPECT_EQ(p.GetString("Host", "Server", ""), "pop");

    AutoSaveList back;
    back.Load(Profile(path_));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_TRUE(back.CaseSensitive());
    // Shift_JIS text survives the split at commas, because the second byte of a double-byte
    // character is never as low as a comma (0x2C).
    EXPECT_EQ(back.Rule(0), list.Rule(0));
    // The keyword "a,b" was split: "b" became the folder, and "F", "To:" and "me" each moved one
    // field on.
    EXPECT_EQ(back.Rule(1), Rule("From:", "a", "b", "F", "To:", "me"));
}

TEST_F(AutoSaveListProfile, MissingSectionAndOddCounts) {
    AutoSaveList list;
    // Nothing has written the file yet; loading from it gives the defaults instead of failing.
    list.Load(Profile(path_));
    EXPECT_TRUE(list.Empty());
    EXPECT_FALSE(list.CaseSensitive());

    // A count above 50: 50 rules are used, the rest written back untouched.
    {
        Profile p(path_);
        p.WriteInt("AutoSave", "ListCnt", 52);
        for (int n = 1; n <= 52; ++n) {
            p.WriteString("AutoSave", "List" + std::to_string(n),
                          "Subject:,k" + std::to_string(n) + ",F");
        }
        p.WriteInt("AutoSave", "LargeSmall", 2);  // only 1 means case-sensitive
    }
    list.Load(Profile(path_));
    EXPECT_EQ(list.Count(), 50);
    EXPECT_FALSE(list.CaseSensitive());
    // Rules are numbered from 0 and the profile keys from 1, so rule 49 comes from List50.
    EXPECT_EQ(list.Rule(49).keyword, "k50");
    EXPECT_FALSE(list.Add(Rule("To:", "x", "F")));
    Profile p(path_);
    ASSERT_TRUE(list.Save(p));
    // The stored count stays at 52 although the list holds 50, otherwise List51 and List52 would
    // be out of reach for the next reader.
    EXPECT_EQ(p.GetInt("AutoSave", "ListCnt", 0), 52);
    EXPECT_EQ(p.GetString("AutoSave", "List52", ""), "Subject:,k52,F");

    // Values are read with at most 259 characters.
    p.WriteInt("AutoSave", "ListCnt", 1);
    p.WriteString("AutoSave", "List1", "Subject:,k,F,To:,x,Cc:," + std::string(300, 'z'));
    // The list still held 50 rules; a count of 1 afterwards shows that loading replaces them and
    // does not add to them.
    list.Load(p);
    ASSERT_EQ(list.Count(), 1);
    // The text up to and including the comma after "Cc:" is 23 characters long, so of the 323
    // written, 259 are read and 236 of them are left for keyword 3.
    EXPECT_EQ(list.Rule(0).keyword3.size(), 259u - 23u);
}

TEST(AutoSaveListEdit, FiftyRulesAtMostAndEditsInPlace) {
    AutoSaveList list;
    for (int i = 0; i < AutoSaveList::kCapacity; ++i) {
        ASSERT_TRUE(list.Add(Rule("Subject:", std::to_string(i), "F")));
    }
    EXPECT_TRUE(list.Full());
    EXPECT_FALSE(list.Add(Rule("Subject:", "51st", "F")));
    EXPECT_EQ(list.Count(), 50);
    // Replacing works on a full list, as the count stays the same.
    EXPECT_TRUE(list.Replace(3, Rule("To:", "x", "G")));
    EXPECT_EQ(list.Rule(3).folder, "G");
    EXPECT_TRUE(list.Remove(0));
    // Removal closes the gap, so the rule that was second is now rule 0.
    EXPECT_EQ(list.Rule(0).keyword, "1");
    // 49 rules are left after the removal, which makes 48 the last valid index.
    EXPECT_FALSE(list.Remove(49));
    EXPECT_FALSE(list.Replace(-1, Rule("a", "b", "c")));
}

// One message's header lines against a list.
struct MatchCase {
    const char* name;
    std::vector<AutoSaveRule> rules;
    bool caseSensitive;
    std::vector<std::string> header;
    // Indices into the rules, counted from 0 and in list order; empty when no rule matches.
    std::vector<int> expected;
};

TEST(AutoSaveMatch, Table) {
    // The keyword is given in Shift_JIS, so it can be found here only after the encoded word is
    // decoded and its ISO-2022-JP text converted.
    const std::string subjectJa = "Subject: =?iso-2022-jp?B?GyRCMnE1RCROJCpDTiRpJDsbKEI=?=";
    const std::string fromJa = "From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <yamada@example.jp>";
    // ESC $ B switches to two-byte JIS and ESC ( B back to ASCII. The bytes between them look like
    // plain ASCII, so an unconverted line would never show the keyword.
    const std::string subjectJis = S("Subject: ") + "\x1b$B2q5D\x1b(B";  // "会議" in raw JIS
    // The rule's header text is a prefix of the line: "X-" covers X-Mailer and X-Flag, but
    // "Subject:" does not match "X-Subject: abc". The keyword is looked for behind that prefix,
    // and the conditions of one rule may be met by different lines in any order.
    MatchCase cases[] = {
        {"keyword anywhere after the name, any case",
         {Rule("Subject:", "abc", "A")},
         false,
         {"Subject: re: xABCx"},
         {0}},
        {"case-sensitive", {Rule("Subject:", "abc", "A")}, true, {"Subject: re: xABCx"}, {}},
        {"case-sensitive exact", {Rule("Subject:", "ABC", "A")}, true, {"Subject: ABC"}, {0}},
        {"folded header name", {Rule("subject:", "abc", "A")}, false, {"SUBJECT: abc"}, {0}},
        {"name must start the line", {Rule("Subject:", "abc", "A")}, false, {"X-Subject: abc"}, {}},
        {"keyword in the name does not count",
         {Rule("Subject:", "Sub", "A")},
         true,
         {"Subject: none"},
         {}},
        {"X- prefix matches every X- header",
         {Rule("X-", "spam", "S")},
         false,
         {"X-Mailer: mua", "X-Flag: SPAM"},
         {0}},
        {"empty keyword matches any such line",
         {Rule("Cc:", "", "A")},
         false,
         {"Cc: someone"},
         {0}},
        {"decoded subject", {Rule("Subject:", S("会議"), "A")}, false, {subjectJa}, {0}},
        {"raw JIS converted", {Rule("Subject:", S("会議"), "A")}, true, {subjectJis}, {0}},
        {"decoded sender", {Rule("From:", S("山田"), "A")}, false, {fromJa}, {0}},
        {"double-byte text is not folded",
         {Rule("Subject:", S("ａ"), "A")},
         false,
         {S("Subject: Ａ")},
         {}},
        {"refinement must hold too",
         {Rule("From:", "a@x", "A", "To:", "me")},
         false,
         {"From: a@x", "To: you"},
         {}},
        {"refinement on another line",
         {Rule("From:", "a@x", "A", "To:", "me")},
         false,
         {"From: a@x", "To: me"},
         {0}},
        {"refinement on a missing header fails",
         {Rule("From:", "a@x", "A", "Cc:", "")},
         false,
         {"From: a@x"},
         {}},
        {"three conditions",
         {Rule("From:", "a", "A", "To:", "b", "Cc:", "c")},
         false,
         {"Cc: c", "From: a", "To: b"},
         {0}},
        {"a repeated header may hold on any of its lines",
         {Rule("Received:", "relay2", "A")},
         false,
         {"Received: relay1", "Received: relay2"},
         {0}},
        {"every matching rule, in list order",
         {Rule("To:", "zz", "N"), Rule("Subject:", "a", "A"), Rule("From:", "b", "B"),
          Rule("Subject:", "A", "C")},
         false,
         {"From: b", "Subject: a"},
         {1, 2, 3}},
        {"a rule without header name never matches",
         {Rule("", "a", "A")},
         false,
         {"Subject: a"},
         {}},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        AutoSaveList list;
        for (const AutoSaveRule& r : c.rules) {
            // The result needs no check, since the largest case has four rules and the list takes
            // 50.
            list.Add(r);
        }
        // With the flag off, ASCII letters match in either case, while full-width ａ and Ａ stay
        // different.
        list.SetCaseSensitive(c.caseSensitive);
        EXPECT_EQ(AutoSaveMatcher(list).Match(c.header), c.expected);
    }
}

// The first failing check decides the message. Lengths come before missing fields: 17 characters
// of header name with no keyword or folder give 140, not 223. A missing field in turn comes before
// a skipped refinement: "Cc:" without its keyword gives 223 even though refinement 2 is empty.
TEST(AutoSaveEdit, ChecksInOrder) {
    // Takes 7 bytes in Shift_JIS, two for each kanji and one for each half-width kana. That is
    // within the folder limit of 8, so the name itself is what gets refused.
    const std::string outbox = S("送信ﾄﾚｲ");
    struct Case {
        AutoSaveRule rule;
        // 0 means that the rule is accepted.
        unsigned message;
        RuleField field;
        // The longest length allowed, in bytes; 0 for messages that are not about length.
        size_t limit;
    } cases[] = {
        {Rule("Subject:", "abc", "F"), 0, RuleField::None, 0},
        {Rule("Subject:", "abc", "F", "To:", "x", "Cc:", "y"), 0, RuleField::None, 0},
        {Rule(std::string(17, 'h'), "", ""), 140, RuleField::Header, 16},
        {Rule("Subject:", std::string(25, 'k'), "F"), 141, RuleField::Keyword, 24},
        {Rule("Subject:", "k", S("ﾌｫﾙﾀﾞ名前")), 142, RuleField::Folder, 8},  // 9 bytes
        {Rule("Subject:", "k", S("日本語名")), 0, RuleField::None, 0},       // 8 bytes
        {Rule("", "k", "F", "", "", "", std::string(25, 'x')), 141, RuleField::Keyword3, 24},
        {Rule("", "abc", "F"), 223, RuleField::Header, 0},
        {Rule("Subject:", "", "F"), 223, RuleField::Keyword, 0},
        {Rule("Subject:", "k", ""), 223, RuleField::Folder, 0},
        {Rule("Subject:", "k", "F", "To:"), 223, RuleField::Keyword2, 0},
        {Rule("Subject:", "k", "F", "", "x"), 223, RuleField::Header2, 0},
        {Rule("Subject:", "k", "F", "", "", "Cc:", ""), 223, RuleField::Keyword3, 0},
        {Rule("Subject:", "k", "F", "", "", "Cc:", "y"), 224, RuleField::Header2, 0},
        {Rule("Subject:", "k", outbox), 225, RuleField::Folder, 0},
    };
    for (const Case& c : cases) {
        // The trace can show less than the rule holds, because a keyword without its header name
        // is not written.
        SCOPED_TRACE(FormatAutoSaveRule(c.rule));
        RuleCheck r = CheckRule(c.rule);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.field, c.field);
        EXPECT_EQ(r.limit, c.limit);
    }
    EXPECT_EQ(TooManyRulesText(), S("登録数が50を越えます。"));
    // Header name and keyword are padded to 16 and 24 columns, the same as their length limits.
    EXPECT_EQ(RuleLine(Rule("From:", "abc", "F")),
              "From:            - abc                      - F");
    EXPECT_EQ(RuleCountText(3), "3/50");
}

}  // namespace
}  // namespace mavo::store
