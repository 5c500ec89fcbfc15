/*
 * Builds the header area as one grid, with labels in column 0 and controls in columns 1 to 3, and
 * gives access to its texts. The constructor's listMode decides which rows exist, and it is fixed
 * for the life of the bar. Edits are filed in fields_ under their HeaderField value, and the text
 * accessors look them up there. Texts are converted between the program's byte strings and QString
 * on the way in and out.
 */
#include "mavo3/compose/compose_header_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo::compose {
namespace {

QLineEdit* MakeField(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setAttribute(Qt::WA_InputMethodEnabled, true);
    return e;
}

}  // namespace

ComposeHeaderBar::ComposeHeaderBar(bool listMode, QWidget* parent)
    : QWidget(parent), listMode_(listMode) {
    setObjectName(listMode ? "ListHeaderBar" : "ComposeHeaderBar");
    // Installing the grid on this widget makes the bar the parent of what is added to it, directly
    // or through a nested layout. That is why the controls are created without a parent and never
    // deleted here.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    int row = 0;
    auto addRow = [&](HeaderField f, const char* name, const QString& label) {
        QLineEdit* e = MakeField(name);
        grid->addWidget(qt::LabelFor(e, label), row, 0);
        grid->addWidget(e, row, 1, 1, 3);
        // The enum value is the array index, so a sixth HeaderField needs a larger fields_. Slots
        // of rows that are not added stay null.
        fields_[static_cast<int>(f)] = e;
        ++row;
    };
    addRow(HeaderField::To, "to", QStringLiteral("宛先:"));
    // The row counter keeps both forms free of gaps: the options land in row 5 and the attachments
    // in row 6 normally, in rows 3 and 4 in list mode.
    if (listMode) {
        QLineEdit* to = Field(HeaderField::To);
        to->setReadOnly(true);
        // Text(HeaderField::To) returns this fixed wording in list mode, not an address.
        to->setText(QStringLiteral("宛先ﾘｽﾄ登録者"));
        perPerson_ = new QRadioButton(QStringLiteral("個人別に送信する"));
        perPerson_->setObjectName("perPerson");
        qt::NameControl(perPerson_, perPerson_->text());
        combined_ = new QRadioButton(QStringLiteral("可能であればまとめて送信する"));
        combined_->setObjectName("combined");
        qt::NameControl(combined_, combined_->text());
        auto* radios = new QHBoxLayout;
        radios->addWidget(perPerson_);
        radios->addWidget(combined_);
        radios->addStretch();
        // Both buttons end up with the bar as parent, which makes them mutually exclusive without
        // a button group. Neither is checked here, so the initial choice is left to the caller.
        grid->addLayout(radios, row++, 1, 1, 3);
    } else {
        addRow(HeaderField::Cc, "cc", QStringLiteral("写し:"));
    }
    addRow(HeaderField::Subject, "subject", QStringLiteral("題名:"));
    if (!listMode) {
        addRow(HeaderField::Bcc, "bcc", QStringLiteral("Bcc:"));
        addRow(HeaderField::ReplyTo, "replyTo", QStringLiteral("返信先:"));
    }

    signatureBox_ = new QCheckBox(QStringLiteral("ｼｸﾞﾈｰﾁｬの自動付加"));
    signatureBox_->setObjectName("addSignature");
    qt::NameControl(signatureBox_, signatureBox_->text());
    // The list starts empty; whoever creates the bar has to fill it.
    signatureList_ = new QComboBox;
    signatureList_->setObjectName("signature");
    qt::NameControl(signatureList_, QStringLiteral("ｼｸﾞﾈｰﾁｬ"));
    saveBox_ = new QCheckBox(QStringLiteral("保管ﾄﾚｲへのｾｰﾌﾞ"));
    saveBox_->setObjectName("saveCopy");
    qt::NameControl(saveBox_, saveBox_->text());
    kanjiCode_ = new QComboBox;
    kanjiCode_->setObjectName("kanjiCode");
    // The item order fixes the indexes: 0 is EUC, 1 is JIS and 2 is SJIS.
    kanjiCode_->addItems({"EUC", "JIS", "SJIS"});
    QLabel* codeLabel = qt::LabelFor(kanjiCode_, QStringLiteral("漢字ｺｰﾄﾞ:"));
    auto* options = new QHBoxLayout;
    options->addWidget(signatureBox_);
    options->addWidget(signatureList_);
    options->addWidget(saveBox_);
    options->addWidget(codeLabel);
    options->addWidget(kanjiCode_);
    options->addStretch();
    grid->addLayout(options, row++, 0, 1, 4);

    attachments_ = MakeField("attachments");
    attachments_->setReadOnly(true);
    grid->addWidget(qt::LabelFor(attachments_, QStringLiteral("添付ﾌｧｲﾙ:")), row, 0);
    grid->addWidget(attachments_, row, 1, 1, 3);
    // Only column 1 stretches, so extra width goes to the edits and not to the labels.
    grid->setColumnStretch(1, 1);
}

std::string ComposeHeaderBar::Text(HeaderField f) const {
    QLineEdit* e = Field(f);
    // A field the mode lacks reads as empty, the same as one left blank; SetText on it does
    // nothing.
    return e ? qt::TextFromQ(e->text()) : std::string();
}

void ComposeHeaderBar::SetText(HeaderField f, const std::string& sjis) {
    if (QLineEdit* e = Field(f))
        e->setText(qt::TextToQ(sjis));
}

std::string ComposeHeaderBar::SignatureName() const {
    // The index is -1 while the list is empty or has no selection.
    return signatureList_->currentIndex() < 0 ? std::string()
                                              : qt::FromQ(signatureList_->currentText());
}

}  // namespace mavo::compose
