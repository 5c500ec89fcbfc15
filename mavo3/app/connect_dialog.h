// Dialog 109 "接続" (command 103): login name, hidden password and
// "ﾊﾟｽﾜｰﾄﾞの保存".
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "mavo3/app/connect_form.h"

namespace mavo {

class ConnectDialog : public QDialog {
  public:
    explicit ConnectDialog(QWidget* parent = nullptr);

    void Start(const ConnectStart& start);
    ConnectValues Values() const;
    void accept() override;

    // Runs the dialog; on OK applies the save-password choice at once and
    // returns the login name and password.
    static std::optional<ConnectValues> Run(QWidget* parent, const SettingsStore& settings,
                                            SavedPassword& saved);

  private:
    QLineEdit *userName_, *password_;
    QCheckBox* save_;
    QPushButton* ok_;
};

}  // namespace mavo
