/*
 * Shows and edits the security, port and login settings of the POP3 and SMTP connections. Load
 * fills the controls from the settings and Store writes them back, adding a key to the profile
 * only when it is needed. Between the two, a security mode picked by the user sets the port box
 * beside it.
 */
#include "mavo3/app/security_settings_group.h"

#include <QFormLayout>
#include <QLabel>

#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

// The position of an item is the number stored in the settings: 0 none, 1 STARTTLS, 2 SSL/TLS.
// Load and Store use the index directly, so reordering the items would change the meaning of
// existing profiles.
QComboBox* SecurityBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("なし"), QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS")});
    return box;
}

QSpinBox* PortBox(QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(1, 65535);
    return box;
}

// A labelled row whose field is named after its label.
void Row(QFormLayout* form, const QString& label, QWidget* field) {
    form->addRow(qt::LabelFor(field, label, field->parentWidget()), field);
}

}  // namespace

SecuritySettingsGroup::SecuritySettingsGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("暗号化と認証"), parent) {
    qt::NameControl(this, title());
    pop3_ = SecurityBox(this);
    smtp_ = SecurityBox(this);
    pop3Port_ = PortBox(this);
    smtpPort_ = PortBox(this);
    auth_ = new QComboBox(this);
    // As with the security boxes, the index (0 to 2) is the stored value, so the order must stay.
    auth_->addItems({QStringLiteral("しない"), QStringLiteral("暗号化した接続でのみ行う"),
                     QStringLiteral("暗号化しない接続でも行う")});
    smtpUser_ = new QLineEdit(this);
    smtpUser_->setMaxLength(static_cast<int>(SettingsStore::kUserNameMax));
    smtpUser_->setPlaceholderText(QStringLiteral("pop3のﾛｸﾞｲﾝ名"));
    apop_ = new QCheckBox(QStringLiteral("APOPでﾛｸﾞｲﾝする(&A)"), this);
    qt::NameControl(apop_, apop_->text());

    auto* form = new QFormLayout(this);
    Row(form, QStringLiteral("pop3の暗号化(&P):"), pop3_);
    Row(form, QStringLiteral("pop3のﾎﾟｰﾄ:"), pop3Port_);
    form->addRow(apop_);
    Row(form, QStringLiteral("smtpの暗号化(&S):"), smtp_);
    Row(form, QStringLiteral("smtpのﾎﾟｰﾄ:"), smtpPort_);
    Row(form, QStringLiteral("smtpの認証(&U):"), auth_);
    Row(form, QStringLiteral("smtpのﾛｸﾞｲﾝ名(&L):"), smtpUser_);

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so Load
    // does not replace a port the profile names. Picking a mode does overwrite a port typed
    // before.
    connect(pop3_, &QComboBox::activated, this,
            [this](int mode) { pop3Port_->setValue(UsualPort("pop3", mode)); });
    connect(smtp_, &QComboBox::activated, this,
            [this](int mode) { smtpPort_->setValue(UsualPort("smtp", mode)); });
}

void SecuritySettingsGroup::Load(const SettingsStore& settings) {
    const NetSecurity& s = settings.Security();
    pop3_->setCurrentIndex(s.Pop3());
    smtp_->setCurrentIndex(s.Smtp());
    auth_->setCurrentIndex(s.Auth());
    apop_->setChecked(s.Apop());
    smtpUser_->setText(qt::ToQ(s.SmtpUser()));
    pop3Port_->setValue(settings.Port(ServicePort::Pop3));
    smtpPort_->setValue(settings.Port(ServicePort::Smtp));
}

void SecuritySettingsGroup::Store(SettingsStore& settings) const {
    // Starting from the current values carries over whatever this group does not show.
    NetSecurity s = settings.Security();
    // A key is written once the user has one other than the default, or the
    // profile already had it.
    auto keep = [](std::optional<int>& key, int value) {
        // An absent key with value 0 stays absent, an absent key with value 1 is written as 1, and
        // a key holding 2 that is set to 0 is written as 0.
        if (key || value != 0)
            key = value;
    };
    keep(s.pop3Security, pop3_->currentIndex());
    keep(s.smtpSecurity, smtp_->currentIndex());
    keep(s.smtpAuth, auth_->currentIndex());
    keep(s.apop, apop_->isChecked() ? 1 : 0);
    std::string user = qt::FromQ(smtpUser_->text());
    // An emptied name is still written when the key existed, so the old name does not stay behind.
    if (s.smtpUser || !user.empty())
        s.smtpUser = user;
    settings.SetSecurity(std::move(s));
    const std::pair<ServicePort, QSpinBox*> ports[] = {{ServicePort::Pop3, pop3Port_},
                                                       {ServicePort::Smtp, smtpPort_}};
    // Port is asked after SetSecurity, with the new modes already in the settings. If no key
    // exists and Port answers the number in the box, nothing is written.
    for (const auto& [svc, box] : ports)
        if (settings.HasPort(svc) || box->value() != settings.Port(svc))
            settings.SetPort(svc, box->value());
}

}  // namespace mavo
