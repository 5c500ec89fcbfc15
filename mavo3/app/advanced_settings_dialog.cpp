#include "mavo3/app/advanced_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "mavo3/app/field_check.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

QLineEdit* NumberEdit(QWidget* parent, const char* name, const QString& accessible) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setMaxLength(6);
    e->setMaximumWidth(64);
    return e;
}

}  // namespace

AdvancedSettingsDialog::AdvancedSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AdvancedSettingsDialog");
    setWindowTitle(QStringLiteral("詳細設定"));
    setAccessibleName(windowTitle());
    security_ = new SecuritySettingsGroup(this);

    auto* network = new QGroupBox(QStringLiteral("接続"), this);
    network->setAccessibleName(network->title());
    ftpPort_ = NumberEdit(network, "ftpPort", QStringLiteral("ftpのﾎﾟｰﾄ"));
    timeout_ = NumberEdit(network, "timeout", QStringLiteral("ﾀｲﾑｱｳﾄ"));
    auto* form = new QFormLayout(network);
    auto* ftpLabel = new QLabel(QStringLiteral("ftpのﾎﾟｰﾄ(&F):"), network);
    ftpLabel->setBuddy(ftpPort_);
    form->addRow(ftpLabel, ftpPort_);
    auto* timeoutLabel = new QLabel(QStringLiteral("ﾀｲﾑｱｳﾄ(&T):"), network);
    timeoutLabel->setBuddy(timeout_);
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(timeout_);
    timeoutRow->addWidget(new QLabel(QStringLiteral("秒"), network));
    timeoutRow->addStretch();
    form->addRow(timeoutLabel, timeoutRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setText("OK");
    ok->setAccessibleName("OK");
    cancel->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    cancel->setAccessibleName(cancel->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(security_);
    layout->addWidget(network);
    groups_ = new QVBoxLayout;
    layout->addLayout(groups_);
    layout->addWidget(buttons);
}

void AdvancedSettingsDialog::AddGroup(Group g) {
    groups_->addWidget(g.widget);
    extra_.push_back(std::move(g));
}

void AdvancedSettingsDialog::Load(const SettingsStore& s) {
    security_->Load(s);
    const AdvancedValues v = FillAdvanced(s);
    ftpPort_->setText(qt::ToQ(v.ftpPort));
    timeout_->setText(qt::ToQ(v.timeout));
    for (const Group& g : extra_)
        if (g.load)
            g.load(s);
}

void AdvancedSettingsDialog::Store(SettingsStore& s) const {
    security_->Store(s);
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

void AdvancedSettingsDialog::accept() {
    if (std::optional<AdvancedProblem> p = CheckAdvanced(Values())) {
        RefuseField(FieldWidget(p->field), p->message);
        return;
    }
    QDialog::accept();
}

bool AdvancedSettingsDialog::Run(QWidget* parent, SettingsStore& s) {
    AdvancedSettingsDialog dialog(parent);
    dialog.Load(s);
    if (qt::ExecModal(dialog) != QDialog::Accepted)
        return false;
    dialog.Store(s);
    ApplyNetworkSettings(s);
    return true;
}

}  // namespace mavo
