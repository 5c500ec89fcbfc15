/*
 * Edits the network settings in one modal dialog made of separate groups. Load fills the groups
 * from the store and Store writes them back in the same order; Run calls Store only after OK. In
 * between, accept keeps the dialog open while the FTP port or the time-out fails its check.
 */
#include "mavo3/app/advanced_settings_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

#include "mavo3/app/field_check.h"
#include "mavo3/app/network_settings.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

QLineEdit* NumberEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Six characters hold the largest port, 65535, and still let a number such as 100000 be typed,
    // which the range check then refuses.
    e->setMaxLength(6);
    e->setMaximumWidth(64);
    return e;
}

}  // namespace

AdvancedSettingsDialog::AdvancedSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AdvancedSettingsDialog");
    setWindowTitle(QStringLiteral("詳細設定"));
    qt::NameControl(this, windowTitle());
    security_ = new SecuritySettingsGroup(this);
    imap_ = new ImapSettingsGroup(this);

    auto* network = new QGroupBox(QStringLiteral("接続"), this);
    ftpPort_ = NumberEdit(network, "ftpPort");
    timeout_ = NumberEdit(network, "timeout");
    auto* form = new QFormLayout(network);
    form->addRow(qt::LabelFor(ftpPort_, QStringLiteral("ftpのﾎﾟｰﾄ(&F):"), network), ftpPort_);
    auto* timeoutLabel = qt::LabelFor(timeout_, QStringLiteral("ﾀｲﾑｱｳﾄ(&T):"), network);
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(timeout_);
    timeoutRow->addWidget(new QLabel(QStringLiteral("秒"), network));
    // Keeps the field and its unit together at the left when the row is wider than both.
    timeoutRow->addStretch();
    form->addRow(timeoutLabel, timeoutRow);

    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    columns->addWidget(security_);
    auto* right = new QVBoxLayout;
    right->addWidget(imap_);
    right->addWidget(network);
    right->addStretch();
    columns->addLayout(right);
    layout->addLayout(columns);
    // Stays empty until AddGroup is called, so added groups appear between the two columns and the
    // buttons.
    groups_ = new QVBoxLayout;
    layout->addLayout(groups_);
    layout->addLayout(qt::OkCancel(*this).layout);
    qt::NameControls(*this);
}

// Call this before Load, which reaches only the groups added by then. The widget is placed first
// because g is moved from on the next line.
void AdvancedSettingsDialog::AddGroup(Group g) {
    groups_->addWidget(g.widget);
    extra_.push_back(std::move(g));
}

void AdvancedSettingsDialog::Load(const SettingsStore& s) {
    security_->Load(s);
    imap_->Load(s);
    const AdvancedValues v = FillAdvanced(s);
    ftpPort_->setText(qt::ToQ(v.ftpPort));
    timeout_->setText(qt::ToQ(v.timeout));
    // A group may leave either function empty; calling an empty std::function would throw, hence
    // the test here and in Store.
    for (const Group& g : extra_)
        if (g.load)
            g.load(s);
}

void AdvancedSettingsDialog::Store(SettingsStore& s) const {
    security_->Store(s);
    imap_->Store(s);
    ApplyAdvanced(s, Values());
    for (const Group& g : extra_)
        if (g.store)
            g.store(s);
}

AdvancedValues AdvancedSettingsDialog::Values() const {
    return {FieldText(ftpPort_), FieldText(timeout_)};
}

QWidget* AdvancedSettingsDialog::FieldWidget(AdvancedField f) const {
    return f == AdvancedField::FtpPort ? ftpPort_ : timeout_;
}

// Returning without QDialog::accept is what keeps the dialog open, with the refusal shown at the
// field concerned.
void AdvancedSettingsDialog::accept() {
    if (std::optional<AdvancedProblem> p = CheckAdvanced(Values())) {
        qt::RefuseField(FieldWidget(p->field), p->message);
        return;
    }
    QDialog::accept();
}

bool AdvancedSettingsDialog::Run(QWidget* parent, SettingsStore& s) {
    AdvancedSettingsDialog dialog(parent);
    // No further groups are added on this path, so Load and Store handle only the built-in ones.
    dialog.Load(s);
    if (qt::ExecModal(dialog) != QDialog::Accepted)
        return false;
    // The new values must be in the store before ApplyNetworkSettings is given it.
    dialog.Store(s);
    ApplyNetworkSettings(s);
    return true;
}

}  // namespace mavo
