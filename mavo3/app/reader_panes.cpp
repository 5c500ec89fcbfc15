/*
 * Owns the mail list, the body view and the reader that works on both, and forwards the main
 * window's calls to them. Opening folders, showing mails and commands go through the reader;
 * fonts, styles and most state queries go straight to a widget.
 */
#include "mavo3/app/reader_panes.h"

#include <QWidget>

#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/reader/fixed_font.h"
#include "mavo3/reader/mail_reader.h"
#include "mavo3/reader/reader_host.h"

namespace mavo {

// The widgets are created without a parent, so this object is responsible for them until a window
// takes them in. Both must exist before the reader, which is given references to them.
ReaderPanes::ReaderPanes(ReaderHost& host)
    : host_(host), list_(new CMListView), body_(new CMBodyView) {
    list_->setObjectName("mailList");
    body_->setObjectName("mailBody");
    reader_ = std::make_unique<MailReader>(host, *list_, *body_);
}

ReaderPanes::~ReaderPanes() {
    // The reader goes first because it was built on references to the two widgets.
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
    // Only the family is taken from the font; the size comes from pixelHeight.
    list_->SetListFont(FixedPitchFontPixels(font.font.family(), font.pixelHeight));
}

void ReaderPanes::SetBodyStyle(const BodyStyle& style, bool showImages) {
    body_->ApplyStyle(style);
    body_->SetShowImages(showImages);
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
    // The reader knows which message is shown, and the store is asked from the host anew on each
    // call.
    return reader_->Shown().AttachmentCount(host_.Store());
}
bool ReaderPanes::ShownHasHtml() const {
    return reader_->Shown().HasHtml(host_.Store());
}

}  // namespace mavo
