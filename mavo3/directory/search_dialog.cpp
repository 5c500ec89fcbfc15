#include "mavo3/directory/search_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo::directory {
namespace {
constexpr unsigned kKeywordTooLong = 141;
constexpr unsigned kNoParameters = 185;
}  // namespace

SearchDialog::SearchDialog(const SearchDefinition& def, Notifier& notifier, QWidget* parent)
    : QDialog(parent), notifier_(notifier) {
    setObjectName("112");
    setWindowTitle(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの検索"));
    auto* form = new QFormLayout;
    keywordEdit_ = new QLineEdit;
    keywordEdit_->setObjectName("1000");
    auto* keywordLabel = new QLabel(QStringLiteral("キーワード(&K):"));
    keywordLabel->setBuddy(keywordEdit_);
    keywordEdit_->setAccessibleName(QStringLiteral("キーワード"));
    form->addRow(keywordLabel, keywordEdit_);
    for (int k = 0; k < kKeyCount; ++k) {
        const SelectionKey& key = def.keys[k];
        auto* label = new QLabel(qt::ToQ(key.title));
        label->setObjectName(QString::number(1009 + k));
        auto* list = new QComboBox;
        list->setObjectName(QString::number(1001 + k));
        for (const KeyChoice& c : key.choices)
            list->addItem(qt::ToQ(c.shown));
        list->addItem(QStringLiteral("(なし)"));
        list->setCurrentIndex(list->count() - 1);
        list->setEnabled(key.InUse());
        list->setAccessibleName(key.title.empty() ? QStringLiteral("検索キー%1").arg(k + 1)
                                                  : qt::ToQ(key.title));
        label->setBuddy(list);
        form->addRow(label, list);
        lists_[k] = list;
    }
    auto* buttons = new QDialogButtonBox;
    QPushButton* search =
        buttons->addButton(QStringLiteral("検索開始(&G)"), QDialogButtonBox::AcceptRole);
    search->setObjectName("1");
    search->setAccessibleName(QStringLiteral("検索開始"));
    search->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("2");
    cancel->setAccessibleName(QStringLiteral("ｷｬﾝｾﾙ"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SearchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SearchDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void SearchDialog::accept() {
    const std::string keyword = qt::FromQ(keywordEdit_->text());
    if (keyword.size() > kMaxKeywordBytes) {
        notifier_.ShowId(kKeywordTooLong, MB_OK, std::to_string(kMaxKeywordBytes));
        keywordEdit_->setFocus();
        keywordEdit_->selectAll();
        return;
    }
    std::vector<KeyCondition> conditions;
    for (int k = 0; k < kKeyCount; ++k) {
        QComboBox* list = lists_[k];
        const int row = list->currentIndex();
        // The last row is "(なし)".
        if (list->isEnabled() && row >= 0 && row < list->count() - 1)
            conditions.push_back({k + 1, row + 1});
    }
    if (conditions.empty() && keyword.empty()) {
        notifier_.ShowId(kNoParameters, MB_OK);
        return;
    }
    conditions_ = std::move(conditions);
    keyword_ = keyword;
    QDialog::accept();
}

}  // namespace mavo::directory
