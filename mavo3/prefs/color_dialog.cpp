/*
 * Shows the palette as a grid of checkable buttons and returns the colour picked. The constructor
 * starts choice_ at the current colour, each button overwrites it when clicked, and Run returns it
 * on OK, so a colour outside the palette comes back unchanged if no button is pressed.
 */
#include "mavo3/prefs/color_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"

namespace mavo::prefs {

QIcon ColorSwatch(Rgb c, int w, int h) {
    QPixmap pm(w, h);
    pm.fill(QColor(c.r, c.g, c.b));
    QPainter p(&pm);
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the size given, hence the minus one: a 40 by 14
    // swatch is framed on columns 0 to 39 and rows 0 to 13.
    p.drawRect(0, 0, w - 1, h - 1);
    return QIcon(pm);
}

ColorDialog::ColorDialog(QWidget* parent, Rgb current) : QDialog(parent), choice_(current) {
    setObjectName("ColorDialog");
    setWindowTitle(QString::fromUtf8("色の設定"));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // A button group is exclusive by default, so checking one colour releases the one before.
    auto* group = new QButtonGroup(this);
    const auto& palette = ColorPalette();
    // Index 0 stands for black as well as for a colour not found, so the colour is compared again
    // before a button is checked.
    first_ = PaletteFocusFor(current);
    for (size_t i = 0; i < palette.size(); ++i) {
        const PaletteColor& pc = palette[i];
        auto* b = new QPushButton(this);
        b->setObjectName(QString("color%1").arg(pc.id));
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setIcon(ColorSwatch(pc.color, 24, 16));
        b->setIconSize(QSize(24, 16));
        qt::NameControl(
            b, QString::fromUtf8("色 %1, %2, %3").arg(pc.color.r).arg(pc.color.g).arg(pc.color.b));
        group->addButton(b);
        const Rgb color = pc.color;
        connect(b, &QPushButton::clicked, this, [this, color] { choice_ = color; });
        buttons_[i] = b;
        // Eight buttons to a row: index 9 lands in row 1, column 1.
        grid->addWidget(b, static_cast<int>(i / 8), static_cast<int>(i % 8));
    }
    // The button of the current colour shows as pressed only when the
    // colour is one of the sixteen.
    if (palette[static_cast<size_t>(first_)].color == current)
        buttons_[static_cast<size_t>(first_)]->setChecked(true);
    column->addLayout(grid);
    column->addLayout(qt::OkCancel(*this).layout);
    buttons_[static_cast<size_t>(first_)]->setFocus();
}

QPushButton* ColorDialog::FirstFocus() const {
    return buttons_[static_cast<size_t>(first_)];
}

std::optional<Rgb> ColorDialog::Run(QWidget* parent, Rgb current) {
    ColorDialog d(parent, current);
    if (qt::ExecModal(d) != QDialog::Accepted)
        return std::nullopt;
    return d.Choice();
}

}  // namespace mavo::prefs
