#include "mavo3/app/header_filter_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "mavo3/prefs/dialog_messages.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

constexpr int kHideAllId = 1055;
constexpr int kGroupId = 1056;
constexpr int kFirstHeaderId = 1057;
constexpr int kOthersId = 1073;

// A known header's box label: its name without the blank after it.
QString HeaderLabel(int k) {
    std::string name(HeaderFilter::KnownHeaders()[static_cast<size_t>(k)]);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return qt::ToQ(name);
}

}  // namespace

HeaderFilterDialog::HeaderFilterDialog(QWidget* parent, HeaderFilter& filter)
    : QDialog(parent), filter_(filter) {
    setObjectName("HeaderFilterDialog");
    setProperty("dialogId", 137);
    setWindowTitle(QString::fromUtf8("ﾒｰﾙﾍｯﾀﾞﾌｨﾙﾀ設定"));
    auto* column = new QVBoxLayout(this);
    hideAll_ = new QCheckBox(QString::fromUtf8("ﾍｯﾀﾞは全て表示しない"), this);
    hideAll_->setObjectName("hideAll");
    hideAll_->setProperty("controlId", kHideAllId);
    prefs::NameControl(hideAll_, hideAll_->text());
    hideAll_->setChecked(filter_.HideAll());
    column->addWidget(hideAll_);

    group_ = new QGroupBox(QString::fromUtf8("表示ﾍｯﾀﾞ"), this);
    group_->setObjectName("shownHeaders");
    group_->setProperty("controlId", kGroupId);
    prefs::NameControl(group_, group_->title());
    auto* grid = new QGridLayout(group_);
    for (int k = 0; k < HeaderFilter::kKnownCount; ++k) {
        auto* b = new QCheckBox(HeaderLabel(k), group_);
        b->setObjectName(QString("header%1").arg(k));
        b->setProperty("controlId", kFirstHeaderId + k);
        prefs::NameControl(b, b->text());
        b->setChecked(filter_.Shown(k));
        headers_[static_cast<size_t>(k)] = b;
        grid->addWidget(b, k / 3, k % 3);
    }
    others_ = new QCheckBox(QString::fromUtf8("その他のﾍｯﾀﾞ"), group_);
    others_->setObjectName("others");
    others_->setProperty("controlId", kOthersId);
    prefs::NameControl(others_, others_->text());
    others_->setChecked(filter_.ShowOthers());
    grid->addWidget(others_, HeaderFilter::kKnownCount / 3, HeaderFilter::kKnownCount % 3);
    column->addWidget(group_);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = box->addButton(QString::fromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    cancel->setObjectName("cancel");
    prefs::NameControl(ok, ok->text());
    prefs::NameControl(cancel, cancel->text());
    connect(box, &QDialogButtonBox::accepted, this, &HeaderFilterDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(box);

    connect(hideAll_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

void HeaderFilterDialog::UpdateEnabled() {
    const bool on = !hideAll_->isChecked();
    group_->setEnabled(on);
    for (QCheckBox* b : headers_)
        b->setEnabled(on);
    others_->setEnabled(on);
}

void HeaderFilterDialog::accept() {
    filter_.SetHideAll(hideAll_->isChecked());
    for (int k = 0; k < HeaderFilter::kKnownCount; ++k)
        filter_.SetShown(k, headers_[static_cast<size_t>(k)]->isChecked());
    filter_.SetShowOthers(others_->isChecked());
    QDialog::accept();
}

bool HeaderFilterDialog::Run(QWidget* parent, HeaderFilter& filter) {
    HeaderFilterDialog d(parent, filter);
    return qt::ExecModal(d) == QDialog::Accepted;
}

}  // namespace mavo
