/*
 * Shows one message as read-only wrapped text, with its thumbnails in a strip laid over the bottom
 * viewport margin. Text comes in as Shift_JIS or UTF-8 with CR LF lines; both paths end in
 * SetUtf8Text, which hands Qt LF lines, and Text() turns them back. Text lines are document
 * blocks, while scrolling and paging count display lines after wrapping. The strip is in no
 * layout, so it is placed again when the images or the pane size change.
 */
#include "mavo3/reader/cm_body_view.h"

#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <new>

#include "mavo3/reader/body_image_strip.h"
#include "mavo3/reader/fixed_font.h"
#include "platform/qt/text.h"

namespace mavo {

CMBodyView::CMBodyView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("CMBodyView"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went would change the text width and so wrap the lines anew.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setDocumentMargin(0);
    setViewportMargins(kMargin, 0, kMargin, 0);
    setAutoFillBackground(true);
    images_ = new BodyImageStrip(this);
    images_->hide();
    ApplyStyle(BodyStyle{});
}

void CMBodyView::SetImages(std::vector<BodyImage> images) {
    const bool any = showImages_ && images_->SetImages(std::move(images));
    if (!showImages_)
        images_->SetImages({});
    images_->setVisible(any);
    // The margin is set before PlaceImages, which reads the viewport geometry that results from
    // it.
    setViewportMargins(kMargin, 0, kMargin, any ? images_->StripHeight() : 0);
    PlaceImages();
}

// Turning images off drops them at once; turning them on shows nothing until SetImages is next
// called.
void CMBodyView::SetShowImages(bool on) {
    showImages_ = on;
    if (!on)
        SetImages({});
}

void CMBodyView::resizeEvent(QResizeEvent* e) {
    QPlainTextEdit::resizeEvent(e);
    PlaceImages();
}

void CMBodyView::PlaceImages() {
    if (!images_->isVisible())
        return;
    // In the margin under the text area, as wide as the text and its margins.
    const QRect text = viewport()->geometry();
    const int height = images_->StripHeight();
    // QRect's bottom() is the last row inside: a text area 300 high at y 0 gives 299, so the strip
    // starts at 300. For text 400 wide at x 5 it is 410 wide from x 0.
    images_->setGeometry(text.left() - kMargin, text.bottom() + 1, text.width() + 2 * kMargin,
                         height);
}

void CMBodyView::ApplyStyle(const BodyStyle& style) {
    setFont(FixedPitchFontTenths(qt::ToQ(style.face), style.sizeTenths));
    QPalette p = palette();
    // All three groups get the same colours, so the pane keeps its look when the window loses
    // focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, style.background);
        p.setColor(group, QPalette::Window, style.background);  // the margins
        p.setColor(group, QPalette::Text, style.text);
    }
    setPalette(p);
    viewport()->update();
}

std::string CMBodyView::Text() const {
    std::string utf8 = toPlainText().toStdString();
    std::string out;
    // The extra sixteenth is room for the added CRs: 1600 bytes reserve 1700, enough for 100 line
    // ends.
    out.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return Utf8ToSjis(out);
}

void CMBodyView::SetRedraw(bool on) {
    setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

// The base class's SetUtf8Text calls SetText, the reverse of this; without the override below the
// two would call each other endlessly. False makes Render retry with a smaller capacity.
bool CMBodyView::SetText(const std::string& text) {
    try {
        return SetUtf8Text(SjisToUtf8(text));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CMBodyView::SetUtf8Text(const std::string& utf8) {
    try {
        QString q = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        setPlainText(q);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CMBodyView::ScrollToLine(int line) {
    QTextBlock b = document()->findBlockByNumber(line);
    if (!b.isValid())
        return;
    verticalScrollBar()->setValue(b.firstLineNumber());
}

int CMBodyView::FirstVisibleLine() const {
    return verticalScrollBar()->value();
}

int CMBodyView::LineCount() const {
    return document()->lineCount();
}

void CMBodyView::ScrollLines(int delta) {
    QScrollBar* bar = verticalScrollBar();
    // setValue keeps to the bar's range, so a delta past either end stops there.
    bar->setValue(bar->value() + delta);
}

int CMBodyView::PaneHeight() const {
    // The strip lies in the margin, so its height is not included.
    return viewport()->height();
}

}  // namespace mavo
