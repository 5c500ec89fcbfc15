// The Environment dialog's "詳細設定" dialog: the connection security group
// (with the POP3 and SMTP ports), how mail is received (POP3 or IMAP), the
// FTP port and the network time-out.
// Further groups are added with AddGroup() and take part in Load and Store.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "mavo3/app/advanced_settings.h"
#include "mavo3/app/imap_settings_group.h"
#include "mavo3/app/security_settings_group.h"

namespace mavo {

class AdvancedSettingsDialog : public QDialog {
  public:
    explicit AdvancedSettingsDialog(QWidget* parent = nullptr);

    // A group of further settings, shown below the others.
    struct Group {
        QWidget* widget;
        std::function<void(const SettingsStore&)> load;
        std::function<void(SettingsStore&)> store;
    };
    void AddGroup(Group g);

    void Load(const SettingsStore& s);
    // After OK: writes what is shown into the settings.
    void Store(SettingsStore& s) const;

    SecuritySettingsGroup* Security() const { return security_; }
    ImapSettingsGroup* Imap() const { return imap_; }
    QLineEdit* FtpPort() const { return ftpPort_; }
    QLineEdit* Timeout() const { return timeout_; }
    QWidget* FieldWidget(AdvancedField f) const;

    void accept() override;

    // Runs the dialog over the settings; OK stores them and hands them to
    // MAILNET. True on OK.
    static bool Run(QWidget* parent, SettingsStore& s);

  private:
    AdvancedValues Values() const;

    SecuritySettingsGroup* security_;
    ImapSettingsGroup* imap_;
    QLineEdit *ftpPort_, *timeout_;
    QVBoxLayout* groups_;
    std::vector<Group> extra_;
};

}  // namespace mavo
