/*
 * Builds the modeless search dialog from the remembered settings and passes what the user does to
 * a callback. Find next sends the current fields and leaves the dialog open, so it can be pressed
 * again and again. Each way of closing that ends in done() sends one closing report before the
 * dialog goes away. The radio buttons' indexes are the numeric values of
 * FolderSearchState::Method, which ties their order here to the search code.
 */
#include "mavo3/reader/folder_search_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo {

FolderSearchDialog::FolderSearchDialog(const FolderSearchState& remembered, ReportFn report,
                                       QWidget* parent)
    : QDialog(parent), report_(std::move(report)) {
    setObjectName("FolderSearchDialog");
    setWindowTitle(QStringLiteral("ﾌｫﾙﾀﾞの検索"));
    setModal(false);
    // The dialog deletes itself once closed, so a pointer kept by its creator is dead after the
    // closing report has been handled.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    auto* textRow = new QHBoxLayout;
    text_ = new QLineEdit(qt::ToQ(remembered.text), this);
    text_->setObjectName("searchText");
    textRow->addWidget(qt::LabelFor(text_, QStringLiteral("検索する文字列(&N):"), this));
    textRow->addWidget(text_);
    outer->addLayout(textRow);

    auto* direction = new QGroupBox(QStringLiteral("検索する方向"), this);
    auto* dirRow = new QHBoxLayout(direction);
    up_ = new QRadioButton(QStringLiteral("上へ(&U)"), direction);
    up_->setObjectName("up");
    down_ = new QRadioButton(QStringLiteral("下へ(&D)"), direction);
    down_->setObjectName("down");
    dirRow->addWidget(up_);
    dirRow->addWidget(down_);
    (remembered.downward ? down_ : up_)->setChecked(true);
    outer->addWidget(direction);

    auto* method = new QGroupBox(QStringLiteral("検索方法"), this);
    auto* methodCol = new QVBoxLayout(method);
    // The group gives each button its method number as id and provides one signal for all three.
    auto* methodGroup = new QButtonGroup(this);
    const QString labels[3] = {QStringLiteral("該当ﾒｰﾙを含むﾌｫﾙﾀﾞを探す"),
                               QStringLiteral("表示ﾌｫﾙﾀﾞからﾒｰﾙを探す"),
                               QStringLiteral("表示ﾒｰﾙから探す")};
    const char* names[3] = {"folderWithMail", "mailInFolder", "textInMail"};
    for (int i = 0; i < 3; ++i) {
        methods_[i] = new QRadioButton(labels[i], method);
        methods_[i]->setObjectName(names[i]);
        methodGroup->addButton(methods_[i], i);
        methodCol->addWidget(methods_[i]);
    }
    // A remembered method outside 0 to 2 would index past methods_, so it falls back to 0, the
    // folder search.
    const int m = remembered.method >= 0 && remembered.method <= 2 ? remembered.method : 0;
    methods_[m]->setChecked(true);
    outer->addWidget(method);

    matchCase_ = new QCheckBox(QStringLiteral("大文字と小文字を区別(&C)"), this);
    matchCase_->setObjectName("matchCase");
    matchCase_->setChecked(remembered.matchCase);
    outer->addWidget(matchCase_);

    auto* buttons = new QHBoxLayout;
    QPushButton* next = qt::MakeButton(QStringLiteral("次を検索(&F)"), "findNext", this);
    // Enter in the text field presses this button.
    next->setDefault(true);
    QPushButton* cancel = qt::MakeButton(QStringLiteral("ｷｬﾝｾﾙ"), "cancel", this);
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    connect(next, &QPushButton::clicked, this, &FolderSearchDialog::FindNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked comes from user clicks and not from setChecked, which is why the constructor also
    // calls UpdateDirection itself.
    connect(methodGroup, &QButtonGroup::idClicked, this, [this] { UpdateDirection(); });
    qt::NameControls(*this);
    UpdateDirection();
}

FolderSearchReport FolderSearchDialog::Fields() const {
    FolderSearchReport r;
    for (int i = 0; i < 3; ++i) {
        if (methods_[i]->isChecked())
            r.method = static_cast<int16_t>(i);
    }
    r.text = qt::FromQ(text_->text());
    r.matchCase = matchCase_->isChecked();
    // Disabled direction buttons keep their check mark, so the direction is reported, and
    // remembered, for the other methods too.
    r.downward = down_->isChecked();
    return r;
}

void FolderSearchDialog::FindNext() {
    if (report_)
        report_(Fields());
}

void FolderSearchDialog::done(int r) {
    // Cancel and Esc arrive here through reject(). The flag is set before the callback runs, so a
    // callback that closes the dialog again causes no second report.
    if (!closed_) {
        closed_ = true;
        FolderSearchReport closing;
        closing.closing = true;
        if (report_)
            report_(closing);
    }
    QDialog::done(r);
}

// Only the text search has a direction; the folder and mail steps run forward.
void FolderSearchDialog::UpdateDirection() {
    const bool textMethod = methods_[2]->isChecked();
    up_->setEnabled(textMethod);
    down_->setEnabled(textMethod);
}

}  // namespace mavo
