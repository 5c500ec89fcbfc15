/*
 * Lists mails as fixed-pitch text lines and tells the user's selection changes apart from the
 * program's own. The model keeps three things per row: the cached line, its QString and its glyph
 * layout. The last two are made on first use, so filling a long list converts and shapes nothing
 * up front. The delegate paints from the stored layout. View methods that change lines or
 * selection hold a Quiet, which keeps OnSelectionChanged from emitting its signal.
 */
#include "mavo3/reader/cm_list_view.h"

#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "mavo3/reader/fixed_font.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

// Runs the class's own selection changes without reporting them.
class Quiet {
  public:
    // A depth count rather than a flag, so that the end of an inner scope does not turn reporting
    // on again while an outer one still runs.
    explicit Quiet(int& depth) : depth_(depth) { ++depth_; }
    ~Quiet() { --depth_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

  private:
    int& depth_;
};

// Draws a list line from its cached layout: a list repaint then costs no
// text shaping, only glyph drawing.
class MailLineDelegate : public QStyledItemDelegate {
  public:
    MailLineDelegate(const MailListModel& model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text emptied, the style draws just the background, selection and focus; the
        // text follows below from the stored layout.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active)
                                               ? QPalette::Active
                                               : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // The same inset Qt's common style gives item text, so a line sits where the style itself
        // would have put it.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QStaticText& text = model_.StaticLine(index.row());
        // Centres the line: a row 20 high with text 14 high starts it 3 pixels down.
        const qreal top = opt.rect.top() + (opt.rect.height() - text.size().height()) / 2.0;
        painter->drawStaticText(QPointF(opt.rect.left() + margin, top), text);
        painter->restore();
    }

  private:
    const MailListModel& model_;
};

}  // namespace

int MailListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a line, and lines have no children; the list is flat.
    return parent.isValid() ? 0 : cache_.Count();
}

QVariant MailListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= cache_.Count())
        return {};
    if (role != Qt::DisplayRole)
        return {};
    // The delegate does not draw this text, but Qt's size hint and keyboard search still ask for
    // it.
    return Shown(index.row());
}

const QString& MailListModel::Shown(int32_t row) const {
    QString& s = shown_[row];
    // A null string means not converted yet. An empty line is stored as empty but not null, or it
    // would be converted again at each call. The row is not checked here; data() and StaticLine()
    // check it first.
    if (s.isNull()) {
        s = qt::ToQ(cache_.Line(row));
        if (s.isNull())
            s = QString(QLatin1String(""));
    }
    return s;
}

const QStaticText& MailListModel::StaticLine(int32_t row) const {
    static const QStaticText kNone;
    if (row < 0 || row >= cache_.Count())
        return kNone;
    QStaticText& t = layouts_[row];
    if (t.text().isEmpty() && !Shown(row).isEmpty()) {
        // Plain text keeps a line holding something like "<b>" from being read as markup.
        t.setTextFormat(Qt::PlainText);
        t.setText(Shown(row));
    }
    return t;
}

void MailListModel::DropLayouts() {
    // The count stays the same, so rows still match. The strings in shown_ do not depend on the
    // font and are kept.
    layouts_.assign(layouts_.size(), QStaticText());
}

void MailListModel::Fill(int32_t count, ListLineCache::Source source) {
    beginResetModel();
    cache_.Reset(count, std::move(source));
    // Both lists take their size from the cache, after its reset, because all three are indexed by
    // the same row. The reset signals around this make the view forget its selection and current
    // line.
    shown_.assign(size_t(cache_.Count()), QString());
    layouts_.assign(size_t(cache_.Count()), QStaticText());
    endResetModel();
}

const std::string& MailListModel::Line(int32_t row) const {
    return cache_.Line(row);
}

