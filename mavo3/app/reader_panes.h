// The reading panes of the main window: the mail list (CMListView), the
// message body (CMBodyView) and the MailReader that drives them for the
// window's ReaderHost. The main window hosts the two widgets and hands them
// the reading messages (MSG_OPEN_FOLDER, MSG_LIST_LOADED, MSG_SHOW_MAIL) and
// the reading commands (reader/reading_commands.h); the commands of the
// program reach the list, the body and the reader through it.
#pragma once

#include <QWidget>
#include <memory>

#include "mavo3/app/list_font.h"

namespace mavo {

class CMBodyView;
class CMListView;
class MailReader;
class ReaderHost;
struct BodyStyle;

class ReaderPanes {
  public:
    explicit ReaderPanes(ReaderHost& host);
    ~ReaderPanes();
    ReaderPanes(const ReaderPanes&) = delete;
    ReaderPanes& operator=(const ReaderPanes&) = delete;

    QWidget* MailList();  // control 1002
    QWidget* Body();      // control 1003
    void SetListFont(const ListFont& font);
    // Face, size and colours of the message body, and whether it shows the
    // message's images.
    void SetBodyStyle(const BodyStyle& style, bool showImages);

    void OpenFolder(int folderPosition, int select);  // MSG_OPEN_FOLDER
    void ListLoaded(int position);                    // MSG_LIST_LOADED
    void ShowMail(int position);                      // MSG_SHOW_MAIL
    // One of the reading commands.
    void Command(unsigned id);
    // Empties both panes (the folder was closed).
    void Clear();

    // State for the enable rules.
    int LineCount() const;
    int SelectedCount() const;
    int Caret() const;
    bool BodyHasSelection() const;
    // Attachments of the message on show in the body pane.
    int ShownAttachmentCount() const;
    // The message on show has an HTML form the browser can open.
    bool ShownHasHtml() const;

    CMListView& List() const { return *list_; }
    CMBodyView& BodyView() const { return *body_; }
    MailReader& Reader() const { return *reader_; }

  private:
    ReaderHost& host_;
    CMListView* list_;
    CMBodyView* body_;
    std::unique_ptr<MailReader> reader_;
};

}  // namespace mavo
