// The choice of a folder for Rename, Delete and Clear: the folders as the
// folder pane lists them (the system folders first), under the command's
// title, the pane's selected folder chosen to begin with.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace mavo {

class CForderView;

class FolderChooserDialog : public QDialog {
  public:
    // `names` in Shift_JIS; `selected` the row chosen first (-1: the first).
    FolderChooserDialog(QWidget* parent, const QString& title,
                        const std::vector<std::string>& names, int selected);
    // The chosen folder's name, "" when none is chosen.
    std::string Chosen() const;

    // The folder chosen among the pane's under string `titleId`'s title,
    // nothing on Cancel.
    static std::optional<std::string> Run(QWidget* parent, unsigned titleId,
                                          const CForderView& pane);

  private:
    std::vector<std::string> names_;
    QListWidget* list_;
    QPushButton* ok_;
};

}  // namespace mavo
