/*
 * Builds a modal dialog of two radio buttons, each beside a picture painted in memory, and returns
 * the choice as a number. Run is the whole path: it makes the dialog on the stack, executes it and
 * reads Choice only after acceptance.
 */
#include "mavo3/prefs/split_style_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"

namespace mavo::prefs {
namespace {

// A small picture of the three panes of a style.
QPixmap StylePicture(bool folderFullHeight) {
    const int w = 48, h = 36;
    QPixmap pm(w, h);
    pm.fill(QColor(192, 192, 192));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    if (folderFullHeight) {
        // The one-pixel pen makes drawRect cover one pixel more than the given size: x 1 with
        // width 14 fills columns 1 to 15, and the next pane starts at 17, so column 16 stays grey
        // as the divider.
        p.drawRect(1, 1, 14, h - 3);
        p.drawRect(17, 1, w - 19, 13);
        p.drawRect(17, 16, w - 19, h - 18);
    } else {
        p.drawRect(1, 1, 14, 13);
        p.drawRect(17, 1, w - 19, 13);
        p.drawRect(1, 16, w - 3, h - 18);
    }
    return pm;
}

}  // namespace

SplitStyleDialog::SplitStyleDialog(QWidget* parent, int style) : QDialog(parent) {
    setObjectName("SplitStyleDialog");
    setWindowTitle(QString::fromUtf8("ｳｲﾝﾄﾞｳ分割ｽﾀｲﾙ設定"));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto row = [&](int r, const char* name, const char* label, bool fullHeight) {
        auto* picture = new QLabel(this);
        picture->setPixmap(StylePicture(fullHeight));
        picture->setObjectName(QString(name) + "Picture");
        // Both buttons have the dialog as parent, so Qt's auto-exclusive rule keeps just one
        // checked without a button group.
        auto* b = new QRadioButton(QString::fromUtf8(label), this);
        b->setObjectName(name);
        qt::NameControl(b, b->text());
        qt::NameControl(picture, b->text());
        grid->addWidget(picture, r, 0);
        grid->addWidget(b, r, 1);
        return b;
    };
    style1_ = row(0, "style1", "分割ｽﾀｲﾙ1", true);
    style2_ = row(1, "style2", "分割ｽﾀｲﾙ2", false);
    (style == 0 ? style1_ : style2_)->setChecked(true);
    column->addLayout(grid);
    column->addLayout(qt::OkCancel(*this).layout);
}

int SplitStyleDialog::Choice() const {
    // One button is enough to ask, as the constructor checks one of the two and a click cannot
    // clear both.
    return style1_->isChecked() ? 0 : 1;
}

std::optional<int> SplitStyleDialog::Run(QWidget* parent, int style) {
    SplitStyleDialog d(parent, style);
    if (qt::ExecModal(d) != QDialog::Accepted)
        return std::nullopt;
    return d.Choice();
}

}  // namespace mavo::prefs
