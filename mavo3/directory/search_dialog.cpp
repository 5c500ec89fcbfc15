/*
 * Collects a keyword and one optional choice per selection key, and closes with OK only when at
 * least one of them is given. The constructor fills a drop-down list per key from the definition;
 * accept turns the chosen rows into numbered conditions. Conditions and Keyword stay empty until
 * accept succeeds.
 */
#include "mavo3/directory/search_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo::directory {
SearchDialog::SearchDialog(const SearchDefinition& def, Notifier& notifier, QWidget* parent)
    : QDialog(parent), notifier_(notifier) {
    setObjectName("SearchDialog");
    setWindowTitle(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの検索"));
    auto* form = new QFormLayout;
    keywordEdit_ = new QLineEdit;
    keywordEdit_->setObjectName("keyword");
    form->addRow(qt::LabelFor(keywordEdit_, QStringLiteral("キーワード(&K):")), keywordEdit_);
    for (int k = 0; k < kKeyCount; ++k) {
        const SelectionKey& key = def.keys[k];
        auto* list = new QComboBox;
        list->setObjectName(QStringLiteral("key%1").arg(k + 1));
        for (const KeyChoice& c : key.choices)
            list->addItem(qt::ToQ(c.shown));
        // Placed last so that row i remains choice i, and preselected so that an untouched key
        // adds no condition. A key out of use has just this row and is disabled.
        list->addItem(QStringLiteral("(なし)"));
        list->setCurrentIndex(list->count() - 1);
        list->setEnabled(key.InUse());
        auto* label = qt::LabelFor(list, qt::ToQ(key.title));
        if (key.title.empty())
            qt::NameControl(list, QStringLiteral("検索キー%1").arg(k + 1));
        form->addRow(label, list);
        lists_[k] = list;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(qt::ActionCancel(*this, QStringLiteral("検索開始(&G)"), "search").layout);
}

void SearchDialog::accept() {
    // The limit applies to the Shift_JIS bytes, not to characters: 16 full-width characters of two
    // bytes each fill the 32 bytes.
    const std::string keyword = qt::FromQ(keywordEdit_->text());
    if (keyword.size() > kMaxKeywordBytes) {
        notifier_.ShowId(res::kMsgKeywordLength, MB_OK, std::to_string(kMaxKeywordBytes));
        keywordEdit_->setFocus();
        keywordEdit_->selectAll();
        return;
    }
    // Collected locally, so a refused entry leaves the stored conditions as they were.
    std::vector<KeyCondition> conditions;
    // Both numbers of a condition count from 1: the third choice of the second key, k = 1 and row
    // = 2, becomes {2, 3}.
    for (int k = 0; k < kKeyCount; ++k) {
        QComboBox* list = lists_[k];
        const int row = list->currentIndex();
        // The last row is "(なし)".
        if (list->isEnabled() && row >= 0 && row < list->count() - 1)
            conditions.push_back({k + 1, row + 1});
    }
    if (conditions.empty() && keyword.empty()) {
        notifier_.ShowId(res::kMsgNoSearchParameters, MB_OK);
        return;
    }
    conditions_ = std::move(conditions);
    keyword_ = keyword;
    QDialog::accept();
}

}  // namespace mavo::directory
