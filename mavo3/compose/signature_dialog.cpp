/*
 * Lets the user pick, edit, save and delete signature files through a list, a name field and a
 * text editor. Picking a row loads its file into the editor, and saving writes the editor's text
 * under the name in the field, which may add a row. names_ runs parallel to the rows of the list,
 * so a row number indexes both and each change must be made to both. changed_ marks edits not yet
 * saved and makes picking another row or closing ask first; loading_ keeps text set by the dialog
 * itself from counting as an edit.
 */
#include "mavo3/compose/signature_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mavo3/compose/compose_fields.h"
#include "mavo3/compose/signature_files.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo::compose {

SignatureDialog::SignatureDialog(std::string home, const QFont& textFont, QWidget* parent)
    : QDialog(parent), home_(std::move(home)) {
    setObjectName("SignatureDialog");
    setWindowTitle(QStringLiteral("ｼｸﾞﾈｰﾁｬ編集"));
    list_ = new QListWidget;
    list_->setObjectName("signatures");
    qt::NameControl(list_, QStringLiteral("ｼｸﾞﾈｰﾁｬ一覧"));
    // Row i of the list shows names_[i]; the handlers take file names from names_, not from the
    // items' text.
    names_ = ListSignatures(home_);
    for (const std::string& n : names_)
        list_->addItem(qt::ToQ(n));
    list_->setCurrentRow(-1);
    name_ = new QLineEdit;
    name_->setObjectName("signatureName");
    QLabel* nameLabel = qt::LabelFor(name_, QStringLiteral("ｼｸﾞﾈｰﾁｬ名:"));
    text_ = new QPlainTextEdit;
    text_->setObjectName("signatureText");
    qt::NameControl(text_, QStringLiteral("ｼｸﾞﾈｰﾁｬ"));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(textFont);
    // setPlainText and clear emit textChanged just as typing does, so the handlers that fill or
    // empty the editor raise loading_ around those calls.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            changed_ = true;
    });
    // Connected after the list is filled and its current row is reset, so the set-up does not
    // reach OnSelect.
    connect(list_, &QListWidget::currentRowChanged, this, &SignatureDialog::OnSelect);

    QPushButton* save = qt::MakeButton(QStringLiteral("保存(&S)"), "save");
    QPushButton* del = qt::MakeButton(QStringLiteral("削除(&D)"), "delete");
    QPushButton* close = qt::MakeButton(QStringLiteral("閉じる"), "close");
    connect(save, &QPushButton::clicked, this, &SignatureDialog::OnSave);
    connect(del, &QPushButton::clicked, this, &SignatureDialog::OnDelete);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(list_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_);
    left->addLayout(nameRow);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {save, del, close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(text_, 1);
    top->addLayout(buttons);
    setLayout(top);
    // The list would make its first entry current when it took the focus
    // at opening; the editor opens with nothing selected.
    name_->setFocus();
}

void SignatureDialog::OnSelect(int row) {
    // Row -1 means that no row is current, and there is nothing to load.
    if (row < 0 || row >= static_cast<int>(names_.size()))
        return;
    if (changed_ && !qt::Ask(res::String(res::kMsgSignatureChanged)))
        return;
    std::string text;
    loading_ = true;
    if (!LoadSignature(SignaturePath(home_, names_[row]), text)) {
        text_->clear();
        loading_ = false;
        changed_ = false;
        qt::ShowMessage(res::String(res::kMsgFileOpenFailed), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The editor holds lines without the "\r\n" ends the file's text has.
    std::string shown;
    // Loaded text "a\r\nb\r\n" becomes "a\nb\n" here, and "a\nb" once the last line end is dropped
    // below.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            shown += text[i];
    }
    // LoadSignature ends even the last line, and the editor would show that end as an extra empty
    // line. Only one is dropped, so blank lines at the end of the file stay visible.
    if (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    text_->setPlainText(qt::TextToQ(shown));
    loading_ = false;
    changed_ = false;
    name_->setText(qt::ToQ(SignatureName(names_[row])));
}

void SignatureDialog::OnSave() {
    const std::string name = qt::FromQ(name_->text());
    // A result other than 0 is the number of the message to show; the limit is passed for its
    // placeholder. Nothing has been written or changed at this point.
    if (const unsigned m = CheckSignatureName(name)) {
        qt::RefuseField(name_, res::Message(m, std::to_string(kSignatureNameLimit)));
        return;
    }
    const std::string file = name + ".sig";
    // The search ignores case, so typing "WORK" finds a listed "work.sig" and asks before saving.
    const std::optional<size_t> existing = FindSignature(names_, file);
    if (existing && !qt::Ask(res::String(res::kMsgSignatureExists)))
        return;
    bool ok;
    {
        // The inner block ends the wait cursor before a failure message can appear.
        WaitCursorScope wait;
        ok = SaveSignature(SignaturePath(home_, file), qt::TextFromQ(text_->toPlainText()));
    }
    // changed_ stays set after a failed write, so closing or picking another row still asks about
    // the unsaved text.
    if (!ok) {
        qt::ShowMessage(res::String(res::kMsgFileOpenFailed), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    changed_ = false;
    if (!existing) {
        names_.push_back(file);
        // Making the new row current would otherwise run OnSelect, which would read the file just
        // written back into the editor.
        QSignalBlocker block(list_);
        list_->addItem(qt::ToQ(file));
        list_->setCurrentRow(list_->count() - 1);
    }
}

void SignatureDialog::OnDelete() {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(names_.size()))
        return;
    const std::string ask =
        res::Sjis("ｼｸﾞﾈｰﾁｬ(") + names_[row] + res::Sjis(")を削除します。\nよろしいですか。");
    if (!qt::Ask(ask))
        return;
    DeleteSignature(SignaturePath(home_, names_[row]));
    // Emptying the editor emits textChanged, which must not mark the dialog as changed.
    loading_ = true;
    text_->clear();
    loading_ = false;
    name_->clear();
    changed_ = false;
    names_.erase(names_.begin() + row);
    // Taking the current item out makes the list choose another current row. With its signals
    // blocked this does not load that neighbour into the editor just cleared.
    QSignalBlocker block(list_);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list_->takeItem(row);
    list_->setCurrentRow(-1);
}

// The close button, Escape and the window's own close all arrive here through reject, so one
// question covers them. Returning without calling QDialog::done keeps the dialog open with its
// text.
void SignatureDialog::done(int r) {
    if (changed_ && !qt::Ask(res::String(res::kMsgSignatureChanged)))
        return;
    QDialog::done(r);
}

}  // namespace mavo::compose
