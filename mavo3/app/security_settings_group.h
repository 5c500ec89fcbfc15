// The group of the "詳細設定" dialog that secures the connections: POP3 and
// SMTP security with their ports, the SMTP login and APOP. Picking a
// security mode fills in the port that mode usually has.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include "mavo3/settings/settings_store.h"

namespace mavo {

class SecuritySettingsGroup : public QGroupBox {
  public:
    explicit SecuritySettingsGroup(QWidget* parent = nullptr);

    // Shows the settings (absent ports as the service's usual port).
    void Load(const SettingsStore& settings);
    // Stores what is shown: the security keys, and the ports where they
    // differ from the ports the profile names or would use.
    void Store(SettingsStore& settings) const;

    QComboBox* Pop3Security() const { return pop3_; }
    QComboBox* SmtpSecurity() const { return smtp_; }
    QSpinBox* Pop3Port() const { return pop3Port_; }
    QSpinBox* SmtpPort() const { return smtpPort_; }
    QComboBox* SmtpAuth() const { return auth_; }
    QLineEdit* SmtpUser() const { return smtpUser_; }
    QCheckBox* Apop() const { return apop_; }

  private:
    QComboBox *pop3_, *smtp_, *auth_;
    QSpinBox *pop3Port_, *smtpPort_;
    QLineEdit* smtpUser_;
    QCheckBox* apop_;
};

}  // namespace mavo
