/*
 * Answers, from a snapshot of the program's state, whether a command is enabled and whether it
 * carries a check mark. Reading commands and sort orders are passed on to the reader's own rules
 * with the few values these need; the others are decided in the switches here. Nothing is changed
 * or remembered, so an answer holds only for the context given.
 */
#include "mavo3/app/command_rules.h"

#include "mavo3/reader/list_order.h"
#include "mavo3/reader/reading_commands.h"
#include "mavo3/res/command_ids.h"

namespace mavo {
namespace {

ReadingState ReadingStateOf(const CommandContext& c) {
    // Filled by position, so the order must follow the members of ReadingState.
    return {c.count, c.caret, c.hasKeysTable, c.mailSortType};
}

}  // namespace

bool CommandEnabled(unsigned id, const CommandContext& c) {
    // Has to come before the switch, whose default would enable any reading command without a case
    // there.
    if (IsReadingCommand(id))
        return ReadingCommandEnabled(id, ReadingStateOf(c));
    // Also true with nothing selected, as long as the list has a line; a second selected line
    // makes it false.
    const bool oneLine = c.count > 0 && c.selected <= 1;
    const bool recipients = !c.listMode && c.databaseLoaded && c.recipientsNotEmpty;
    switch (id) {
        case cmd::kConnect:
            return c.connectionState == 0;
        case cmd::kDisconnect:
        case cmd::kReceive:
        case cmd::kSendOutbox:
            return c.connectionState != 0;
        case cmd::kDeleteReadOnHost:
            // An IMAP account keeps read mail on the server as it is.
            return c.connectionState != 0 && !c.imapAccount;
        case cmd::kServerFolders:
            return c.connectionState != 0 && c.imapAccount;
        case cmd::kDbLoad:
            return c.dataBaseSet && !c.databaseLoaded && c.useLocal;
        case cmd::kCopy:
        case cmd::kQuoteCopy:
        case cmd::kOpenUrl:
        case cmd::kMailToSelection:
            return c.bodySelection;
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
        case cmd::kOpenHtml:
            // Depends on the message shown and not on the selection, so several selected lines do
            // not disable it.
            return c.count > 0 && c.shownHasHtml;
        case cmd::kExtract:
        case cmd::kExtractDelete:
            return oneLine && c.shownHasAttachments;
        case cmd::kDeleteMail:
        case cmd::kAutoSave:
        case cmd::kSaveToFolder:
            return c.count > 0;
        case cmd::kReEdit:
            // Stricter than oneLine: with nothing selected a reply is enabled, but this is not.
            return c.openFolderIsOutbox && c.count > 0 && c.selected == 1;
        case cmd::kMailToRecipients:
        case cmd::kRecipientsShow:
        case cmd::kRecipientsClear:
            return recipients;
        case cmd::kRecipientAdd:
            // Does not ask for a filled list as the three above do, since the first recipient
            // could then not be typed in.
            return !c.listMode && c.databaseLoaded;
        case cmd::kSenderDbSearch:
            return c.databaseLoaded && oneLine;
        case cmd::kBodyDbSearch:
            return c.databaseLoaded && c.bodySelection;
        default:
            return true;
    }
}

// Must be kept in step with CommandChecked: a command given a case there needs its id here too.
bool CommandHasCheck(unsigned id) {
    return SortOrderOfCommand(id) >= 0 || id == cmd::kSmallListFont || id == cmd::kLargeListFont ||
           id == cmd::kSmallToolbar || id == cmd::kLargeToolbar;
}

bool CommandChecked(unsigned id, const CommandContext& c) {
    // Order 0 is a sort order as well; only a negative result means some other command.
    if (SortOrderOfCommand(id) >= 0)
        return ReadingCommandChecked(id, ReadingStateOf(c));
    switch (id) {
        case cmd::kSmallListFont:
            // Zero means small and any other value large, so exactly one command of the pair is
            // checked whatever the setting holds.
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
