// Dialog 111 "環境設定" (command 102). Its "詳細設定(&A)..." button opens the
// AdvancedSettingsDialog over the settings, whose OK stores at once. A note
// says that the two POP3 choices (delete on the host, receive read mail) take
// no part in an IMAP account; with one they are disabled.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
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

    // The settings the "詳細設定" button edits (the button is disabled
    // without them).
    void SetAdvancedSettings(SettingsStore* settings);
    QPushButton* AdvancedButton() const { return advanced_; }

    // Runs the dialog until it closes with a home directory (message 3 and
    // the dialog again otherwise). The values on OK, nothing on Cancel.
    static std::optional<EnvironmentValues> Run(QWidget* parent, const EnvironmentValues& shown,
                                                SettingsStore* settings = nullptr);

    void accept() override;

  private:
    // MailDel and MailRead take no part in an IMAP account.
    void ShowProtocol();

    QLineEdit *server_, *userName_, *homeDir_, *dataBase_, *mailAdr_, *realName_, *interval_;
    QCheckBox *useLocal_, *postTop_, *mailDel_, *mailRead_;
    QRadioButton *euc_, *jis_, *sjis_;
    QPushButton* advanced_;
    SettingsStore* settings_ = nullptr;
};

// Command 102 on the settings: runs the dialog and applies OK. Shows 204 and
// 205 when they apply. Returns whether the folder tree must be rebuilt.
bool RunEnvironmentCommand(QWidget* parent, SettingsStore& settings, bool databaseLoaded);

}  // namespace mavo
