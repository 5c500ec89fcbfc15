/*
 * Builds the controls for receiving mail, fills them from the settings in Load and writes them
 * back in Store. The combo box positions carry meaning: protocol and security store their index as
 * the value, while login maps index 0 and 1 to the values 1 and 2. ShowProtocol enables the IMAP
 * controls only while IMAP is chosen.
 */
#include "mavo3/app/imap_settings_group.h"

#include <QFormLayout>
#include <QLabel>

#include "platform/qt/dialog_kit.h"

namespace mavo {
namespace {

void Row(QFormLayout* form, const QString& label, QWidget* field) {
    form->addRow(qt::LabelFor(field, label, field->parentWidget()), field);
}

}  // namespace

ImapSettingsGroup::ImapSettingsGroup(QWidget* parent) : QGroupBox(QStringLiteral("受信"), parent) {
    qt::NameControl(this, title());
    protocol_ = new QComboBox(this);
    protocol_->addItems({QStringLiteral("POP3"), QStringLiteral("IMAP")});
    security_ = new QComboBox(this);
    // The index is the security mode itself, stored and passed to UsualPort, so reordering these
    // items would change what saved profiles mean.
    security_->addItems(
        {QStringLiteral("なし"), QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS")});
    port_ = new QSpinBox(this);
    port_->setRange(1, 65535);
    login_ = new QComboBox(this);
    login_->addItems(
        {QStringLiteral("暗号化した接続でのみ行う"), QStringLiteral("暗号化しない接続でも行う")});
    sentCopy_ =
        new QCheckBox(QStringLiteral("送信したﾒｰﾙをｻｰﾊﾞｰの送信済みﾌｫﾙﾀﾞにも保存する(&K)"), this);
    qt::NameControl(sentCopy_, sentCopy_->text());

    auto* form = new QFormLayout(this);
    Row(form, QStringLiteral("受信ﾌﾟﾛﾄｺﾙ(&R):"), protocol_);
    Row(form, QStringLiteral("imapの暗号化(&M):"), security_);
    Row(form, QStringLiteral("imapのﾎﾟｰﾄ:"), port_);
    Row(form, QStringLiteral("imapのﾛｸﾞｲﾝ(&G):"), login_);
    form->addRow(sentCopy_);

    // activated fires only for the user's choice, not for setCurrentIndex, so Load does not
    // trigger it. Picking the same mode again also resets the port.
    connect(security_, &QComboBox::activated, this,
            [this](int mode) { port_->setValue(ImapAccount::UsualPort(mode)); });
    connect(protocol_, &QComboBox::currentIndexChanged, this, [this] { ShowProtocol(); });
    ShowProtocol();
}

void ImapSettingsGroup::ShowProtocol() {
    const bool imap = protocol_->currentIndex() == 1;
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(security_), static_cast<QWidget*>(port_),
                       static_cast<QWidget*>(login_), static_cast<QWidget*>(sentCopy_)})
        w->setEnabled(imap);
}

void ImapSettingsGroup::Load(const SettingsStore& settings) {
    const ImapAccount& a = settings.Imap();
    protocol_->setCurrentIndex(a.IsImap() ? 1 : 0);
    security_->setCurrentIndex(a.Security());
    port_->setValue(a.Port());
    // Only the value 2 shows the second item; any other value shows the first, stricter one.
    login_->setCurrentIndex(a.Auth() == 2 ? 1 : 0);
    sentCopy_->setChecked(a.SentCopy());
    // currentIndexChanged stays silent when the index was already right, so the state is refreshed
    // here in any case.
    ShowProtocol();
}

void ImapSettingsGroup::Store(SettingsStore& settings) const {
    // Starts from a copy of the stored account, so values this group does not show, such as the
    // folders, are kept.
    ImapAccount a = settings.Imap();
    // With no security key, index 0 leaves the key absent and index 1 writes 1; going back to 0
    // later writes 0, because the key now exists.
    auto keep = [](std::optional<int>& key, int value, int absent) {
        if (key || value != absent)
            key = value;
    };
    keep(a.protocol, protocol_->currentIndex(), 0);
    keep(a.security, security_->currentIndex(), 0);
    keep(a.auth, login_->currentIndex() == 1 ? 2 : 1, 1);
    keep(a.sentCopy, sentCopy_->isChecked() ? 1 : 0, 0);
    // The port is kept when it is not the one the security mode means.
    if (a.port || port_->value() != ImapAccount::UsualPort(security_->currentIndex()))
        a.port = port_->value();
    settings.SetImap(std::move(a));
}

}  // namespace mavo
