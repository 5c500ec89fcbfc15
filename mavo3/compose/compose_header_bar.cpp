#include "mavo3/compose/compose_header_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "platform/qt/text.h"

namespace mavo::compose {
namespace {

// A label's text as a screen reader says it: without "&" and the colon.
QString SpokenName(QString label) {
    label.remove('&');
    if (label.endsWith(':'))
        label.chop(1);
    return label;
}

QLineEdit* MakeField(int id, const QString& label) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::number(id));
    e->setAccessibleName(SpokenName(label));
    e->setAttribute(Qt::WA_InputMethodEnabled, true);
    return e;
}

}  // namespace

ComposeHeaderBar::ComposeHeaderBar(bool listMode, QWidget* parent)
    : QWidget(parent), listMode_(listMode) {
    setObjectName(listMode ? "1552" : "1546");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    int row = 0;
    auto addRow = [&](HeaderField f, int id, const QString& label) {
        QLineEdit* e = MakeField(id, label);
        auto* l = new QLabel(label);
        l->setBuddy(e);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1, 1, 3);
        fields_[static_cast<int>(f)] = e;
        ++row;
    };
    addRow(HeaderField::To, 1051, QStringLiteral("宛先:"));
    if (listMode) {
        QLineEdit* to = Field(HeaderField::To);
        to->setReadOnly(true);
        to->setText(QStringLiteral("宛先ﾘｽﾄ登録者"));
        perPerson_ = new QRadioButton(QStringLiteral("個人別に送信する"));
        perPerson_->setObjectName("1020");
        perPerson_->setAccessibleName(perPerson_->text());
        combined_ = new QRadioButton(QStringLiteral("可能であればまとめて送信する"));
        combined_->setObjectName("1021");
        combined_->setAccessibleName(combined_->text());
        auto* radios = new QHBoxLayout;
        radios->addWidget(perPerson_);
        radios->addWidget(combined_);
        radios->addStretch();
        grid->addLayout(radios, row++, 1, 1, 3);
    } else {
        addRow(HeaderField::Cc, 1050, QStringLiteral("写し:"));
    }
    addRow(HeaderField::Subject, 1032, QStringLiteral("題名:"));
    if (!listMode) {
        addRow(HeaderField::Bcc, 1091, QStringLiteral("Bcc:"));
        addRow(HeaderField::ReplyTo, 1092, QStringLiteral("返信先:"));
    }

    signatureBox_ = new QCheckBox(QStringLiteral("ｼｸﾞﾈｰﾁｬの自動付加"));
    signatureBox_->setObjectName("1031");
    signatureBox_->setAccessibleName(signatureBox_->text());
    signatureList_ = new QComboBox;
    signatureList_->setObjectName("1028");
    signatureList_->setAccessibleName(QStringLiteral("ｼｸﾞﾈｰﾁｬ"));
    saveBox_ = new QCheckBox(QStringLiteral("保管ﾄﾚｲへのｾｰﾌﾞ"));
    saveBox_->setObjectName("1029");
    saveBox_->setAccessibleName(saveBox_->text());
    kanjiCode_ = new QComboBox;
    kanjiCode_->setObjectName("1078");
    kanjiCode_->addItems({"EUC", "JIS", "SJIS"});
    auto* codeLabel = new QLabel(QStringLiteral("漢字ｺｰﾄﾞ:"));
    codeLabel->setBuddy(kanjiCode_);
    kanjiCode_->setAccessibleName(SpokenName(codeLabel->text()));
    auto* options = new QHBoxLayout;
    options->addWidget(signatureBox_);
    options->addWidget(signatureList_);
    options->addWidget(saveBox_);
    options->addWidget(codeLabel);
    options->addWidget(kanjiCode_);
    options->addStretch();
    grid->addLayout(options, row++, 0, 1, 4);

    attachments_ = MakeField(1034, QStringLiteral("添付ﾌｧｲﾙ:"));
    attachments_->setReadOnly(true);
    auto* attachLabel = new QLabel(QStringLiteral("添付ﾌｧｲﾙ:"));
    attachLabel->setBuddy(attachments_);
    grid->addWidget(attachLabel, row, 0);
    grid->addWidget(attachments_, row, 1, 1, 3);
    grid->setColumnStretch(1, 1);
}

std::string ComposeHeaderBar::Text(HeaderField f) const {
    QLineEdit* e = Field(f);
    return e ? qt::FromQ(e->text()) : std::string();
}

void ComposeHeaderBar::SetText(HeaderField f, const std::string& sjis) {
    if (QLineEdit* e = Field(f))
        e->setText(qt::ToQ(sjis));
}

std::string ComposeHeaderBar::SignatureName() const {
    return signatureList_->currentIndex() < 0 ? std::string()
                                              : qt::FromQ(signatureList_->currentText());
}

}  // namespace mavo::compose
