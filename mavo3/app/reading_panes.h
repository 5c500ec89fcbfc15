// The seam between the main window and the reading panes (mail list and
// message body): the main window hosts the two widgets and hands them the
// reading messages (MSG_OPEN_FOLDER, MSG_LIST_LOADED, MSG_SHOW_MAIL) and the
// reading commands (300, 301, 32783, 32784 and the six list orders).
#pragma once

#include <QFont>
#include <QWidget>
#include <string>

#include "mavo3/app/list_font.h"
#include "platform/types.h"

namespace mavo {

class SettingsStore;
namespace store {
class MailStore;
}

// What the panes may use of the main window.
class ReadingHost {
  public:
    virtual ~ReadingHost() = default;
    virtual MAVO_HWND Handle() const = 0;
    virtual SettingsStore& Settings() = 0;
    virtual store::MailStore& CurrentFolder() = 0;
    // The folder pane's name at a place ("" when none).
    virtual std::string FolderAt(int position) const = 0;
    virtual void SetTitle(const std::string& sjis) = 0;
    virtual std::string Title() const = 0;
    virtual void SetStatusText(const std::string& sjis) = 0;
};

class ReadingPanes {
  public:
    virtual ~ReadingPanes() = default;
    virtual QWidget* MailList() = 0;  // control 1002
    virtual QWidget* Body() = 0;      // control 1003
    virtual void SetListFont(const ListFont& font) = 0;
    virtual void SetBodyFont(const QFont& font) = 0;

    virtual void OpenFolder(int folderPosition, int select) = 0;  // MSG_OPEN_FOLDER
    virtual void ListLoaded(int position) = 0;                    // MSG_LIST_LOADED
    virtual void ShowMail(int position) = 0;                      // MSG_SHOW_MAIL
    // Commands 300, 301, 32783, 32784 and 32789..32794.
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
};

}  // namespace mavo
