// Numbers of the program's numbered texts in the string table (strings.h).
// Messages are shown with AppMessageBoxId; "%1" stands for the value put in.
#pragma once

namespace mavo::res {

// The idle prompt of the status bar.
inline constexpr unsigned kIdlePrompt = 57345;
// Title and version lines of the About box and the X-Mailer text.
inline constexpr unsigned kProgramTitle = 135;
inline constexpr unsigned kProgramVersion = 136;

// Start-up and exit.
inline constexpr unsigned kMsgNoMemory = 173;
inline constexpr unsigned kMsgBusyExit = 211;
inline constexpr unsigned kMsgNoWindow = 230;
inline constexpr unsigned kMsgNoWinsock = 231;

// The network commands.
inline constexpr unsigned kMsgNoSocket = 179;
inline constexpr unsigned kMsgBusy = 183;  // "現在処理中です。..."

// Help and the folder commands of the main window.
inline constexpr unsigned kMsgHelpMissing = 3001;
inline constexpr unsigned kStrFolderFilter = 159;
inline constexpr unsigned kStrDeleteTitle = 160;
inline constexpr unsigned kStrRenameTitle = 167;
inline constexpr unsigned kStrClearTitle = 169;
inline constexpr unsigned kMsgFolderNameEmpty = 217;  // "ﾌｫﾙﾀﾞ名が指定されていません。"
inline constexpr unsigned kMsgFolderNameTooLong =
    142;  // "ﾌｫﾙﾀﾞ名は %1 文字以内で入力してください。"

// The environment dialog.
inline constexpr unsigned kMsgNoHomeDir = 3;
inline constexpr unsigned kMsgIntervalNotNumber = 154;
inline constexpr unsigned kMsgIntervalRange = 155;
inline constexpr unsigned kMsgConnectionDeferred = 204;
inline constexpr unsigned kMsgDatabaseDeferred = 205;

// The field-length rule: one message per kind of field, "%1" the limit.
inline constexpr unsigned kMsgSignatureNameLength = 9;
inline constexpr unsigned kMsgAliasNameLength = 138;
inline constexpr unsigned kMsgMailAddressLength = 139;
inline constexpr unsigned kMsgHeaderNameLength = 140;
inline constexpr unsigned kMsgKeywordLength = 141;
inline constexpr unsigned kMsgFolderNameLength = kMsgFolderNameTooLong;
inline constexpr unsigned kMsgLoginNameLength = 143;
inline constexpr unsigned kMsgPasswordLength = 144;
inline constexpr unsigned kMsgToLength = 145;
inline constexpr unsigned kMsgCcLength = 146;
inline constexpr unsigned kMsgSubjectLength = 147;
inline constexpr unsigned kMsgBccLength = 148;
inline constexpr unsigned kMsgReplyToLength = 149;
inline constexpr unsigned kMsgServerLength = 150;
inline constexpr unsigned kMsgDataBaseLength = 151;
inline constexpr unsigned kMsgRealNameLength = 152;
inline constexpr unsigned kMsgHomeDirLength = 153;
inline constexpr unsigned kMsgQuoteLength = 250;

// A new message asked for from outside: a mailto: link, files to attach.
inline constexpr unsigned kMsgLinkUnreadable = 3101;
inline constexpr unsigned kMsgLinkTooLong = 3102;
inline constexpr unsigned kMsgLinkFilesIgnored = 3103;
inline constexpr unsigned kMsgAttachUnreadable = 3104;
inline constexpr unsigned kMsgAttachComma = 3105;
inline constexpr unsigned kMsgComposeAlreadyOpen = 3106;

}  // namespace mavo::res

// Numbered texts of the compose window and its commands.
namespace mavo::compose {

inline constexpr unsigned kMsgLoadCut = 6;
inline constexpr unsigned kMsgUnsentText = 7;
inline constexpr unsigned kMsgTransferAsk = 13;
inline constexpr unsigned kMsgSendAsk = 14;
inline constexpr unsigned kMsgToLength = 145;
inline constexpr unsigned kMsgCcLength = 146;
inline constexpr unsigned kMsgSubjectLength = 147;
inline constexpr unsigned kMsgBccLength = 148;
inline constexpr unsigned kMsgReplyToLength = 149;
inline constexpr unsigned kStrOpenTitle = 161;
inline constexpr unsigned kStrAllFilesFilter = 162;
inline constexpr unsigned kStrTextFilter = 164;
inline constexpr unsigned kStrAttachTitle = 168;
inline constexpr unsigned kMsgNoMemory = 173;
inline constexpr unsigned kMsgNoSocket = 179;
inline constexpr unsigned kMsgTempFile = 190;
inline constexpr unsigned kMsgOfflineList = 197;
inline constexpr unsigned kMsgClearBody = 199;
inline constexpr unsigned kMsgOpenFailed = 201;
inline constexpr unsigned kMsgSaveFailed = 209;
inline constexpr unsigned kMsgNoRecipient = 232;
inline constexpr unsigned kStrTextExtension = 304;
inline constexpr unsigned kStrReady = 57345;

}  // namespace mavo::compose
