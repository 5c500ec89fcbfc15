// Command ids of the compose window (its menu, toolbar and key table), and
// the numbered texts its commands show.
#pragma once

namespace mavo::compose::cmd {
// Each id is written out, so adding or moving a name shifts no other value, and no two names share
// one. The enum is unscoped over unsigned, so an id converts to a plain number without a cast.
// Apart from 101, 126 and 127 the ids exceed 32767: 32858 kept in a signed 16-bit variable would
// read back as -32678.
enum : unsigned {
    kSend = 32858,
    kTransfer = 32880,
    kOpenFile = 32862,
    kReadAtCaret = 32883,
    kSaveAs = 32860,
    kAttach = 32859,
    kClose = 32857,
    kUndo = 57643,
    kCut = 57635,
    kCopy = 57634,
    kPaste = 57637,
    kClear = 57632,
    kSelectAll = 57642,
    kAddressBook = 32861,
    kFont = 32863,
    kSmallToolbar = 32854,
    kLargeToolbar = 32855,
    kFind = 57636,
    kSearchUp = 32865,
    kSearchDown = 32866,
    kReplace = 57641,
    kReplaceNext = 32867,
    kReplaceAll = 32868,
    kToTop = 32869,
    kToEnd = 32870,
    kRecipientsShow = 126,
    kRecipientsClear = 127,
    kRecipientAdd = 101,
    kKeyCustomize = 32785,
    kVersion = 32864,
    kLineCopy = 32871,
    kLineDelete = 32872,
    kDeleteLeft = 32873,
    kDeleteRight = 32874,
    kSelectionToFind = 32875,
};
}  // namespace mavo::compose::cmd

namespace mavo::compose {

// Numbered texts of the window (string table ids).
inline constexpr unsigned kMsgLoadCut = 6;
inline constexpr unsigned kMsgUnsentText = 7;
inline constexpr unsigned kMsgTransferAsk = 13;
inline constexpr unsigned kMsgSendAsk = 14;
// The five length messages run in HeaderField order, but RuleOf picks by switch and names them
// through res::, so check both places when a number changes.
inline constexpr unsigned kMsgToLength = 145;
inline constexpr unsigned kMsgCcLength = 146;
inline constexpr unsigned kMsgSubjectLength = 147;
inline constexpr unsigned kMsgBccLength = 148;
inline constexpr unsigned kMsgReplyToLength = 149;
// The kStr and kMsg names number entries of the same string table, so a new text must avoid the
// numbers of both groups.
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
