/*
 * Shows the folder names in a list whose rows a delegate paints, and turns the user's change of
 * row into a posted MSG_OPEN_FOLDER. Fill keeps each name's stored bytes beside the decoded text;
 * FolderAt, and through it Find, reads those bytes back. Fill and Select raise programmatic_ while
 * they move the current row, so OnRowChosen ignores changes made by the program. The delegate
 * takes font and row height from the view, so a font change has to go through SetListFont, which
 * makes the list measure its rows again.
 */
#include "mavo3/app/folder_pane.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "mavo3/res/private_messages.h"
#include "platform/encoding.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo {
namespace {

constexpr int kSmallIcon = 12, kLargeIcon = 14;

// Draws a row: the icon at 1,1, the name at 20 (small font) or 22 (large)
// from the left and 1 from the top, highlight colours when selected.
class FolderRowDelegate : public QStyledItemDelegate {
  public:
    explicit FolderRowDelegate(CForderView* view) : QStyledItemDelegate(view), view_(view) {}

    // The base class paint is not called, so background, icon, text and focus frame all have to be
    // drawn here.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const bool large = view_->Font().pixelHeight >= kLargeListFontPixels;
        const QPalette& pal = option.palette;
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, selected ? pal.highlight() : pal.base());
        p->drawPixmap(r.left() + 1, r.top() + 1, FolderIcon(selected, large));
        p->setFont(view_->Font().font);
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        // The text clears the icon by 7 pixels in both sizes: 1 + 12 + 7 = 20 for small, 1 + 14 +
        // 7 = 22 for large.
        const QRect textRect(r.left() + (large ? 22 : 20), r.top() + 1, r.width(), r.height() - 1);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
        if (option.state & QStyle::State_HasFocus) {
            QPen pen(selected ? pal.highlightedText().color() : pal.text().color());
            pen.setStyle(Qt::DotLine);
            p->setPen(pen);
            // A one-pixel pen draws drawRect one pixel past the width and height; the -1s keep the
            // right and bottom edges inside the row.
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(view_->RowHeight());
        return s;
    }

  private:
    const CForderView* view_;
};

// A list that hands its context menu request to the owning view's signal, with the position
// already in screen coordinates.
class FolderList : public QListWidget {
  public:
    explicit FolderList(CForderView* owner) : QListWidget(owner), owner_(owner) {}

  protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        emit owner_->contextMenuWanted(e->globalPos());
    }

  private:
    CForderView* owner_;
};

}  // namespace

QPixmap FolderIcon(bool open, bool large) {
    const int size = large ? kLargeIcon : kSmallIcon;
    const char* name = large ? (open ? ":/mavo3/icons/folder_large_open.svg"
                                     : ":/mavo3/icons/folder_large_closed.svg")
                             : (open ? ":/mavo3/icons/folder_small_open.svg"
                                     : ":/mavo3/icons/folder_small_closed.svg");
    return QIcon(name).pixmap(size, size);
}

CForderView::CForderView(MAVO_HWND mainWindow, QWidget* parent)
    : QFrame(parent), mainWindow_(mainWindow) {
    setObjectName("CForderView");
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    list_ = new FolderList(this);
    list_->setObjectName("folderList");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameStyle(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new FolderRowDelegate(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    list_->setMinimumSize(8, 8);
    setMinimumSize(12, 12);
    connect(list_, &QListWidget::currentRowChanged, this, &CForderView::OnRowChosen);
    font_ = MakeListFont(kSmallListFontPixels);
}

void CForderView::SetListFont(const ListFont& font) {
    // Must come before the new layout below, because sizeHint reads RowHeight from font_.
    font_ = font;
    list_->setFont(font.font);
    // Rows take their height from the delegate; make the view ask again.
    list_->setUniformItemSizes(false);
    list_->setUniformItemSizes(true);
    list_->doItemsLayout();
    list_->viewport()->update();
}

void CForderView::Fill(const std::vector<std::string>& names) {
    // Raised before clear, since emptying the list can move the current row just as setCurrentRow
    // does.
    programmatic_ = true;
    list_->clear();
    for (const std::string& n : names) {
        auto* item = new QListWidgetItem(qt::ToQ(n), list_);
        // The name as stored, byte for byte (the shown text may have lost bytes).
        item->setData(Qt::UserRole, QByteArray(n.data(), static_cast<qsizetype>(n.size())));
    }
    list_->setCurrentRow(-1);
    programmatic_ = false;
}

std::string CForderView::FolderAt(int position) const {
    QListWidgetItem* item = list_->item(position);
    return item ? item->data(Qt::UserRole).toByteArray().toStdString() : std::string();
}

// Compares the stored bytes from the top, so the first match wins when names differ only in case.
int CForderView::Find(std::string_view name) const {
    for (int i = 0; i < list_->count(); ++i)
        if (SjisEqualNoCase(FolderAt(i), name))
            return i;
    return -1;
}

// Any position outside the list clears the selection: with 5 rows, -1 and 5 both clear it, while 4
// selects the last row.
void CForderView::Select(int position) {
    programmatic_ = true;
    if (position < 0 || position >= list_->count()) {
        list_->setCurrentRow(-1);
        list_->clearSelection();
    } else {
        list_->setCurrentRow(position);
    }
    programmatic_ = false;
}

// Asks for the selection, not the current row, as a list can have a current row that is not
// selected.
int CForderView::Selected() const {
    const QList<QListWidgetItem*> sel = list_->selectedItems();
    return sel.isEmpty() ? -1 : list_->row(sel.front());
}

// Runs only when the current row changes, so clicking the row that is already current posts
// nothing. A negative row means there is no current row, hence no folder to open.
void CForderView::OnRowChosen(int row) {
    if (programmatic_ || row < 0)
        return;
    PostToWindow(mainWindow_, MSG_OPEN_FOLDER, static_cast<uintptr_t>(row), -1);
}

}  // namespace mavo
