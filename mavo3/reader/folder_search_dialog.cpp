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

#include "platform/qt/text.h"

namespace mavo {
namespace {

QString Plain(const QString& label) {
    QString s = label;
    s.remove('&');
    const int paren = s.indexOf('(');
    return paren > 0 ? s.left(paren) : s;
}

template <class W>
W* Named(W* w) {
    w->setAccessibleName(Plain(w->text()));
    return w;
}

}  // namespace

FolderSearchDialog::FolderSearchDialog(const FolderSearchState& remembered, ReportFn report,
                                       QWidget* parent)
    : QDialog(parent), report_(std::move(report)) {
    setObjectName("folderSearchDialog");
    setProperty("dialogId", 1540);
    setWindowTitle(qt::ToQ("ﾌｫﾙﾀﾞの検索"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    auto* textRow = new QHBoxLayout;
    auto* label = new QLabel(qt::ToQ("検索する文字列(&N):"), this);
    text_ = new QLineEdit(qt::ToQ(remembered.text), this);
    label->setBuddy(text_);
    text_->setAccessibleName(Plain(label->text()));
    textRow->addWidget(label);
    textRow->addWidget(text_);
    outer->addLayout(textRow);

    auto* direction = new QGroupBox(qt::ToQ("検索する方向"), this);
    direction->setAccessibleName(direction->title());
    auto* dirRow = new QHBoxLayout(direction);
    up_ = Named(new QRadioButton(qt::ToQ("上へ(&U)"), direction));
    down_ = Named(new QRadioButton(qt::ToQ("下へ(&D)"), direction));
    dirRow->addWidget(up_);
    dirRow->addWidget(down_);
    (remembered.downward ? down_ : up_)->setChecked(true);
    outer->addWidget(direction);

    auto* method = new QGroupBox(qt::ToQ("検索方法"), this);
    method->setAccessibleName(method->title());
    auto* methodCol = new QVBoxLayout(method);
    auto* methodGroup = new QButtonGroup(this);
    const char* names[3] = {"該当ﾒｰﾙを含むﾌｫﾙﾀﾞを探す", "表示ﾌｫﾙﾀﾞからﾒｰﾙを探す",
                            "表示ﾒｰﾙから探す"};
    for (int i = 0; i < 3; ++i) {
        methods_[i] = Named(new QRadioButton(qt::ToQ(names[i]), method));
        methodGroup->addButton(methods_[i], i);
        methodCol->addWidget(methods_[i]);
    }
    const int m = remembered.method >= 0 && remembered.method <= 2 ? remembered.method : 0;
    methods_[m]->setChecked(true);
    outer->addWidget(method);

    matchCase_ = Named(new QCheckBox(qt::ToQ("大文字と小文字を区別(&C)"), this));
    matchCase_->setChecked(remembered.matchCase);
    outer->addWidget(matchCase_);

    auto* buttons = new QHBoxLayout;
    auto* next = Named(new QPushButton(qt::ToQ("次を検索(&F)"), this));
    next->setDefault(true);
    auto* cancel = Named(new QPushButton(qt::ToQ("ｷｬﾝｾﾙ"), this));
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    connect(next, &QPushButton::clicked, this, &FolderSearchDialog::FindNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(methodGroup, &QButtonGroup::idClicked, this, [this] { UpdateDirection(); });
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
    r.downward = down_->isChecked();
    return r;
}

void FolderSearchDialog::FindNext() {
    if (report_)
        report_(Fields());
}

void FolderSearchDialog::done(int r) {
    if (!closed_) {
        closed_ = true;
        FolderSearchReport closing;
        closing.closing = true;
        if (report_)
            report_(closing);
    }
    QDialog::done(r);
}

void FolderSearchDialog::UpdateDirection() {
    const bool textMethod = methods_[2]->isChecked();
    up_->setEnabled(textMethod);
    down_->setEnabled(textMethod);
}

}  // namespace mavo
