/*
 * Lists folder names in a modal window and returns the one picked. Run copies the names from the
 * pane in its order, the constructor adds one row for each, and Chosen uses the current row as an
 * index into the same vector. Rows and names_ must therefore keep the same order and count.
 */
#include "mavo3/app/folder_chooser_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "mavo3/app/folder_pane.h"
#include "mavo3/res/strings.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo {

FolderChooserDialog::FolderChooserDialog(QWidget* parent, const QString& title,
                                         const std::vector<std::string>& names, int selected)
    : QDialog(parent), names_(names) {
    setObjectName("FolderChooserDialog");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("folders");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    const QIcon icon(FolderIcon(false, false));
    for (const std::string& n : names_)
        list_->addItem(new QListWidgetItem(icon, qt::ToQ(n)));
    layout->addWidget(qt::LabelFor(list_, QString::fromUtf8("ﾌｫﾙﾀﾞ(&F):"), this));
    layout->addWidget(list_, 1);
    const qt::DialogButtons buttons = qt::OkCancel(*this);
    ok_ = buttons.ok;
    layout->addLayout(buttons.layout);

    // An empty list has no row to measure and Qt then returns -1, so the font height stands in.
    const int rowHeight = std::max(list_->sizeHintForRow(0), fontMetrics().height());
    // Room for 4 to 12 rows, after which the list scrolls: with rows of 18 pixels, 2 folders give
    // 4 * 18 + 6 = 78 and 20 folders give 12 * 18 + 6 = 222.
    list_->setMinimumSize(std::max(220, list_->sizeHintForColumn(0) + 40),
                          rowHeight * std::clamp(int(names_.size()), 4, 12) + 6);
    connect(list_, &QListWidget::currentRowChanged, this,
            [this](int row) { ok_->setEnabled(row >= 0); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // A selected index outside the list, such as -1, falls back to row 0.
    if (!names_.empty())
        list_->setCurrentRow(selected >= 0 && selected < int(names_.size()) ? selected : 0);
    // With no folders no row change is signalled, so the button's first state is set here.
    ok_->setEnabled(list_->currentRow() >= 0);
    list_->setFocus();
}

// Returns the stored name and not the row's text, so the bytes do not pass through a conversion
// back from QString.
std::string FolderChooserDialog::Chosen() const {
    const int row = list_->currentRow();
    return row >= 0 && row < int(names_.size()) ? names_[size_t(row)] : std::string();
}

std::optional<std::string> FolderChooserDialog::Run(QWidget* parent, unsigned titleId,
                                                    const CForderView& pane) {
    std::vector<std::string> names;
    for (int i = 0; i < pane.Count(); ++i)
        names.push_back(pane.FolderAt(i));
    FolderChooserDialog d(parent, qt::ToQ(res::String(titleId)), names, pane.Selected());
    // An empty name counts as no choice, even after OK.
    if (qt::ExecModal(d) != QDialog::Accepted || d.Chosen().empty())
        return std::nullopt;
    return d.Chosen();
}

}  // namespace mavo
