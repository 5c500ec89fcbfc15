// Dialog 111 "環境設定" (command 102).
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <optional>

#include "mavo3/app/environment_form.h"

namespace mavo {

class EnvironmentDialog : public QDialog {
  public:
    explicit EnvironmentDialog(QWidget* parent = nullptr);

    void SetValues(const EnvironmentValues& v);
    EnvironmentValues Values() const;
    QWidget* FieldWidget(EnvField f) const;

    // Runs the dialog until it closes with a home directory (message 3 and
    // the dialog again otherwise). The values on OK, nothing on Cancel.
    static std::optional<EnvironmentValues> Run(QWidget* parent, const EnvironmentValues& shown);

    void accept() override;

  private:
    QLineEdit *server_, *userName_, *homeDir_, *dataBase_, *mailAdr_, *realName_, *interval_;
    QCheckBox *useLocal_, *postTop_, *mailDel_, *mailRead_;
    QRadioButton *euc_, *jis_, *sjis_;
};

// Command 102 on the settings: runs the dialog and applies OK. Shows 204 and
// 205 when they apply. Returns whether the folder tree must be rebuilt.
bool RunEnvironmentCommand(QWidget* parent, SettingsStore& settings, bool databaseLoaded);

}  // namespace mavo
