/*
 * Checks how message templates become text and how they survive a trip through the profile.
 * Expansion takes the templates, a kind, an optional source message, the user and a fixed time, so
 * the results do not depend on the clock. Storage writes each text as hex digits beside its byte
 * count, and loading decodes up to that count. The expected strings are Shift_JIS, built by
 * converting UTF-8 literals.
 */
#include "mavo3/compose/message_templates.h"

#include <gtest/gtest.h>

#include "mavo3/compose/template_expand.h"
#include "platform/encoding.h"
#include "platform/profile.h"
#include "platform/testing/server_fixture.h"

namespace mavo::compose {
namespace {

std::string S(std::string_view utf8) {
    return Utf8ToSjis(utf8);
}

std::tm At1998() {
    std::tm t{};
    t.tm_year = 98;
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// Switches off the three kinds and then turns the wanted one back on, so a result can come from no
// other template.
MessageTemplates Only(TemplateKind kind, std::string text) {
    MessageTemplates t;
    t.off = {true, true, true};
    t.Off(kind) = false;
    t.Text(kind) = std::move(text);
    return t;
}

const TemplateSource kSource{S("山田 <yamada@example.jp>"), "Hello", "<1@x>",
                             "Tue, 3 Feb 1998 09:05:07 +0900"};
const UserIdentity kUser{S("本名"), "me@example.jp", "me"};

TEST(ExpandTemplate, EveryMacroAndTheFrame) {
    struct Case {
        std::string text;
        bool source;
        UserIdentity user;
        std::string expected;
    };
    // A non-empty expansion is framed by one line feed before and three after. CR LF becomes LF,
    // and a line end closing the template is absorbed: "a\r\nb\r\n" gives "\na\nb\n\n\n". Macro
    // letters work in either case. An unknown macro or a lone dollar sign stays as typed, so in
    // "$$F" the first sign is kept and $F is then expanded. Without a source, the four source
    // macros give nothing, and $A falls back to the login when the address is empty.
    const Case cases[] = {
        {"$F|$S|$M|$D", true, kUser,
         "\n" + kSource.sender + "|Hello|<1@x>|Tue, 3 Feb 1998 09:05:07 +0900\n\n\n"},
        {"$f $s $m $d", true, kUser,
         "\n" + kSource.sender + " Hello <1@x> Tue, 3 Feb 1998 09:05:07 +0900\n\n\n"},
        {"[$F$S$M$D]", false, kUser, "\n[]\n\n\n"},
        {"$N <$A>\r\n", true, kUser, "\n" + S("本名") + " <me@example.jp>\n\n\n"},
        {"$a", false, UserIdentity{"", "", "login"}, "\nlogin\n\n\n"},
        {"$T", false, kUser, "\n1998/02/03  9:05:07\n\n\n"},
        {"$$F", true, kUser, "\n$" + kSource.sender + "\n\n\n"},
        {"$X $Q $", true, kUser, "\n$X $Q $\n\n\n"},
        {"a\r\nb\r\n", false, kUser, "\na\nb\n\n\n"},
        {"$F$S", false, kUser, ""},  // expands to nothing: no frame
        {"", true, kUser, ""},
    };
    for (const Case& c : cases) {
        MessageTemplates t = Only(TemplateKind::Generic, c.text);
        EXPECT_EQ(ExpandTemplate(t, TemplateKind::Generic, c.source ? &kSource : nullptr, c.user,
                                 At1998()),
                  c.expected)
            << c.text;
    }
}

TEST(ExpandTemplate, SwitchedOffKindGivesNothing) {
    MessageTemplates t = Only(TemplateKind::Reply, "x");
    EXPECT_EQ(ExpandTemplate(t, TemplateKind::Forward, &kSource, kUser, At1998()), "");
    EXPECT_EQ(ExpandTemplate(t, TemplateKind::Reply, &kSource, kUser, At1998()), "\nx\n\n\n");
}

TEST(ExpandTemplate, DefaultReplyTemplate) {
    MessageTemplates t;
    // The sender is held in Shift_JIS, so it is turned back to UTF-8 before joining the literals.
    // Otherwise S would convert it a second time.
    EXPECT_EQ(ExpandTemplate(t, TemplateKind::Reply, &kSource, kUser, At1998()),
              S("\n <1@x> の、\n \"Hello\" において\n " + SjisToUtf8(kSource.sender) +
                " さんは書きました。\n\n\n"));
    EXPECT_EQ(ExpandTemplate(t, TemplateKind::Generic, nullptr, kUser, At1998()), "");
}

TEST(TemplateTime, FullYearAfter1999) {
    std::tm t = At1998();
    // tm_year counts from 1900, so 125 is 2025. Two blanks stand before the hour, which is not
    // padded, as the 9 o'clock case above shows.
    t.tm_year = 125;
    t.tm_hour = 23;
    EXPECT_EQ(TemplateTime(t), "2025/02/03  23:05:07");
}

TEST(HexFormat, RoundTripOfEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string hex = HexEncode(all);
    EXPECT_EQ(hex.substr(0, 8), "00010203");
    EXPECT_EQ(hex.substr(hex.size() - 4), "feff");
    EXPECT_EQ(HexDecode(hex, all.size()), all);
    // The byte count caps the result even when more digits follow. Digits that run out early give
    // a shorter string, and decoding stops at the first pair that is not hex instead of skipping
    // it.
    EXPECT_EQ(HexDecode("414243", 2), "AB");
    EXPECT_EQ(HexDecode("4142", 5), "AB");
    EXPECT_EQ(HexDecode("41zz42", 3), "A");
}

class TemplateProfile : public ::testing::Test {
  protected:
    mavo::testing::TempDir dir_;
    // Initialised from dir_, which must therefore stay declared before it.
    std::string path_ = dir_.File("MAVO3.INI");
};

TEST_F(TemplateProfile, DefaultsWithoutSection) {
    Profile p(path_);
    MessageTemplates t;
    // A value set beforehand shows that loading without a section restores the default instead of
    // leaving the field alone.
    t.quoteString = "#";
    t.Load(p);
    EXPECT_FALSE(t.Off(TemplateKind::Reply));
    EXPECT_TRUE(t.Off(TemplateKind::Forward));
    EXPECT_TRUE(t.Off(TemplateKind::Generic));
    EXPECT_EQ(t.Text(TemplateKind::Reply), DefaultReplyTemplate());
    EXPECT_EQ(t.quoteString, ">");
    EXPECT_FALSE(t.nameInQuotePrefix);
}

TEST_F(TemplateProfile, SaveAndLoadKeepEveryByte) {
    MessageTemplates t;
    t.off = {true, false, false};
    t.Text(TemplateKind::Reply) = S("返信 $F\r\n=;[x]\r\n");
    t.Text(TemplateKind::Forward) = "";
    // Such bytes could not stand in an INI value as they are. As hex they become 01ff0d0a, with a
    // size of 4.
    t.Text(TemplateKind::Generic) = std::string("\x01\xff\r\n", 4);
    t.nameInQuotePrefix = true;
    t.notUseReadFile = true;
    t.quoteString = "|";
    {
        Profile p(path_);
        ASSERT_TRUE(t.Save(p));
    }
    Profile p(path_);
    EXPECT_EQ(p.GetString("Msg", "ReplayMsgSize", ""),
              std::to_string(t.Text(TemplateKind::Reply).size()));
    EXPECT_EQ(p.GetString("Msg", "ReplayMsg", ""), HexEncode(t.Text(TemplateKind::Reply)));
    // The "?" default tells a stored 0 from an absent key. The difference matters for the reply,
    // where an absent entry brings back the default text and a size of 0 means empty.
    EXPECT_EQ(p.GetString("Msg", "ForwardMsgSize", "?"), "0");
    MessageTemplates back;
    back.Load(p);
    EXPECT_EQ(back.off, t.off);
    EXPECT_EQ(back.text, t.text);
    EXPECT_TRUE(back.nameInQuotePrefix);
    EXPECT_TRUE(back.notUseReadFile);
    EXPECT_EQ(back.quoteString, "|");
}

TEST_F(TemplateProfile, SizeZeroEmptiesAndLongQuoteIsCut) {
    Profile p(path_);
    p.WriteString("Msg", "ReplayMsgSize", "0");
    p.WriteString("Msg", "ReplayMsg", "414243");
    p.WriteString("Msg", "GenericMsgSize", "2");
    p.WriteString("Msg", "GenericMsg", "41424344");
    p.WriteString("Msg", "Char", ">>>>");
    MessageTemplates t;
    t.Load(p);
    // The size of 0 wins over the three bytes present in the data. Likewise a size of 2 takes "AB"
    // out of four bytes, and the quote string is cut to two characters.
    EXPECT_EQ(t.Text(TemplateKind::Reply), "");
    EXPECT_EQ(t.Text(TemplateKind::Generic), "AB");
    EXPECT_EQ(t.quoteString, ">>");
    EXPECT_EQ(ExpandTemplate(t, TemplateKind::Reply, &kSource, kUser, At1998()), "");
}

}  // namespace
}  // namespace mavo::compose
