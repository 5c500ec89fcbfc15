// The enable and check rules of the main window's command table, evaluated
// from a snapshot of the window's state whenever a menu opens and on idle.
#pragma once

#include <cstdint>

namespace mavo {

struct CommandContext {
    int16_t connectionState = 0;
    int count = 0;                    // messages in the open folder
    int selected = 0;                 // selected lines of the mail list
    int caret = -1;                   // the mail list's focus line, -1 none
    bool hasKeysTable = false;        // the folder has a list-key table (2..332 messages)
    bool bodySelection = false;       // the message body has a non-empty selection
    bool databaseLoaded = false;      // a staff directory is loaded
    bool listMode = false;            // compose window in recipients-list mode
    bool recipientsNotEmpty = false;  // the recipients list has entries
    bool shownHasAttachments = false;
    bool shownHasHtml = false;        // the shown message has an HTML form
    bool openFolderIsOutbox = false;  // the open folder is "送信ﾄﾚｲ"
    bool dataBaseSet = false;         // DataBase setting not empty
    bool useLocal = false;            // UseLocal setting
    bool imapAccount = false;         // the account receives by IMAP
    int mailSortType = 0;
    int readerDispFont = 0;
    int toolBarType = 0;
};

// A list-key table exists for folders of 2 to 332 messages.
constexpr bool HasKeysTableFor(int count) {
    return count >= 2 && count <= 332;
}

bool CommandEnabled(unsigned id, const CommandContext& c);
// Whether the command's item carries a tick (false for commands without one).
bool CommandChecked(unsigned id, const CommandContext& c);
bool CommandHasCheck(unsigned id);

}  // namespace mavo
