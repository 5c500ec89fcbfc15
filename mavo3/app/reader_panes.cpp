#include "mavo3/app/reader_panes.h"

#include <QWidget>

#include "mavo3/app/settings_store.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/reader/fixed_font.h"
#include "mavo3/reader/mail_reader.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"
#include "platform/ui.h"

namespace mavo {

ReaderPanes::ReaderPanes(ReadingHost& host, const HeaderFilter& filter)
    : host_(host), filter_(filter), list_(new CMListView), body_(new CMBodyView) {
    list_->setObjectName("mailList");
    list_->setProperty("controlId", 1002);
    body_->setObjectName("mailBody");
    body_->setProperty("controlId", 1003);
    reader_ = std::make_unique<MailReader>(*this, *list_, *body_);
}

ReaderPanes::~ReaderPanes() {
    reader_.reset();
    // Once hosted, the widgets belong to the window that shows them.
    if (!list_->parent())
        delete list_;
    if (!body_->parent())
        delete body_;
}

QWidget* ReaderPanes::MailList() {
    return list_;
}
QWidget* ReaderPanes::Body() {
    return body_;
}

void ReaderPanes::SetListFont(const ListFont& font) {
    listFontHeight_ = font.pixelHeight;
    list_->SetListFont(FixedPitchFontPixels(font.font.family(), font.pixelHeight));
}

void ReaderPanes::SetBodyFont(const QFont&) {
    const SettingsStore& s = host_.Settings();
    BodyStyle style;
    style.face = s.Get(StrSetting::DispFontName);
    style.sizeTenths = s.Get(IntSetting::DispFontSize);
    const Rgb fore = s.Get(ColorSetting::Fore), back = s.Get(ColorSetting::Back);
    style.text = QColor(fore.r, fore.g, fore.b);
    style.background = QColor(back.r, back.g, back.b);
    body_->ApplyStyle(style);
}

void ReaderPanes::OpenFolder(int folderPosition, int select) {
    reader_->OpenFolder(folderPosition, select);
}
void ReaderPanes::ListLoaded(int position) {
    reader_->ListLoaded(position);
}
void ReaderPanes::ShowMail(int position) {
    reader_->ShowMail(position);
}
void ReaderPanes::Command(unsigned id) {
    reader_->HandleCommand(id);
}

void ReaderPanes::Clear() {
    list_->Clear();
    body_->SetText(std::string());
}

int ReaderPanes::LineCount() const {
    return list_->Count();
}
int ReaderPanes::SelectedCount() const {
    return list_->SelectedCount();
}
int ReaderPanes::Caret() const {
    return list_->Caret();
}
bool ReaderPanes::BodyHasSelection() const {
    return body_->textCursor().hasSelection();
}
int ReaderPanes::ShownAttachmentCount() const {
    return reader_->Shown().AttachmentCount(host_.CurrentFolder());
}

store::MailStore& ReaderPanes::Store() {
    return host_.CurrentFolder();
}
std::string ReaderPanes::FolderNameAt(int position) {
    return host_.FolderAt(position);
}
int ReaderPanes::MailSortType() const {
    return host_.Settings().Get(IntSetting::MailSortType);
}
void ReaderPanes::SetMailSortType(int order) {
    host_.Settings().Set(IntSetting::MailSortType, order);
}
std::string ReaderPanes::Title() const {
    return host_.Title();
}
void ReaderPanes::SetTitle(const std::string& title) {
    host_.SetTitle(title);
}
void ReaderPanes::SetStatusText(const std::string& text) {
    host_.SetStatusText(text);
}

bool ReaderPanes::IsMinimised() const {
    QWidget* w = qt::WidgetOf(host_.Handle());
    return w && w->isMinimized();
}

MAVO_HWND ReaderPanes::Window() const {
    return host_.Handle();
}

void ReaderPanes::PostCommand(unsigned command) {
    PostToWindow(host_.Handle(), 0x0111, command, 0);
}

}  // namespace mavo
