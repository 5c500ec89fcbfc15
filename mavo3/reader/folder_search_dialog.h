// Dialog 1540 "ﾌｫﾙﾀﾞの検索": modeless; reports find next (with its fields)
// and its closing to the main window.
#pragma once

#include <QDialog>
#include <functional>

#include "mavo3/reader/folder_search.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace mavo {

class FolderSearchDialog : public QDialog {
    Q_OBJECT
  public:
    using ReportFn = std::function<void(const FolderSearchReport&)>;
    FolderSearchDialog(const FolderSearchState& remembered, ReportFn report,
                       QWidget* parent = nullptr);

    FolderSearchReport Fields() const;
    void FindNext();

  protected:
    void done(int r) override;

  private:
    void UpdateDirection();

    ReportFn report_;
    QLineEdit* text_;
    QRadioButton* up_;
    QRadioButton* down_;
    QRadioButton* methods_[3];
    QCheckBox* matchCase_;
    bool closed_ = false;
};

}  // namespace mavo
