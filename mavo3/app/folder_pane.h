// CForderView: the folder pane, an owner-drawn single-selection list of the
// folder names (system folders first) with closed and open folder icons in
// two sizes. Choosing a row posts MSG_OPEN_FOLDER (row, -1) to the main window.
#pragma once

#include <QFrame>
#include <QListWidget>
#include <QPixmap>
#include <string>
#include <vector>

#include "mavo3/app/list_font.h"
#include "platform/types.h"

namespace mavo {

class CForderView : public QFrame {
    Q_OBJECT
  public:
    CForderView(MAVO_HWND mainWindow, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    // Gives the list the font and sets every row to its height plus 1.
    void SetListFont(const ListFont& font);
    const ListFont& Font() const { return font_; }
    int RowHeight() const { return font_.RowHeight(); }

    // Replaces the rows with these names (Shift_JIS), selecting nothing.
    void Fill(const std::vector<std::string>& names);
    int Count() const { return list_->count(); }
    // The name at a place, "" when there is none.
    std::string FolderAt(int position) const;
    // The place of the row whose name equals `name` ignoring case; -1.
    int Find(std::string_view name) const;
    // Selects a row without posting anything (-1: none).
    void Select(int position);
    int Selected() const;

  signals:
    void contextMenuWanted(const QPoint& globalPos);

  private:
    void OnRowChosen(int row);

    MAVO_HWND mainWindow_;
    QListWidget* list_;
    ListFont font_;
    bool programmatic_ = false;
};

// The folder icons (resources 123, 125, 126, 124) at the size of a list font.
QPixmap FolderIcon(bool open, bool large);

}  // namespace mavo
