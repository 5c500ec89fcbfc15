// What the user reads of the store's failures: Japanese sentences naming the
// file, with the system's reason under them.
#include "mavo3/store/store_messages.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/encoding.h"

namespace mavo::store {
namespace {

TEST(StoreMessages, FailuresReadAsTheProgramSaysThem) {
    const struct {
        // The error is handed over as the store would report it: cause, file, path and errno. A
        // row whose errno is 0 expects no second line, and the default error expects an empty
        // text.
        StoreError error;
        const char* text;  // UTF-8
    } cases[] = {
        {{}, ""},
        {{StoreCause::kNoFolderOpen}, "ﾌｫﾙﾀﾞが開かれていません。"},
        {{StoreCause::kWriteFailed, StoreFile::kMailbox, {}, ENOSPC},
         "ﾒｰﾙﾎﾞｯｸｽに書き込めません。\nﾃﾞｨｽｸに空きがありません。"},
        {{StoreCause::kNotRegularFile, StoreFile::kIndex, "/h/IDX/F"},
         "ｲﾝﾃﾞｯｸｽ(/h/IDX/F)が通常のﾌｧｲﾙではありません。"},
        {{StoreCause::kOpenFailed, StoreFile::kSpool, {}, EACCES},
         "受信したﾒｰﾙのﾌｧｲﾙを開けません。\nｱｸｾｽ権がありません。"},
        {{StoreCause::kInUse, StoreFile::kNone, {}, EAGAIN},
         "ﾌｫﾙﾀﾞを他のﾌﾟﾛｸﾞﾗﾑが使用中です。(30 秒待ちました)\n時間内に終わりませんでした。"},
        {{StoreCause::kReopenFailed, StoreFile::kNone, "資料"},
         "ﾌｫﾙﾀﾞ(資料)を変更しましたが、開き直せません。"},
        {{StoreCause::kChangedByOther}, "他のﾌﾟﾛｸﾞﾗﾑがﾌｫﾙﾀﾞを変更したため、何もしませんでした。"},
        {{StoreCause::kLinkLeavesHome, StoreFile::kIndex, "F"},
         "ﾌｫﾙﾀﾞ(F)のｲﾝﾃﾞｯｸｽはﾎｰﾑﾃﾞｨﾚｸﾄﾘの外を指すﾘﾝｸのため、読み込みだけ行います。"},
    };
    for (const auto& c : cases) {
        // The table holds UTF-8, but the message builder takes and returns Shift_JIS, so the path
        // is converted before the call and the result after it.
        StoreError e = c.error;
        if (!e.path.empty())
            e.path = Utf8ToSjis(e.path);
        EXPECT_EQ(SjisToUtf8(StoreErrorText(e)), c.text) << static_cast<int>(e.cause);
    }
}

TEST(StoreMessages, EveryCauseHasJapaneseTextAndRareErrorsKeepTheirNumber) {
    // The loop counts through the enum's numbers, so a cause is covered when its value lies
    // between these two; one placed outside them would need the bounds moved.
    for (int c = static_cast<int>(StoreCause::kNoFolderOpen);
         c <= static_cast<int>(StoreCause::kLinkLeavesHome); ++c) {
        const std::string utf8 =
            SjisToUtf8(StoreErrorText({static_cast<StoreCause>(c), StoreFile::kMailbox, "F"}));
        ASSERT_FALSE(utf8.empty()) << c;
        EXPECT_NE(utf8.find("。"), std::string::npos) << utf8;
    }
    const std::string odd =
        SjisToUtf8(StoreErrorText({StoreCause::kReadFailed, StoreFile::kIndex, {}, EXDEV}));
    // A search from the end limited to position 0 is a prefix test. What follows the opening
    // bracket is left unchecked.
    EXPECT_EQ(odd.rfind("ｲﾝﾃﾞｯｸｽを読み込めません。\nｼｽﾃﾑのｴﾗｰ " + std::to_string(EXDEV) + " (", 0),
              0u)
        << odd;
}

TEST(StoreMessages, WhatAnOpenMendedIsOneLine) {
    EXPECT_EQ(RepairText(false, false, 0, ""), "");
    // The expected sentences are adjacent literals that join with no line break between them,
    // which is what makes the result one line.
    EXPECT_EQ(SjisToUtf8(RepairText(true, true, 12, Utf8ToSjis("/h/RECOVER/F.txt"))),
              "ｲﾝﾃﾞｯｸｽがﾒｰﾙﾎﾞｯｸｽと合わないため作り直しました。"
              "最後のﾒｰﾙに終わりの \".\" 行を付けました。"
              "最後のﾒｰﾙの後の書きかけのﾃｷｽﾄ 12 ﾊﾞｲﾄを次のﾌｧｲﾙに移しました: /h/RECOVER/F.txt");
}

}  // namespace
}  // namespace mavo::store
