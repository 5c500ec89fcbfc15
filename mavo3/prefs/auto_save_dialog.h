// Dialog 108 "自動保存定義ﾘｽﾄ設定": edits the auto-save rules it is handed; the
// command that opens it loads them from the profile and writes them back
// when the dialog has closed.
#pragma once

#include <QDialog>

#include "mavo3/store/auto_save_rule.h"
#include "mavo3/store/home_layout.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mavo::prefs {

class AutoSaveDialog : public QDialog {
  public:
    AutoSaveDialog(QWidget* parent, store::AutoSaveList& list, const store::HomeLayout& home);

    // Opens the dialog (command 121) and returns when it has closed, true.
    // On lack of memory shows message 173 and returns false at once.
    static bool Run(QWidget* parent, store::AutoSaveList& list, const store::HomeLayout& home);

    const store::AutoSaveList& List() const { return list_; }

    // The buttons.
    void Add();
    void Change();
    void Delete();
    // Close: the check box into the list.
    void done(int result) override;

  private:
    store::AutoSaveRule Fields() const;
    void ShowRule(int row);
    void ClearFields();
    void Refill(int select);
    bool Check(const store::AutoSaveRule& rule);

    store::AutoSaveList& list_;
    QListWidget* rules_;
    QLabel* count_;
    QCheckBox* caseSensitive_;
    QComboBox* header_;
    QLineEdit* keyword_;
    QComboBox* folder_;
    QComboBox* header2_;
    QLineEdit* keyword2_;
    QComboBox* header3_;
    QLineEdit* keyword3_;
};

}  // namespace mavo::prefs
