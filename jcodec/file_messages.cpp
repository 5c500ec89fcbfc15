/*
 * Supplies the warning texts in Shift_JIS and shows them in a message box. All are converted from
 * UTF-8 together on the first request and then kept, so the returned references stay valid for
 * later calls.
 */
#include "jcodec/file_messages.h"

#include "platform/encoding.h"
#include "platform/ui.h"

namespace jcodec::internal {

const std::string& FileMessageText(FileMessage message) {
    static const std::string kOpenFailed = mavo::Utf8ToSjis("ﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。");
    static const std::string kNoMemory = mavo::Utf8ToSjis("ﾒﾓﾘの取得に失敗しました。");
    static const std::string kNoBeginLine = mavo::Utf8ToSjis("beginｾｸｼｮﾝがありません。");
    static const std::string kDecodeFailed =
        mavo::Utf8ToSjis("ﾃﾞｺｰﾄﾞに失敗しました。\nﾃﾞｰﾀが壊れている可能性があります。");
    static const std::string kIoFailed = mavo::Utf8ToSjis("ﾌｧｲﾙの読み書きに失敗しました。");
    switch (message) {
        case FileMessage::kOpenFailed:
            return kOpenFailed;
        case FileMessage::kNoMemory:
            return kNoMemory;
        case FileMessage::kNoBeginLine:
            return kNoBeginLine;
        case FileMessage::kDecodeFailed:
            return kDecodeFailed;
        // Leaves the switch for the final return, which also covers a value outside the
        // enumeration.
        case FileMessage::kIoFailed:
            break;
    }
    return kIoFailed;
}

void ShowFileMessage(MAVO_HWND owner, FileMessage message) {
    mavo::ShowMessageBox(owner, FileMessageText(message), "",
                         mavo::MB_OK | mavo::MB_ICONEXCLAMATION);
}

}  // namespace jcodec::internal
