#include "mavo3/app/command_rules.h"

#include "mavo3/app/commands.h"

namespace mavo {
namespace {

// The list order each ordering command selects.
int SortValueOf(unsigned id) {
    switch (id) {
        case cmd::kSortArrival:
            return 0;
        case cmd::kSortOldest:
            return 1;
        case cmd::kSortSenderUp:
            return 2;
        case cmd::kSortSubject:
            return 3;
        case cmd::kSortNewest:
            return 4;
        case cmd::kSortSenderDown:
            return 5;
        default:
            return -1;
    }
}

}  // namespace

bool CommandEnabled(unsigned id, const CommandContext& c) {
    const bool oneLine = c.count > 0 && c.selected <= 1;
    const bool recipients = !c.listMode && c.databaseLoaded && c.recipientsNotEmpty;
    switch (id) {
        case cmd::kConnect:
            return c.connectionState == 0;
        case cmd::kDisconnect:
        case cmd::kReceive:
        case cmd::kDeleteReadOnHost:
        case cmd::kSendOutbox:
            return c.connectionState != 0;
        case cmd::kDbLoad:
            return c.dataBaseSet && !c.databaseLoaded && c.useLocal;
        case cmd::kCopy:
        case cmd::kQuoteCopy:
        case cmd::kOpenUrl:
        case cmd::kMailToSelection:
            return c.bodySelection;
        case cmd::kSortNewest:
        case cmd::kSortOldest:
        case cmd::kSortSenderUp:
        case cmd::kSortSenderDown:
        case cmd::kSortSubject:
        case cmd::kSortArrival:
            return c.hasKeysTable;
        case cmd::kDbDisplayItems:
        case cmd::kDbSearch:
            return c.databaseLoaded;
        case cmd::kReply:
        case cmd::kReplyAll:
        case cmd::kForward:
        case cmd::kSaveAs:
        case cmd::kAppendSave:
        case cmd::kPrint:
        case cmd::kAddToAddressBook:
            return oneLine;
        case cmd::kExtract:
        case cmd::kExtractDelete:
            return oneLine && c.shownHasAttachments;
        case cmd::kDeleteMail:
        case cmd::kAutoSave:
        case cmd::kSaveToFolder:
            return c.count > 0;
        case cmd::kReEdit:
            return c.openFolderIsOutbox && c.count > 0 && c.selected == 1;
        case cmd::kMailToRecipients:
        case cmd::kRecipientsShow:
        case cmd::kRecipientsClear:
            return recipients;
        case cmd::kRecipientAdd:
            return !c.listMode && c.databaseLoaded;
        case cmd::kSenderDbSearch:
            return c.databaseLoaded && oneLine;
        case cmd::kBodyDbSearch:
            return c.databaseLoaded && c.bodySelection;
        case cmd::kNextMail:
            return c.count > 0 && c.caret != c.count - 1;
        case cmd::kPrevMail:
            return c.count > 0 && c.caret != 0;
        default:
            return true;
    }
}

bool CommandHasCheck(unsigned id) {
    return SortValueOf(id) >= 0 || id == cmd::kSmallListFont || id == cmd::kLargeListFont ||
           id == cmd::kSmallToolbar || id == cmd::kLargeToolbar;
}

bool CommandChecked(unsigned id, const CommandContext& c) {
    if (const int v = SortValueOf(id); v >= 0)
        return c.mailSortType == v;
    switch (id) {
        case cmd::kSmallListFont:
            return c.readerDispFont == 0;
        case cmd::kLargeListFont:
            return c.readerDispFont != 0;
        case cmd::kSmallToolbar:
            return c.toolBarType == 0;
        case cmd::kLargeToolbar:
            return c.toolBarType != 0;
        default:
            return false;
    }
}

}  // namespace mavo
