// Typed text as the program keeps it (Shift_JIS where that is exact, else
// UTF-8), the length the field limits count, and what ISO-2022-JP carries.
#include "platform/text_form.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"

namespace mavo {
namespace {

TEST(TextForm, KeptAsShiftJisOnlyWhereThatIsExact) {
    struct Row {
        const char* typed;
        bool sjis;  // kept as Shift_JIS
    } rows[] = {
        {"plain ascii", true}, {"来週の会議についてｶﾞｲﾄﾞ", true},
        {"髙橋①㈱Ⅱ", true},  // code page 932 holds them (ISO-2022-JP does not)
        {"～", true},        // code page 932's reading of the wave dash
        {"〜", false},       // ISO-2022-JP's reading comes back as "～"
        {"‖−¢£¬", false},    // so do the others the two read differently
        {"¥100", false},     // code page 932 turns it into a backslash
        {"寿司🍣", false},      {"𠮷野家", false},
        {"縲ｱ", false},  // its Shift_JIS bytes would read as UTF-8
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        const std::string kept = TextFromUtf8(r.typed);
        EXPECT_EQ(IsUtf8Text(kept), !r.sjis);
        if (r.sjis) {
            EXPECT_EQ(kept, Utf8ToSjis(r.typed));
        }
        EXPECT_EQ(TextToUtf8(kept), r.typed);
    }
    // Bytes that are not UTF-8 come in as U+FFFD.
    EXPECT_EQ(TextFromUtf8("a\xff"), "a\xEF\xBF\xBD");
}

TEST(TextForm, LimitsCountShiftJisBytesAndUtf8ForTheRest) {
    struct Row {
        const char* text;
        size_t length;
    } rows[] = {
        {"abc", 3}, {"ｶﾞ", 2}, {"漢字", 4}, {"髙", 2}, {"〜", 2}, {"🍣", 4}, {"𠮷", 4}, {"é", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(LimitLength(TextFromUtf8(r.text)), r.length);
        EXPECT_EQ(LimitLength(r.text), r.length);
    }
    // Cuts stay on character boundaries in both forms.
    const std::string sjis = Utf8ToSjis("漢字ab");
    EXPECT_EQ(LimitCut(sjis, 3), 2u);
    const std::string utf8 = "a🍣漢";
    EXPECT_EQ(LimitCut(utf8, 4), 1u);
    EXPECT_EQ(LimitCut(utf8, 5), 5u);
    EXPECT_EQ(LimitCut(utf8, 7), 8u);
}

TEST(TextForm, WhatIso2022JpCarries) {
    struct Row {
        const char* typed;
        bool fits;
    } rows[] = {
        {"ascii ~\\", true}, {"来週ｶﾞｲﾄﾞ", true}, {"〜", true}, {"～", true},  {"熙", true},
        {"‖∥−－", true},     {"①", false},        {"Ⅱ", false}, {"㈱", false}, {"髙", false},
        {"﨑", false},       {"🍣", false},        {"¥", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        const std::optional<std::string> jis = Utf8ToJisSjis(r.typed);
        EXPECT_EQ(jis.has_value(), r.fits);
        const std::string kept = TextFromUtf8(r.typed);
        EXPECT_EQ(TextToJisSjis(kept).has_value(), r.fits);
        if (!IsUtf8Text(kept)) {
            EXPECT_EQ(SjisFitsJis(kept), r.fits);
        }
    }
    // Both readings of the wave dash go out as its one code.
    EXPECT_EQ(*Utf8ToJisSjis("〜"), "\x81\x60");
    EXPECT_EQ(*Utf8ToJisSjis("～"), "\x81\x60");
    // A lead byte without its trail byte, and the user-defined area.
    EXPECT_FALSE(SjisFitsJis("\x88"));
    EXPECT_FALSE(SjisFitsJis("\xF0\x40"));
}

TEST(TextForm, JoinedTextsTakeOneForm) {
    const std::string sjis = Utf8ToSjis("件名");
    EXPECT_EQ(JoinTexts("Re: ", sjis), "Re: " + sjis);
    EXPECT_EQ(JoinTexts("Re: ", "🍣"), "Re: 🍣");
    EXPECT_EQ(JoinTexts(sjis, "🍣"), "件名🍣");
    EXPECT_EQ(TextToSjis("a🍣"), "a\x81\xAC");
}

}  // namespace
}  // namespace mavo
