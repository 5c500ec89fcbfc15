/*
 * Builds either the find or the replace dialog, the kind deciding which controls exist, and turns
 * button clicks into calls of report_. Clicks go through Press, which reports a command and leaves
 * the dialog open, or closes it. A report carries no text or options; Store copies those out of
 * the controls. Closing reports once and then schedules the dialog's deletion.
 */
#include "mavo3/compose/find_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mavo3/res/command_ids.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo::compose {

FindDialog::FindDialog(FindSettings::Kind kind, const FindSettings& start, Report report,
                       QWidget* parent)
    : QDialog(parent), kind_(kind), report_(std::move(report)) {
    const bool replace = kind == FindSettings::Kind::Replace;
    setObjectName(replace ? "ReplaceDialog" : "FindDialog");
    setWindowTitle(replace ? QStringLiteral("置換") : QStringLiteral("検索"));
    setModal(false);
    auto* grid = new QGridLayout;
    find_ = new QLineEdit(qt::TextToQ(start.findText));
    find_->setObjectName("findText");
    grid->addWidget(qt::LabelFor(find_, QStringLiteral("検索する文字列(&N):")), 0, 0);
    grid->addWidget(find_, 0, 1);
    // replace_ stays null in the find dialog, and grid row 1 stays empty there.
    if (replace) {
        replace_ = new QLineEdit(qt::TextToQ(start.replaceText));
        replace_->setObjectName("replaceText");
        grid->addWidget(qt::LabelFor(replace_, QStringLiteral("置換後の文字列(&P):")), 1, 0);
        grid->addWidget(replace_, 1, 1);
    }
    matchCase_ = new QCheckBox(QStringLiteral("大文字と小文字を区別(&C)"));
    matchCase_->setObjectName("matchCase");
    matchCase_->setChecked(start.matchCase);
    grid->addWidget(matchCase_, 2, 0, 1, 2);
    // up_ and down_ stay null in the replace dialog, so code using them must check for that first.
    if (!replace) {
        auto* dir = new QGroupBox(QStringLiteral("方向"));
        up_ = new QRadioButton(QStringLiteral("上へ(&U)"));
        up_->setObjectName("up");
        down_ = new QRadioButton(QStringLiteral("下へ(&D)"));
        down_->setObjectName("down");
        (start.down ? down_ : up_)->setChecked(true);
        auto* h = new QHBoxLayout(dir);
        h->addWidget(up_);
        h->addWidget(down_);
        grid->addWidget(dir, 3, 0, 1, 2);
    }
    auto* buttons = new QVBoxLayout;
    QPushButton* next = qt::MakeButton(QStringLiteral("次を検索(&F)"), "findNext");
    buttons->addWidget(next);
    connect(next, &QPushButton::clicked, this, [this] { Press(1); });
    if (replace) {
        QPushButton* one = qt::MakeButton(QStringLiteral("置換して次に(&R)"), "replaceNext");
        QPushButton* all = qt::MakeButton(QStringLiteral("すべて置換(&A)"), "replaceAll");
        connect(one, &QPushButton::clicked, this, [this] { Press(1024); });
        connect(all, &QPushButton::clicked, this, [this] { Press(1025); });
        buttons->addWidget(one);
        buttons->addWidget(all);
    }
    QPushButton* cancel = qt::MakeButton(QStringLiteral("ｷｬﾝｾﾙ"), "cancel");
    connect(cancel, &QPushButton::clicked, this, [this] { Press(2); });
    buttons->addWidget(cancel);
    buttons->addStretch();
    // Constructed with the dialog as parent, this becomes its layout, and the controls in the
    // nested layouts become the dialog's children, deleted with it.
    auto* row = new QHBoxLayout(this);
    row->addLayout(grid, 1);
    row->addLayout(buttons);
    qt::NameControls(*this);
}

// Writes just the settings that have a control here: a find dialog leaves replaceText as it was, a
// replace dialog leaves down.
void FindDialog::Store(FindSettings& s) const {
    s.findText = qt::TextFromQ(find_->text());
    s.matchCase = matchCase_->isChecked();
    if (replace_)
        s.replaceText = qt::TextFromQ(replace_->text());
    if (down_)
        s.down = down_->isChecked();
}

void FindDialog::Press(int id) {
    switch (id) {
        case 1:
            // The kind is tested first because up_ is null in the replace dialog, where this
            // button searches downwards.
            report_(false, kind_ == FindSettings::Kind::Find && up_->isChecked()
                               ? cmd::kSearchUp
                               : cmd::kSearchDown);
            break;
        case 1024:
            report_(false, cmd::kReplaceNext);
            break;
        case 1025:
            report_(false, cmd::kReplaceAll);
            break;
        // Cancel (2) and unknown ids end here. The closing report comes from closeEvent, so it
        // must not be sent here too.
        default:
            close();
            break;
    }
}

void FindDialog::closeEvent(QCloseEvent* e) {
    // The flag is set before the call, so a report that leads back into close() is not sent twice.
    if (!reported_) {
        reported_ = true;
        report_(true, 0);
    }
    // Deletion waits for the event loop, because this can run inside the click handler of the
    // dialog's own button. A holder of the pointer should drop it at the closing report.
    deleteLater();
    QDialog::closeEvent(e);
}

}  // namespace mavo::compose
