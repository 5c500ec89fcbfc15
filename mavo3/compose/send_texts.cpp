/*
 * Hands out the fixed texts of the sending commands. Texts kept in the program's string table are
 * returned as res::String gives them, while the others are converted by res::Sjis on their first
 * use and held in a function-local static, so later calls return a reference to the same string.
 * The mailer text and the unknown-delivery count are put together anew on each call and returned
 * by value.
 */
#include "mavo3/compose/send_texts.h"

#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"

namespace mavo::compose {

std::string MailerText() {
    return res::String(res::kProgramTitle) + " [" + res::String(res::kProgramVersion) + "]";
}

const std::string& BusyText() {
    return res::String(res::kMsgBusy);
}
const std::string& OutboxEmptyText() {
    static const std::string t = res::Sjis("未送信のﾒｰﾙは存在しません。");
    return t;
}
const std::string& SendingStatusText() {
    static const std::string t = res::Sjis("ﾒｰﾙ送信中...");
    return t;
}
const std::string& NothingToSendText() {
    static const std::string t = res::Sjis("送信電文が存在しません。");
    return t;
}
const std::string& NoRecipientText() {
    return res::String(res::kMsgNoRecipient);
}
const std::string& ClearScratchText() {
    static const std::string t =
        res::Sjis("未送信の電文が存在しています。\nｸﾘｱしてもよろしいですか。");
    return t;
}
const std::string& SendFileDialogTitle() {
    static const std::string t = res::Sjis("ﾌｧｲﾙを送る");
    return t;
}
const std::string& SendFileDialogFilter() {
    return res::String(res::kStrAllFilesFilter);
}
const std::string& SendFileCaption() {
    static const std::string t = res::Sjis("ﾊﾞｲﾅﾘﾒｰﾙ送信");
    return t;
}
const std::string& SendButtonText() {
    static const std::string t = res::Sjis("送信(&G)");
    return t;
}
const std::string& QueueButtonText() {
    static const std::string t = res::Sjis("送信ﾄﾚｲへ(&G)");
    return t;
}

std::string UnknownDeliveryText(int count) {
    // The count replaces %1 as decimal text, so a count of 3 reads "ﾒｰﾙが 3 通". The single-message
    // case has its own text without a number.
    return res::Format(res::Sjis("送信済みか確認できないﾒｰﾙが %1 通、送信ﾄﾚｲに残っています。\n"
                                 "相手に届いているか確認してから、再送信または削除してください。"),
                       std::to_string(count));
}

const std::string& UnknownDeliveryOneText() {
    static const std::string t = res::Sjis(
        "送信済みか確認できません。\n"
        "相手に届いているか確認してから、必要なら再送信してください。");
    return t;
}

}  // namespace mavo::compose
