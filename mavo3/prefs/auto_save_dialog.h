// Dialog 108 "自動保存定義ﾘｽﾄ設定": the auto-save rules, edited on a copy
// loaded from the profile and written back when the dialog closes.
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

namespace mavo {
class Profile;
}

namespace mavo::prefs {

class AutoSaveDialog : public QDialog {
  public:
    AutoSaveDialog(QWidget* parent, Profile& profile, const store::HomeLayout& home);

    // Opens the dialog (command 121) and returns when it has closed. On lack
    // of memory shows message 173 and returns at once.
    static void Run(QWidget* parent, Profile& profile, const store::HomeLayout& home);

    const store::AutoSaveList& List() const { return list_; }

    // The buttons.
    void Add();
    void Change();
    void Delete();
    // Close: the check box into the list, the list into the profile.
    void done(int result) override;

  private:
    store::AutoSaveRule Fields() const;
    void ShowRule(int row);
    void ClearFields();
    void Refill(int select);
    bool Check(const store::AutoSaveRule& rule);

    Profile& profile_;
    store::AutoSaveList list_;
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