void MailListModel::Replace(int32_t row, std::string line) {
    if (row < 0 || row >= cache_.Count())
        return;
    cache_.Replace(row, std::move(line));
    // Both derived forms are dropped before dataChanged goes out, so whoever reads the row on that
    // signal gets the new line.
    shown_[row] = QString();
    layouts_[row] = QStaticText();
    QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void MailListModel::Remove(int32_t row) {
    if (row < 0 || row >= cache_.Count())
        return;
    // Qt must hear of the removal before the data changes, to move its selection and current index
    // along. Removing row 2 makes the old row 3 the new row 2 in all three lists, which must stay
    // in step.
    beginRemoveRows(QModelIndex(), row, row);
    cache_.Remove(row);
    shown_.erase(shown_.begin() + row);
    layouts_.erase(layouts_.begin() + row);
    endRemoveRows();
}

CMListView::CMListView(QWidget* parent) : QListView(parent), model_(this) {
    setObjectName(QStringLiteral("CMListView"));
    setModel(&model_);
    setItemDelegate(new MailLineDelegate(model_, this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);  // no need to look at every line to lay out
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setFont(FixedPitchFontPixels(QString(), 12));
    // setModel creates the selection model, so the connection has to come after it. Fill resets
    // the same model and keeps the connection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnSelectionChanged(); });
}

// Afterwards nothing is selected and Caret() gives -1 until a line becomes current.
void CMListView::Fill(int32_t count, ListLineCache::Source source) {
    Quiet q(quiet_);
    setUpdatesEnabled(false);
    model_.Fill(count, std::move(source));
    setUpdatesEnabled(true);
    viewport()->update();
}

int32_t CMListView::Count() const {
    return model_.Cache().Count();
}

const std::string& CMListView::LineText(int32_t position) const {
    return model_.Line(position);
}

void CMListView::ReplaceLine(int32_t position, std::string line) {
    Quiet q(quiet_);
    // The scroll position is put back after the change, so replacing a line does not move the list
    // under the user.
    const int top = verticalScrollBar()->value();
    model_.Replace(position, std::move(line));
    verticalScrollBar()->setValue(top);
}

void CMListView::RemoveLine(int32_t position) {
    // Qt may move the current line and selection when the row goes; that is not reported, so a
    // caller that needs the new caret asks Caret().
    Quiet q(quiet_);
    model_.Remove(position);
}

int32_t CMListView::Caret() const {
    QModelIndex c = currentIndex();
    return c.isValid() ? c.row() : -1;
}

void CMListView::SelectAndSetCaret(int32_t position) {
    if (position < 0 || position >= Count())
        return;
    Quiet q(quiet_);
    QModelIndex i = model_.index(position);
    // Select adds to what is selected: with 2 and 4 selected, position 6 gives 2, 4 and 6.
    // SelectOnly would leave 6 alone.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::Select);
}

void CMListView::SelectOnly(int32_t position) {
    if (position < 0 || position >= Count())
        return;
    Quiet q(quiet_);
    QModelIndex i = model_.index(position);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i, QAbstractItemView::EnsureVisible);
}

void CMListView::DeselectAll() {
    Quiet q(quiet_);
    // The current line is untouched, so Caret() still gives it.
    selectionModel()->clearSelection();
}

int CMListView::SelectedCount() const {
    return static_cast<int>(selectionModel()->selectedRows().size());
}

std::vector<int32_t> CMListView::SelectedPositions() const {
    std::vector<int32_t> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Qt gives the rows in selection order, which may not be list order: 7 picked before 2 still
    // comes back as 2, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool CMListView::IsSelected(int32_t position) const {
    return position >= 0 && position < Count() &&
           selectionModel()->isSelected(model_.index(position));
}

void CMListView::ScrollToTop(int32_t position) {
    if (position < 0 || position >= Count())
        return;
    scrollTo(model_.index(position), QAbstractItemView::PositionAtTop);
}

int32_t CMListView::TopLine() const {
    if (Count() == 0)
        return -1;
    // A point just inside the corner finds the line at the top; -1 is kept for an empty list, and
    // 0 stands in when no line is at that point.
    QModelIndex i = indexAt(QPoint(1, 1));
    return i.isValid() ? i.row() : 0;
}

void CMListView::SetListFont(const QFont& font) {
    if (IsColumnFont(font)) {
        setFont(font);
        return;
    }
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the pixel size really used.
    // The family and size carry over to the fixed-pitch font.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    setFont(FixedPitchFontPixels(font.family(), pixels));
}

void CMListView::changeEvent(QEvent* e) {
    // Layouts shaped for the old font go before the base class handles the change. Setting the
    // font in SetListFont also comes through here.
    if (e->type() == QEvent::FontChange)
        model_.DropLayouts();
    QListView::changeEvent(e);
}

void CMListView::OnSelectionChanged() {
    if (quiet_ > 0)
        return;
    emit SelectionChangedByUser(Caret());
}

}  // namespace mavo
