// The reading panes of the main window: the mail list (CMListView), the
// message body (CMBodyView) and the MailReader that drives them for the
// window's ReaderHost.
#pragma once

#include <memory>

#include "mavo3/app/reading_panes.h"

namespace mavo {

class CMBodyView;
class CMListView;
class MailReader;
class ReaderHost;

class ReaderPanes : public ReadingPanes {
  public:
    explicit ReaderPanes(ReaderHost& host);
    ~ReaderPanes() override;

    QWidget* MailList() override;
    QWidget* Body() override;
    void SetListFont(const ListFont& font) override;
    void SetBodyStyle(const BodyStyle& style) override;
    void OpenFolder(int folderPosition, int select) override;
    void ListLoaded(int position) override;
    void ShowMail(int position) override;
    void Command(unsigned id) override;
    void Clear() override;
    int LineCount() const override;
    int SelectedCount() const override;
    int Caret() const override;
    bool BodyHasSelection() const override;
    int ShownAttachmentCount() const override;
    bool ShownHasHtml() const override;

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
