/*
 * Builds three dialogs around the compose window's recipients. The first two hold a reference to
 * the caller's RecipientsList and change it directly, so the list must outlive them and nothing is
 * copied back on closing. The third sends nothing itself: it shows a name and reports a wish to
 * stop through a signal.
 */
#include "mavo3/compose/recipients_dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "mavo3/compose/compose_fields.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/res/strings.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/text_form.h"
#include "platform/ui.h"

namespace mavo::compose {

RecipientsListDialog::RecipientsListDialog(RecipientsList& list, QWidget* parent)
    : QDialog(parent), list_(list) {
    setObjectName("RecipientsListDialog");
    view_ = new QListWidget;
    view_->setObjectName("recipients");
    qt::NameControl(view_, QStringLiteral("宛先ﾘｽﾄ"));
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPushButton* del = qt::MakeButton(QStringLiteral("削除(&D)"), "delete");
    QPushButton* close = qt::MakeButton(QStringLiteral("閉じる"), "close");
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    // Deletions have already reached the list, so closing through reject undoes nothing.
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
    // Row i shows entry i. OnDelete uses row numbers as list indexes, so sorting or filtering the
    // view would make it delete the wrong people.
    for (size_t i = 0; i < list_.Count(); ++i)
        view_->addItem(qt::TextToQ(list_.Name(i)));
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
    // The current title supplies the wording: CountTitle cuts it at the first blank and adds the
    // new count, so the leading word must hold no blank.
    setWindowTitle(qt::ToQ(CountTitle(qt::FromQ(windowTitle()), list_.Count())));
}

AddressInputDialog::AddressInputDialog(RecipientsList& list, QWidget* parent)
    : QDialog(parent), list_(list) {
    setObjectName("AddressInputDialog");
    setWindowTitle(QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽ入力"));
    field_ = new QLineEdit;
    field_->setObjectName("address");
    auto* column = new QVBoxLayout(this);
    column->addWidget(
        qt::LabelFor(field_, QStringLiteral("宛先ﾘｽﾄへ追加するﾒｰﾙｱﾄﾞﾚｽを入力してください。")));
    column->addWidget(field_);
    column->addLayout(qt::OkCancel(*this).layout);
}

void AddressInputDialog::accept() {
    const std::string typed = qt::TextFromQ(field_->text());
    // Returning without calling the base accept keeps the dialog open for a correction.
    if (const unsigned m = CheckTypedAddress(typed)) {
        qt::RefuseField(field_, res::Message(m, std::to_string(kTypedAddressLimit)));
        return;
    }
    // A full list is reported, yet the dialog still closes. An entry already present closes it
    // without a message.
    if (list_.Add(TypedEntry(typed)) == RecipientsList::AddResult::Full)
        qt::ShowMessage(RecipientsList::FullMessage(), MB_OK | MB_ICONEXCLAMATION);
    QDialog::accept();
}

SendProgressDialog::SendProgressDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("SendProgressDialog");
    setWindowTitle(QStringLiteral("ﾒｰﾙ送信中..."));
    text_ = new QLabel;
    text_->setObjectName("recipient");
    qt::NameControl(text_, QStringLiteral("送信先"));
    text_->setMinimumWidth(240);
    stop_ = qt::MakeButton(QStringLiteral("中断(&S)"), "stop");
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
    text_->setText(qt::TextToQ(JoinTexts(name, res::Sjis("さん..."))));
}

// QDialog also sends the window's close button here. The base reject is not called, so the dialog
// stays up until its owner ends it another way.
void SendProgressDialog::reject() {
    // The stop button and Escape: the message under way is finished first.
    if (stopAsked_)
        return;
    // Set before the signal goes out, so a slot that reads StopAsked sees true and a repeated
    // reject emits nothing.
    stopAsked_ = true;
    stop_->setEnabled(false);
    emit stopRequested();
}

}  // namespace mavo::compose
