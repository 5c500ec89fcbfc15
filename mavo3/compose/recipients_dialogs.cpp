#include "mavo3/compose/recipients_dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "mavo3/compose/compose_fields.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/res/strings.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

QPushButton* MakeButton(const char* text, const char* name, int id) {
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(QString::number(id));
    b->setAccessibleName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

RecipientsListDialog::RecipientsListDialog(RecipientsList& list, QWidget* parent)
    : QDialog(parent), list_(list) {
    setObjectName("120");
    view_ = new QListWidget;
    view_->setObjectName("1006");
    view_->setAccessibleName(QStringLiteral("宛先ﾘｽﾄ"));
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPushButton* del = MakeButton("削除(&D)", "削除", 1005);
    QPushButton* close = MakeButton("閉じる", "閉じる", 2);
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* row = new QHBoxLayout(this);
    row->addWidget(view_, 1);
    row->addLayout(buttons);
    setWindowTitle(qt::ToQ(CountTitle(res::Sjis("宛先ﾘｽﾄ"), list_.Count())));
    Fill();
}

void RecipientsListDialog::Fill() {
    view_->clear();
    for (size_t i = 0; i < list_.Count(); ++i)
        view_->addItem(qt::ToQ(list_.Name(i)));
}

void RecipientsListDialog::OnDelete() {
    std::vector<size_t> rows;
    for (int i = 0; i < view_->count() && rows.size() < RecipientsList::kCapacity; ++i) {
        if (view_->item(i)->isSelected())
            rows.push_back(static_cast<size_t>(i));
    }
    if (rows.empty())
        return;
    list_.RemoveAll(rows);
    Fill();
    setWindowTitle(qt::ToQ(CountTitle(qt::FromQ(windowTitle()), list_.Count())));
}

AddressInputDialog::AddressInputDialog(RecipientsList& list, QWidget* parent)
    : QDialog(parent), list_(list) {
    setObjectName("117");
    setWindowTitle(QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽ入力"));
    auto* prompt = new QLabel(QStringLiteral("宛先ﾘｽﾄへ追加するﾒｰﾙｱﾄﾞﾚｽを入力してください。"));
    field_ = new QLineEdit;
    field_->setObjectName("1020");
    field_->setAccessibleName(prompt->text());
    prompt->setBuddy(field_);
    QPushButton* ok = MakeButton("OK", "OK", 1);
    ok->setDefault(true);
    QPushButton* cancel = MakeButton("ｷｬﾝｾﾙ", "ｷｬﾝｾﾙ", 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(prompt);
    column->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
}

int AddressInputDialog::Ask(const std::string& text, unsigned type) {
    return ShowMessageBox(qt::HandleOf(this), text, std::string(), type);
}

void AddressInputDialog::accept() {
    const std::string typed = qt::FromQ(field_->text());
    if (const unsigned m = CheckTypedAddress(typed)) {
        Ask(MessageText(m, std::to_string(kTypedAddressLimit)), MB_OK | MB_ICONEXCLAMATION);
        field_->setFocus();
        field_->selectAll();
        return;
    }
    if (list_.Add(TypedEntry(typed)) == RecipientsList::AddResult::Full)
        Ask(RecipientsList::FullMessage(), MB_OK | MB_ICONEXCLAMATION);
    QDialog::accept();
}

SendProgressDialog::SendProgressDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("119");
    setWindowTitle(QStringLiteral("ﾒｰﾙ送信中..."));
    text_ = new QLabel;
    text_->setObjectName("1039");
    text_->setAccessibleName(QStringLiteral("送信先"));
    text_->setMinimumWidth(240);
    stop_ = MakeButton("中断(&S)", "中断", 2);
    connect(stop_, &QPushButton::clicked, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(text_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(stop_);
    row->addStretch();
    column->addLayout(row);
}

void SendProgressDialog::ShowRecipient(const std::string& name) {
    text_->setText(qt::ToQ(name + res::Sjis("さん...")));
}

void SendProgressDialog::reject() {
    // The stop button and Escape: the message under way is finished first.
    if (stopAsked_)
        return;
    stopAsked_ = true;
    stop_->setEnabled(false);
    emit stopRequested();
}

}  // namespace mavo::compose
