// Dialog 136 "ｷｰｶｽﾀﾏｲｽﾞ": the shortcuts of the table of the window that
// opened it. Closing has the owner relabel its menus; the command that opens
// it writes the table to the profile afterwards.
#pragma once

#include <QDialog>
#include <functional>

#include "mavo3/prefs/key_table.h"

class QCheckBox;
class QLabel;
class QListWidget;

namespace mavo::prefs {

class KeyCustomizeDialog : public QDialog {
  public:
    KeyCustomizeDialog(QWidget* parent, KeyTable& table, std::function<void()> relabelMenus);

    static void Run(QWidget* parent, KeyTable& table, std::function<void()> relabelMenus);

    // "設定(&S)" and "ﾃﾞﾌｫﾙﾄ(&D)".
    void Assign();
    void RestoreDefaults();
    void done(int result) override;

  private:
    uint8_t Modifiers() const;
    void RefillKeys();
    void ShowCurrent();

    KeyTable& table_;
    std::function<void()> relabel_;
    QListWidget* commands_;
    QListWidget* keys_;
    QCheckBox* shift_;
    QCheckBox* ctrl_;
    QCheckBox* alt_;
    QLabel* current_;
    std::vector<KeyChoice> choices_;
};

}  // namespace mavo::prefs
