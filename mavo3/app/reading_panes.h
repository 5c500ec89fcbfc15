// The seam between the main window and the reading panes (mail list and
// message body): the main window hosts the two widgets and hands them the
// reading messages (MSG_OPEN_FOLDER, MSG_LIST_LOADED, MSG_SHOW_MAIL) and the
// reading commands (reader/reading_commands.h). What the panes may use of the
// main window is the ReaderHost (reader/reader_host.h).
#pragma once

#include <QWidget>

#include "mavo3/app/list_font.h"

namespace mavo {

struct BodyStyle;

class ReadingPanes {
  public:
    virtual ~ReadingPanes() = default;
    virtual QWidget* MailList() = 0;  // control 1002
    virtual QWidget* Body() = 0;      // control 1003
    virtual void SetListFont(const ListFont& font) = 0;
    // Face, size and colours of the message body.
    virtual void SetBodyStyle(const BodyStyle& style) = 0;

    virtual void OpenFolder(int folderPosition, int select) = 0;  // MSG_OPEN_FOLDER
    virtual void ListLoaded(int position) = 0;                    // MSG_LIST_LOADED
    virtual void ShowMail(int position) = 0;                      // MSG_SHOW_MAIL
    // One of the reading commands.
    virtual void Command(unsigned id) = 0;
    // Empties both panes (the folder was closed).
    virtual void Clear() = 0;

    // State for the enable rules.
    virtual int LineCount() const = 0;
    virtual int SelectedCount() const = 0;
    virtual int Caret() const = 0;
    virtual bool BodyHasSelection() const = 0;
    // Attachments of the message on show in the body pane.
    virtual int ShownAttachmentCount() const = 0;
    // The message on show has an HTML form the browser can open.
    virtual bool ShownHasHtml() const { return false; }
};

}  // namespace mavo
