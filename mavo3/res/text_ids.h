// Numbers of the program's numbered texts in the string table (strings.h):
// each number has this one name, whichever part shows it. Messages are shown
// with res::Message (or AppMessageBoxId); "%1" and "%2" stand for the values
// put in, "%d" and "%s" in the few texts that keep the printf form.
#pragma once

namespace mavo::res {

// Status bar, About box and the X-Mailer text.
inline constexpr unsigned kIdlePrompt = 57345;  // "ﾚﾃﾞｨ"
inline constexpr unsigned kProgramTitle = 135;
inline constexpr unsigned kProgramVersion = 136;

// Start-up, exit and the network commands.
inline constexpr unsigned kMsgNoMemory = 173;
inline constexpr unsigned kMsgNoSocket = 179;
inline constexpr unsigned kMsgBusy = 183;  // "現在処理中です。..."
inline constexpr unsigned kMsgBusyExit = 211;
inline constexpr unsigned kMsgNoWindow = 230;
inline constexpr unsigned kMsgNoWinsock = 231;
inline constexpr unsigned kMsgHelpMissing = 3001;

// Settings: the environment dialog and what takes effect later.
inline constexpr unsigned kMsgNoHomeDir = 3;
inline constexpr unsigned kMsgIntervalNotNumber = 154;
inline constexpr unsigned kMsgIntervalRange = 155;
inline constexpr unsigned kMsgConnectionDeferred = 204;
inline constexpr unsigned kMsgDatabaseDeferred = 205;
inline constexpr unsigned kMsgSplitStyleNextStart = 218;

// The field-length rule: one message per kind of field, "%1" the limit.
inline constexpr unsigned kMsgSignatureNameLength = 9;
inline constexpr unsigned kMsgAliasNameLength = 138;
inline constexpr unsigned kMsgMailAddressLength = 139;
inline constexpr unsigned kMsgHeaderNameLength = 140;
inline constexpr unsigned kMsgKeywordLength = 141;
inline constexpr unsigned kMsgFolderNameLength = 142;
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
inline constexpr unsigned kMsgTargetNameLength = 171;  // "%d" the limit
inline constexpr unsigned kMsgQuoteLength = 250;

// File dialogs: titles, filters and the default extension.
inline constexpr unsigned kStrProgramFilter = 157;
inline constexpr unsigned kStrProgramTitle = 158;
inline constexpr unsigned kStrFolderFilter = 159;
inline constexpr unsigned kStrDeleteTitle = 160;
inline constexpr unsigned kStrOpenTitle = 161;
inline constexpr unsigned kStrAllFilesFilter = 162;
inline constexpr unsigned kStrTextFilter = 164;
inline constexpr unsigned kStrRenameTitle = 167;
inline constexpr unsigned kStrAttachTitle = 168;
inline constexpr unsigned kStrClearTitle = 169;
inline constexpr unsigned kStrAppendTitle = 170;
inline constexpr unsigned kStrExtractTitle = 251;
inline constexpr unsigned kStrTextExtension = 304;

// Files, folders and the mail operations.
inline constexpr unsigned kMsgEmptyTrashAsk = 180;
inline constexpr unsigned kMsgTempFile = 190;  // "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。"
inline constexpr unsigned kMsgDeleteFailed = 193;
inline constexpr unsigned kMsgFileOpenFailed = 201;  // "ﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。"
inline constexpr unsigned kMsgNoTarget = 206;
inline constexpr unsigned kMsgTargetOutbox = 207;
inline constexpr unsigned kMsgTargetOpen = 208;
inline constexpr unsigned kMsgSaveFailed = 209;  // "ﾒｰﾙの保存に失敗しました。"
inline constexpr unsigned kMsgFolderNameEmpty = 217;

// Auto-save rules.
inline constexpr unsigned kMsgNoAutoSaveRules = 174;
inline constexpr unsigned kMsgSettingIncomplete = 223;  // "設定が不十分です。"
inline constexpr unsigned kMsgRefinement2Incomplete = 224;
inline constexpr unsigned kMsgRuleOutbox = 225;
inline constexpr unsigned kMsgNoChangeTarget = 226;  // "変更対象が選択されていません。"
inline constexpr unsigned kMsgRuleDeleteAsk = 227;

// Reading: search, attachments, the browser, printing.
inline constexpr unsigned kMsgNoSearchParameters = 185;
inline constexpr unsigned kMsgNoData = 186;  // "該当ﾃﾞｰﾀがありません。"
inline constexpr unsigned kMsgNotBinary = 187;
inline constexpr unsigned kMsgOutboxExtract = 188;
inline constexpr unsigned kMsgUnsupported = 189;
inline constexpr unsigned kMsgOpenAsk = 191;
inline constexpr unsigned kMsgAppFailed = 192;
inline constexpr unsigned kMsgNoAttachmentChosen = 18;
inline constexpr unsigned kMsgNoAddress = 221;
inline constexpr unsigned kMsgNoPrinter = 228;
inline constexpr unsigned kMsgCannotPrint = 229;
inline constexpr unsigned kMsgBrowserFailed = 248;
inline constexpr unsigned kMsgNoBrowser = 321;

// Composing and sending.
inline constexpr unsigned kMsgLoadCut = 6;
inline constexpr unsigned kMsgUnsentText = 7;
inline constexpr unsigned kMsgNoListEntries = 8;
inline constexpr unsigned kMsgTransferAsk = 13;
inline constexpr unsigned kMsgSendAsk = 14;
inline constexpr unsigned kMsgNoForwardFromOutbox = 194;
inline constexpr unsigned kMsgBinaryMail = 195;
inline constexpr unsigned kMsgNoReplyFromOutbox = 196;
inline constexpr unsigned kMsgOfflineList = 197;
inline constexpr unsigned kMsgCannotStart = 198;
inline constexpr unsigned kMsgClearBody = 199;
inline constexpr unsigned kMsgClearList = 202;
inline constexpr unsigned kMsgEditorEnd = 212;  // "ｴﾃﾞｨﾀ終了後、OKを選択してください。"
inline constexpr unsigned kMsgNoRecipient = 232;

// Signatures.
inline constexpr unsigned kMsgSignatureNameEmpty = 10;
inline constexpr unsigned kMsgSignatureExists = 11;
inline constexpr unsigned kMsgSignatureChanged = 12;

// The address book and the recipients list.
inline constexpr unsigned kMsgAliasNameBlank = 233;
inline constexpr unsigned kMsgNoAddressSelected = 234;
inline constexpr unsigned kMsgSelectedTooLong = 235;
inline constexpr unsigned kMsgDuplicateAlias = 236;
inline constexpr unsigned kMsgRecipientsTooLong = 237;
inline constexpr unsigned kMsgAliasAddressBlank = 238;
inline constexpr unsigned kMsgNoValidData = 244;
inline constexpr unsigned kMsgDelimiterTyped = 245;

// The staff directory.
inline constexpr unsigned kMsgNothingSelected = 239;  // "ﾃﾞｰﾀが選択されていません。"
inline constexpr unsigned kMsgNothingToMove = 246;
inline constexpr unsigned kMsgNeedOneArea = 247;

// The notification window: "%s" the name, "%d" the count.
inline constexpr unsigned kStrNoticeMessage = 16;
inline constexpr unsigned kStrNoticeTotal = 17;

// Key customization.
inline constexpr unsigned kMsgNoCommand = 240;
inline constexpr unsigned kMsgNoKey = 241;
inline constexpr unsigned kMsgKeyConflict = 242;

// A new message asked for from outside: a mailto: link, files to attach.
inline constexpr unsigned kMsgLinkUnreadable = 3101;
inline constexpr unsigned kMsgLinkTooLong = 3102;
inline constexpr unsigned kMsgLinkFilesIgnored = 3103;
inline constexpr unsigned kMsgAttachUnreadable = 3104;
inline constexpr unsigned kMsgAttachComma = 3105;
inline constexpr unsigned kMsgComposeAlreadyOpen = 3106;

}  // namespace mavo::res
