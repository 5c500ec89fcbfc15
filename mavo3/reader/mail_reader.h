// Reading mail in the main window: filling the mail list when a folder is
// opened, its orders, showing the selected message in the body pane, the
// next and previous message and paging through the body.
//
// The main window owns the two panes and forwards to this class:
//   MSG_OPEN_FOLDER, MSG_LIST_LOADED, MSG_SHOW_MAIL  -> OpenFolder(), ListLoaded(), ShowMail()
//   commands 300, 301, 32783, 32784, 32789-32794     -> HandleCommand()
// Their enable and tick rules are in reading_commands.h.
#pragma once

#include <QMetaObject>
#include <cstdint>
#include <string>

#include "mavo3/reader/shown_message.h"

namespace mavo {

class CMBodyView;
class CMListView;
class ReaderHost;

class MailReader {
  public:
    MailReader(ReaderHost& host, CMListView& list, CMBodyView& body);
    ~MailReader();
    MailReader(const MailReader&) = delete;
    MailReader& operator=(const MailReader&) = delete;

    // A command. False when it is not one of the reader's.
    bool HandleCommand(unsigned command);

    // MSG_OPEN_FOLDER: open the folder at a folder-pane position unless it is
    // the one on display, fill the list in the chosen order and post
    // MSG_LIST_LOADED for `select` (-1 or past the end: the last line).
    void OpenFolder(int folderPosition, int select);
    // MSG_LIST_LOADED: title with the count, scroll to the line when it is
    // the last one, post MSG_SHOW_MAIL.
    void ListLoaded(int position);
    // MSG_SHOW_MAIL: mark the message read, show it, title with its subject.
    void ShowMail(int position);

    // Commands 32789 to 32794: re-sort by the order, keeping the caret
    // message selected.
    void Sort(int order);
    // Commands 300 and 301.
    void NextMail();
    void PreviousMail();
    // Commands 32783 and 32784.
    void PageDown();
    void PageUp();

    // Shows the caret message again even though it is the shown one (after
    // the header filter changed).
    void ShowAgain();

    // The message on show in the body pane.
    const ShownMessage& Shown() const { return shown_; }

  private:
    void PostShowMail(int position);
    // The status bar names a charset of the shown text that could not be
    // converted, and is ready again after the next message.
    void NoteCharset();

    ReaderHost& host_;
    CMListView& list_;
    CMBodyView& body_;
    QMetaObject::Connection selection_;
    std::string folderTitle_;  // the title MSG_LIST_LOADED set
    ShownMessage shown_;
    bool charsetNoted_ = false;
};

// The list position carried in wParam of MSG_SHOW_MAIL and MSG_LIST_LOADED
// (-1 travels as all bits set).
inline int PositionParam(uintptr_t wParam) {
    return static_cast<int>(static_cast<intptr_t>(wParam));
}
inline uintptr_t PositionToParam(int position) {
    return static_cast<uintptr_t>(static_cast<intptr_t>(position));
}

}  // namespace mavo
