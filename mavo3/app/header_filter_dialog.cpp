/*
 * Presents the header filter as check boxes and writes them back on OK. The constructor loads the
 * boxes from the filter; later changes stay in the boxes until accept copies them all, so Cancel
 * leaves the filter as it was. The index k means the same header in the filter, in headers_ and in
 * the grid, and loading and storing both rely on that.
 */
#include "mavo3/app/header_filter_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

// A known header's box label: its name without the blank after it.
QString HeaderLabel(int k) {
    // k must lie in 0 to kKnownCount - 1. The loop strips however many blanks end the name, and
    // the empty test stops it on a name of blanks only.
    std::string name(HeaderFilter::KnownHeaders()[static_cast<size_t>(k)]);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return qt::ToQ(name);
}

}  // namespace

HeaderFilterDialog::HeaderFilterDialog(QWidget* parent, HeaderFilter& filter)
    : QDialog(parent), filter_(filter) {
    setObjectName("HeaderFilterDialog");
    setWindowTitle(QString::fromUtf8("ﾒｰﾙﾍｯﾀﾞﾌｨﾙﾀ設定"));
    auto* column = new QVBoxLayout(this);
    hideAll_ = new QCheckBox(QString::fromUtf8("ﾍｯﾀﾞは全て表示しない"), this);
    hideAll_->setObjectName("hideAll");
    hideAll_->setChecked(filter_.HideAll());
    column->addWidget(hideAll_);

    group_ = new QGroupBox(QString::fromUtf8("表示ﾍｯﾀﾞ"), this);
    group_->setObjectName("shownHeaders");
    auto* grid = new QGridLayout(group_);
    for (int k = 0; k < HeaderFilter::kKnownCount; ++k) {
        auto* b = new QCheckBox(HeaderLabel(k), group_);
        b->setObjectName(QString("header%1").arg(k));
        b->setChecked(filter_.Shown(k));
        headers_[static_cast<size_t>(k)] = b;
        // Fills three columns row by row: k = 7 lands in row 2, column 1.
        grid->addWidget(b, k / 3, k % 3);
    }
    others_ = new QCheckBox(QString::fromUtf8("その他のﾍｯﾀﾞ"), group_);
    others_->setObjectName("others");
    others_->setChecked(filter_.ShowOthers());
    // The same formula with k = kKnownCount gives the cell just after the last known header.
    grid->addWidget(others_, HeaderFilter::kKnownCount / 3, HeaderFilter::kKnownCount % 3);
    column->addWidget(group_);

    column->addLayout(qt::OkCancel(*this).layout);
    qt::NameControls(*this);

    connect(hideAll_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // hideAll_ got its value before the signal was connected, so the initial state has to be
    // applied by hand.
    UpdateEnabled();
}

void HeaderFilterDialog::UpdateEnabled() {
    const bool on = !hideAll_->isChecked();
    group_->setEnabled(on);
    for (QCheckBox* b : headers_)
        b->setEnabled(on);
    others_->setEnabled(on);
}

// Disabled boxes are stored too, so the choice of headers survives while all are hidden and is
// there again once hideAll_ is cleared.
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
