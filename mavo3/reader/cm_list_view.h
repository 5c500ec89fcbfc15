// The mail list pane: one list line per message in a fixed-pitch font, several
// lines selectable, the caret (current line) being the one the reading
// commands work from. Lines are Shift_JIS, built on first display through a
// ListLineCache and kept until the list is refilled.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStaticText>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "mavo3/reader/list_line_cache.h"

namespace mavo {

class MailListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void Fill(int32_t count, ListLineCache::Source source);
    const std::string& Line(int32_t row) const;
    void Replace(int32_t row, std::string line);
    void Remove(int32_t row);
    const ListLineCache& Cache() const { return cache_; }
    // The line laid out for drawing, kept until the line or the font changes.
    const QStaticText& StaticLine(int32_t row) const;
    // The font changed: every laid-out line is dropped.
    void DropLayouts();

  private:
    const QString& Shown(int32_t row) const;

    mutable ListLineCache cache_;
    mutable std::vector<QString> shown_;        // converted lines; null = not yet
    mutable std::vector<QStaticText> layouts_;  // empty text = not yet
};

class CMListView : public QListView {
    Q_OBJECT
  public:
    explicit CMListView(QWidget* parent = nullptr);

    // Empties the list and refills it with `count` lines from `source`, with
    // redrawing off meanwhile. Nothing is selected afterwards.
    void Fill(int32_t count, ListLineCache::Source source);
    void Clear() { Fill(0, nullptr); }
    int32_t Count() const;
    // The line at a position ("" when out of range).
    const std::string& LineText(int32_t position) const;
    // Puts a changed line back at its position without scrolling the list.
    void ReplaceLine(int32_t position, std::string line);
    // Takes a line out of the list.
    void RemoveLine(int32_t position);

    // The caret line, -1 when there is none.
    int32_t Caret() const;
    // Selects the line (adding to the selection) and makes it the caret.
    void SelectAndSetCaret(int32_t position);
    // Selects that line only and makes it the caret.
    void SelectOnly(int32_t position);
    void DeselectAll();
    int SelectedCount() const;
    std::vector<int32_t> SelectedPositions() const;
    bool IsSelected(int32_t position) const;

    // Scrolls so that the line is the top line, as far as the list goes.
    void ScrollToTop(int32_t position);
    // The line shown at the top (-1 for an empty list).
    int32_t TopLine() const;

    // The list font; a fixed-pitch face is used so that columns line up.
    void SetListFont(const QFont& font);
    MailListModel& Model() { return model_; }

  signals:
    // The user changed the selection (click or keyboard); `caret` is the
    // caret line. Changes made through this class's operations are not
    // reported.
    void SelectionChangedByUser(int caret);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void OnSelectionChanged();

    MailListModel model_;
    int quiet_ = 0;  // >0 while this class changes the selection itself
};

}  // namespace mavo
