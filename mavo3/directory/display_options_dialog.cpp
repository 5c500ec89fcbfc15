/*
 * Edits which areas the search results show and in what order. The two vectors of options_ are the
 * real state; the list widgets only picture them and are rebuilt by Fill after every change. Row i
 * of a list therefore stands for element i of its vector, and the button handlers use the current
 * row directly as an index. The dialog cannot be accepted while the shown list is empty.
 */
#include "mavo3/directory/display_options_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <utility>

#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo::directory {
// The definition and the notifier are kept by reference, so both must outlive the dialog.
DisplayOptionsDialog::DisplayOptionsDialog(const SearchDefinition& def, DisplayOptions options,
                                           Notifier& notifier, QWidget* parent)
    : QDialog(parent), def_(def), options_(std::move(options)), notifier_(notifier) {
    setObjectName("DisplayOptionsDialog");
    setWindowTitle(QStringLiteral("検索結果表示項目設定"));
    shown_ = new QListWidget;
    shown_->setObjectName("shown");
    hidden_ = new QListWidget;
    hidden_->setObjectName("hidden");
    QLabel* shownLabel = qt::LabelFor(shown_, QStringLiteral("表示"));
    QLabel* hiddenLabel = qt::LabelFor(hidden_, QStringLiteral("非表示"));

    QPushButton* up = qt::MakeButton(QStringLiteral("上へ(&U)"), "up");
    QPushButton* down = qt::MakeButton(QStringLiteral("下へ(&D)"), "down");
    QPushButton* hide = qt::MakeButton(QStringLiteral(">>>"), "hide");
    // The caption is only arrows, so the button gets a name in words.
    qt::NameControl(hide, QStringLiteral("非表示へ移動"));
    QPushButton* show = qt::MakeButton(QStringLiteral("<<<"), "show");
    qt::NameControl(show, QStringLiteral("表示へ移動"));
    connect(up, &QPushButton::clicked, this, &DisplayOptionsDialog::MoveUp);
    connect(down, &QPushButton::clicked, this, &DisplayOptionsDialog::MoveDown);
    connect(hide, &QPushButton::clicked, this, &DisplayOptionsDialog::Hide);
    connect(show, &QPushButton::clicked, this, &DisplayOptionsDialog::Show);

    auto* grid = new QGridLayout(this);
    grid->addWidget(shownLabel, 0, 0);
    grid->addWidget(hiddenLabel, 0, 2);
    grid->addWidget(shown_, 1, 0, 4, 1);
    grid->addWidget(hidden_, 1, 2, 4, 1);
    grid->addWidget(up, 1, 1);
    grid->addWidget(down, 2, 1);
    grid->addWidget(hide, 3, 1);
    grid->addWidget(show, 4, 1);
    grid->addLayout(qt::OkCancel(*this, {}, Qt::Vertical).layout, 1, 3, 4, 1);
    Fill();
}

// Clearing the lists also loses the current row, so a caller that wants the entry to stay current
// sets the row again afterwards.
void DisplayOptionsDialog::Fill() {
    auto fill = [this](QListWidget* list, const std::vector<int>& areas) {
        list->clear();
        // Every number yields one row, even one that names no area, so rows and vector elements
        // stay aligned. With 5 areas, 3 shows the name in areas[2] and 9 shows as "9".
        for (int n : areas)
            list->addItem(n >= 1 && n <= def_.AreaCount() ? qt::ToQ(def_.areas[n - 1].name)
                                                          : QString::number(n));
    };
    fill(shown_, options_.shown);
    fill(hidden_, options_.hidden);
}

void DisplayOptionsDialog::MoveUp() {
    const int row = shown_->currentItem() ? shown_->currentRow() : -1;
    if (row < 0) {
        notifier_.ShowId(res::kMsgNothingToMove, MB_OK);
        return;
    }
    if (row == 0)
        return;
    // The vector changes first, then the lists are rebuilt from it. With {4, 1, 3} and row 2
    // current the result is {4, 3, 1} with row 1 current, so pressing the button again moves the
    // same entry on.
    std::swap(options_.shown[row], options_.shown[row - 1]);
    Fill();
    shown_->setCurrentRow(row - 1);
}

void DisplayOptionsDialog::MoveDown() {
    const int row = shown_->currentItem() ? shown_->currentRow() : -1;
    if (row < 0) {
        notifier_.ShowId(res::kMsgNothingToMove, MB_OK);
        return;
    }
    // The last row has no successor; swapping there would reach past the end of the vector.
    if (row + 1 >= static_cast<int>(options_.shown.size()))
        return;
    std::swap(options_.shown[row], options_.shown[row + 1]);
    Fill();
    shown_->setCurrentRow(row + 1);
}

// `from` must be the vector that `fromList` displays, as the row of one is used as the index of
// the other.
void DisplayOptionsDialog::Transfer(std::vector<int>& from, QListWidget* fromList,
                                    std::vector<int>& to) {
    const int row = fromList->currentItem() ? fromList->currentRow() : -1;
    if (row < 0) {
        notifier_.ShowId(res::kMsgNothingToMove, MB_OK);
        return;
    }
    // The number is copied before the erase, which shifts the later elements down into its place.
    to.push_back(from[row]);
    from.erase(from.begin() + row);
    Fill();
    // The selection stays at the same row, or at the new last row.
    if (!from.empty())
        fromList->setCurrentRow(std::min(row, static_cast<int>(from.size()) - 1));
}

void DisplayOptionsDialog::Hide() {
    Transfer(options_.shown, shown_, options_.hidden);
}

void DisplayOptionsDialog::Show() {
    Transfer(options_.hidden, hidden_, options_.shown);
}

void DisplayOptionsDialog::accept() {
    // Returning without the base call keeps the dialog open, so an area can still be moved back.
    if (options_.shown.empty()) {
        notifier_.ShowId(res::kMsgNeedOneArea, MB_OK);
        return;
    }
    QDialog::accept();
}

}  // namespace mavo::directory
