// The texts of the outbox and send-file commands (Shift_JIS), and the mailer
// text every send passes for the "X-Mailer: " line.
#pragma once

#include <string>

namespace mavo::compose {

// "Mavo3 for Windows 16Bit [Version 2.21]" (strings 135 and 136).
std::string MailerText();

// "現在処理中です。\nしばらく待ってから再度実行して下さい。" (string 183)
const std::string& BusyText();
// "未送信のﾒｰﾙは存在しません。"
const std::string& OutboxEmptyText();
// "ﾒｰﾙ送信中..." (status bar while sending)
const std::string& SendingStatusText();
// "送信電文が存在しません。"
const std::string& NothingToSendText();
// "宛先が指定されていません。" (string 232)
const std::string& NoRecipientText();
// "未送信の電文が存在しています。\nｸﾘｱしてもよろしいですか。"
const std::string& ClearScratchText();
// File dialog of the send-file command: title "ﾌｧｲﾙを送る" and the filter
// "すべてのﾌｧｲﾙ(*.*)|*.*||" (string 162).
const std::string& SendFileDialogTitle();
const std::string& SendFileDialogFilter();
// Send-file dialog 116: caption and the send button's two texts.
const std::string& SendFileCaption();  // "ﾊﾞｲﾅﾘﾒｰﾙ送信"
const std::string& SendButtonText();   // "送信(&G)"
const std::string& QueueButtonText();  // "送信ﾄﾚｲへ(&G)"
// Reported after a send that left messages whose delivery is not known:
// "送信済みか確認できないﾒｰﾙが %1 通、送信ﾄﾚｲに残っています。\n..."
std::string UnknownDeliveryText(int count);
// After a single message whose delivery is not known (sent at once, or a
// file sent at once): "送信済みか確認できません。\n..."
const std::string& UnknownDeliveryOneText();

}  // namespace mavo::compose
