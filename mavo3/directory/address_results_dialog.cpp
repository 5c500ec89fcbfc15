/*
 * Runs an address search from the condition dialog to the results list and hands the chosen
 * addresses to a callback. The list is filled from the directory's hits in order, so row r is hit
 * r; Take depends on this and removes from both together. The results dialog stays open after a
 * press, so one result set can serve several buttons in turn. RunAddressSearch holds the sequence
 * together and empties the result set at the end.
 */
#include "mavo3/directory/address_results_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "mavo3/directory/directory.h"
#include "mavo3/directory/search_dialog.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo::directory {
std::vector<AddressTarget> AddressBookTargets() {
    return {{QStringLiteral("登録(&S)"), "register", MSG_ABOOK_APPEND_ADDRESS}};
}

std::vector<AddressTarget> ComposeTargets() {
    return {{QStringLiteral("宛先へ(&T)"), "insertTo", MSG_INSERT_TO},
            {QStringLiteral("写しへ(&C)"), "insertCc", MSG_INSERT_CC},
            {QStringLiteral("Bccへ(&B)"), "insertBcc", MSG_INSERT_BCC},
            {QStringLiteral("返信先へ(&R)"), "insertReplyTo", MSG_INSERT_REPLY_TO}};
}

AddressResultsDialog::AddressResultsDialog(Directory& directory, Notifier& notifier,
                                           std::vector<AddressTarget> targets, AddressInsert insert,
                                           const QFont& listFont, QWidget* parent)
    : QDialog(parent), directory_(directory), notifier_(notifier), insert_(std::move(insert)) {
    setObjectName("AddressResultsDialog");
    list_ = new QListWidget;
    list_->setObjectName("results");
    qt::NameControl(list_, QStringLiteral("検索結果"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->setFont(listFont);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Adds one row per hit, even for an empty display line; skipping or sorting rows would make
    // Take read and remove the wrong hits.
    for (const std::string& line : directory_.DisplayLines())
        list_->addItem(qt::ToQ(line));

    auto* row = new QHBoxLayout;
    for (const AddressTarget& t : targets) {
        QPushButton* b = qt::MakeButton(t.text, t.name);
        // The lambda outlives both the loop and the `targets` parameter, so it keeps its own copy
        // of the number.
        const uint32_t message = t.message;
        connect(b, &QPushButton::clicked, this, [this, message] { Take(message); });
        row->addWidget(b);
    }
    QPushButton* close = qt::MakeButton(QStringLiteral("閉じる"), "close");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(row);
    UpdateCaption();
}

void AddressResultsDialog::UpdateCaption() {
    setWindowTitle(QStringLiteral("検索結果 - %1名").arg(directory_.HitCount()));
}

// Works in three steps: collect the rows, read their addresses, then remove them. The addresses
// must be read first, because removal shifts the hit numbers.
void AddressResultsDialog::Take(uint32_t message) {
    std::vector<int> rows;
    for (int r = 0; r < list_->count(); ++r)
        if (list_->item(r)->isSelected())
            rows.push_back(r);
    if (rows.empty()) {
        notifier_.ShowId(res::kMsgNothingSelected, MB_OK);
        return;
    }
    // Rows beyond the bound stay in the list and in the result set, and can be taken by another
    // press.
    if (rows.size() > static_cast<size_t>(kMaxTakenHits))
        rows.resize(kMaxTakenHits);
    std::string joined;
    for (int r : rows) {
        // A hit without an address adds no text and no comma, but is still removed below.
        const std::string address = directory_.HitAddress(r);
        if (address.empty())
            continue;
        if (!joined.empty())
            joined += ',';
        joined += address;
    }
    // Goes from the highest row down, so the rows still to be removed keep their numbers. With
    // rows 1 and 3, removing 1 first would move 3 to 2. takeItem gives up ownership of the item,
    // hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        directory_.RemoveHit(*it);
        delete list_->takeItem(*it);
    }
    UpdateCaption();
    // The callback runs last, when the list, result set and caption already agree.
    if (!joined.empty() && insert_)
        insert_(message, std::move(joined));
}

void RunAddressSearch(Directory& directory, Notifier& notifier,
                      const std::vector<AddressTarget>& targets, const AddressInsert& insert,
                      const QFont& listFont, QWidget* parent) {
    SearchDialog search(directory.Definition(), notifier, parent);
    if (qt::ExecModal(search) != QDialog::Accepted)
        return;
    if (directory.Search(search.Conditions(), search.Keyword(), notifier) == 0) {
        notifier.ShowId(res::kMsgNoData, MB_OK);
        return;
    }
    AddressResultsDialog results(directory, notifier, targets, insert, listFont, parent);
    // The dialog's result is not needed: addresses were delivered at each press, and closing just
    // ends the loop.
    qt::ExecModal(results);
    directory.ClearHits();
}

}  // namespace mavo::directory
