// The group of the "詳細設定" dialog that chooses how mail is received: POP3
// (as always) or IMAP, and for IMAP the security and port (the choices POP3
// has), whether the password may go in the clear, and whether a sent
// message's saved copy also goes to the server's sent-mail folder. Picking a
// security mode fills in the port that mode usually has.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>

#include "mavo3/settings/settings_store.h"

namespace mavo {

class ImapSettingsGroup : public QGroupBox {
  public:
    explicit ImapSettingsGroup(QWidget* parent = nullptr);

    void Load(const SettingsStore& settings);
    // Stores what is shown; a key the profile does not have is written only
    // when the value shown differs from what its absence means.
    void Store(SettingsStore& settings) const;

    QComboBox* Protocol() const { return protocol_; }
    QComboBox* Security() const { return security_; }
    QSpinBox* Port() const { return port_; }
    QComboBox* Login() const { return login_; }
    QCheckBox* SentCopy() const { return sentCopy_; }

  private:
    void ShowProtocol();

    QComboBox *protocol_, *security_, *login_;
    QSpinBox* port_;
    QCheckBox* sentCopy_;
};

}  // namespace mavo
