/*
 * Runs a search and presents its hits in a modal dialog. The Directory owns the result set and the
 * list widget mirrors it row for row, so registering has to remove a hit from both. Printing and
 * copying take their lines from the directory and ignore the selection. The two Run functions fill
 * the result set before the dialog is built and clear it after the dialog has closed.
 */
#include "mavo3/directory/results_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "mavo3/directory/directory.h"
#include "mavo3/directory/registration.h"
#include "mavo3/directory/search_dialog.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo::directory {
// The list is filled once, here, so the search must already have run. The directory and the
// notifier are held by reference and must outlive the dialog, while the hooks are its own copy.
ResultsDialog::ResultsDialog(Directory& directory, Notifier& notifier, ResultsHooks hooks,
                             QWidget* parent)
    : QDialog(parent), directory_(directory), notifier_(notifier), hooks_(std::move(hooks)) {
    setObjectName("ResultsDialog");
    list_ = new QListWidget;
    list_->setObjectName("results");
    qt::NameControl(list_, QStringLiteral("検索結果"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->setFont(hooks_.listFont);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (const std::string& line : directory_.DisplayLines())
        list_->addItem(qt::ToQ(line));

    register_ = qt::MakeButton(QStringLiteral("登録(&S)"), "register");
    print_ = qt::MakeButton(QStringLiteral("印刷(&P)"), "print");
    QPushButton* clip = qt::MakeButton(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(&C)"), "clipboard");
    QPushButton* close = qt::MakeButton(QStringLiteral("閉じる"), "close");
    connect(register_, &QPushButton::clicked, this, &ResultsDialog::Register);
    connect(print_, &QPushButton::clicked, this, &ResultsDialog::Print);
    connect(clip, &QPushButton::clicked, this, &ResultsDialog::CopyToClipboard);
    connect(close, &QPushButton::clicked, this, &ResultsDialog::reject);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {register_, print_, clip, close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    UpdateCaption();
    UpdateButtons();
}

// The number comes from the directory, not from the list, so this is called after the hits have
// been removed there.
void ResultsDialog::UpdateCaption() {
    setWindowTitle(QStringLiteral("検索結果 - %1名").arg(directory_.HitCount()));
}

void ResultsDialog::UpdateButtons() {
    // An empty canRegister means no restriction. It is tested before the call because calling an
    // empty std::function throws.
    register_->setEnabled(hooks_.recipients && (!hooks_.canRegister || hooks_.canRegister()));
    print_->setEnabled(static_cast<bool>(hooks_.print));
}

void ResultsDialog::Register() {
    // Whether registering is allowed may have changed since the buttons were last updated, so it
    // is asked again. The check also guards the use of hooks_.recipients below when this method is
    // called without the button.
    UpdateButtons();
    if (!register_->isEnabled())
        return;
    std::vector<int> rows;
    // The selected items need not come in row order; RegisterHits sorts its own copy of the rows.
    for (QListWidgetItem* item : list_->selectedItems())
        rows.push_back(list_->row(item));
    if (rows.empty()) {
        notifier_.ShowId(res::kMsgNothingSelected, MB_OK);
        return;
    }
    std::vector<int> removed = RegisterHits(directory_, rows, *hooks_.recipients);
    // Removing from the back keeps the remaining numbers valid: of rows 1 and 3, taking 1 first
    // would move 3 to 2. takeItem passes ownership of the item to the caller, hence the delete.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        delete list_->takeItem(*it);
    UpdateCaption();
}

void ResultsDialog::Print() {
    if (list_->count() > 0 && hooks_.print)
        hooks_.print(this, directory_.DisplayLines());
}

void ResultsDialog::CopyToClipboard() {
    // With no hits left the clipboard keeps its content.
    if (list_->count() == 0)
        return;
    // The lines are joined as bytes and converted in one go; the last one ends in CR LF too.
    std::string text;
    for (const std::string& line : directory_.DisplayLines())
        text += line + "\r\n";
    QApplication::clipboard()->setText(qt::ToQ(text));
}

void RunKeywordSearch(Directory& directory, const std::string& keyword, Notifier& notifier,
                      const ResultsHooks& hooks, QWidget* parent) {
    if (directory.Search({}, keyword, notifier) == 0) {
        notifier.ShowId(res::kMsgNoData, MB_OK);
        return;
    }
    ResultsDialog results(directory, notifier, hooks, parent);
    qt::ExecModal(results);
    // The hits have to last until here, as the open dialog reads them from the directory for each
    // action.
    directory.ClearHits();
}

void RunDirectorySearch(Directory& directory, Notifier& notifier, const ResultsHooks& hooks,
                        QWidget* parent) {
    SearchDialog search(directory.Definition(), notifier, parent);
    // Cancelling returns before the search, and the conditions and keyword are filled in only by a
    // successful accept.
    if (qt::ExecModal(search) != QDialog::Accepted)
        return;
    if (directory.Search(search.Conditions(), search.Keyword(), notifier) == 0) {
        notifier.ShowId(res::kMsgNoData, MB_OK);
        return;
    }
    ResultsDialog results(directory, notifier, hooks, parent);
    qt::ExecModal(results);
    directory.ClearHits();
}

}  // namespace mavo::directory
