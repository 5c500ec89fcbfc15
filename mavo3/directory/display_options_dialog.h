// Dialog 110 "検索結果表示項目設定": which areas the search results show, and
// in which order. Works on a copy; the caller stores Options() on OK.
#pragma once

#include <QDialog>

#include "mavo3/directory/notifier.h"
#include "mavo3/directory/search_definition.h"

class QListWidget;

namespace mavo::directory {

class DisplayOptionsDialog : public QDialog {
    Q_OBJECT
  public:
    DisplayOptionsDialog(const SearchDefinition& def, DisplayOptions options, Notifier& notifier,
                         QWidget* parent = nullptr);

    const DisplayOptions& Options() const { return options_; }

    void MoveUp();
    void MoveDown();
    void Hide();  // ">>>"
    void Show();  // "<<<"
    void accept() override;

  private:
    void Fill();
    // Moves the selected entry of one list to the end of the other.
    void Transfer(std::vector<int>& from, QListWidget* fromList, std::vector<int>& to);

    const SearchDefinition& def_;
    DisplayOptions options_;
    Notifier& notifier_;
    QListWidget* shown_;
    QListWidget* hidden_;
};

}  // namespace mavo::directory
