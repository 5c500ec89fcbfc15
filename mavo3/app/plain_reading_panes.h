// Reading panes with plain widgets: a multiple-selection list of the folder's
// list lines and a read-only body. They open the folder, fill the list in
// mailbox order, set the title with the count and select the line asked for;
// showing a message body, list orders and paging are not theirs.
#pragma once

#include <QListWidget>
#include <QPlainTextEdit>

#include "mavo3/app/reading_panes.h"

namespace mavo {

class PlainReadingPanes : public ReadingPanes {
  public:
    explicit PlainReadingPanes(ReadingHost& host);
    ~PlainReadingPanes() override;

    QWidget* MailList() override { return list_; }
    QWidget* Body() override { return body_; }
    void SetListFont(const ListFont& font) override;
    void SetBodyFont(const QFont& font) override;
    void OpenFolder(int folderPosition, int select) override;
    void ListLoaded(int position) override;
    void ShowMail(int position) override;
    void Command(unsigned id) override;
    void Clear() override;
    int SelectedCount() const override;
    int Caret() const override;
    bool BodyHasSelection() const override;

  private:
    ReadingHost& host_;
    QListWidget* list_;
    QPlainTextEdit* body_;
};

}  // namespace mavo
