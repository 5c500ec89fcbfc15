// The reading panes of the main window: the mail list (CMListView), the
// message body (CMBodyView) and the MailReader that drives them, behind the
// main window's reading seam.
#pragma once

#include <memory>

#include "mavo3/app/reading_panes.h"
#include "mavo3/reader/reader_host.h"

namespace mavo {

class CMBodyView;
class CMListView;
class HeaderFilter;
class MailReader;

class ReaderPanes : public ReadingPanes, public ReaderHost {
  public:
    ReaderPanes(ReadingHost& host, const HeaderFilter& filter);
    ~ReaderPanes() override;

    // ReadingPanes
    QWidget* MailList() override;
    QWidget* Body() override;
    void SetListFont(const ListFont& font) override;
    void SetBodyFont(const QFont& font) override;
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

    // ReaderHost
    store::MailStore& Store() override;
    std::string FolderNameAt(int position) override;
    int MailSortType() const override;
    void SetMailSortType(int order) override;
    const HeaderFilter& Filter() const override { return filter_; }
    int ListFontHeight() const override { return listFontHeight_; }
    std::string Title() const override;
    void SetTitle(const std::string& title) override;
    void SetStatusText(const std::string& text) override;
    bool IsMinimised() const override;
    MAVO_HWND Window() const override;
    void PostCommand(unsigned command) override;

    CMListView& List() const { return *list_; }
    CMBodyView& BodyView() const { return *body_; }
    MailReader& Reader() const { return *reader_; }

  private:
    ReadingHost& host_;
    const HeaderFilter& filter_;
    CMListView* list_;
    CMBodyView* body_;
    std::unique_ptr<MailReader> reader_;
    int listFontHeight_ = kSmallListFontPixels;
};

}  // namespace mavo
