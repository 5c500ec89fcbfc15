/*
 * Lets the user edit a copy of a BodyFont and hands back the result only when the dialog is
 * accepted. The constructor fills both lists from that copy, adds the colour buttons and the
 * sample, then calls Repaint to show the colours. Colours are written into font_ as soon as
 * ChooseColor gets one, while face and size stay in the lists until Choice reads them. Run ties
 * this together and drops the whole copy on Cancel.
 */
#include "mavo3/prefs/body_font_dialog.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "mavo3/prefs/color_dialog.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo::prefs {
namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Fills `list` with `items` and selects the one equal to `current`, adding
// it first when it is not offered.
void FillAndSelect(QListWidget* list, const QStringList& items, const QString& current) {
    list->addItems(items);
    // With no current value, no row is chosen here, and Choice keeps the stored value as long as
    // the list has no current item.
    if (current.isEmpty())
        return;
    int row = static_cast<int>(items.indexOf(current));
    if (row < 0) {
        // A value that is not offered goes to the top whatever its order, so a face that is not
        // installed or an unusual size survives an OK without changes.
        list->insertItem(0, current);
        row = 0;
    }
    list->setCurrentRow(row);
}

}  // namespace

const std::vector<int>& OfferedFontSizes() {
    static const std::vector<int> sizes = {80,  90,  100, 110, 120, 140, 160,
                                           180, 200, 220, 240, 260, 280, 360};
    return sizes;
}

BodyFontDialog::BodyFontDialog(QWidget* parent, BodyFont current)
    : QDialog(parent), font_(std::move(current)) {
    setObjectName("BodyFontDialog");
    setWindowTitle(U("ﾌｫﾝﾄの指定"));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;

    faces_ = new QListWidget(this);
    faces_->setObjectName("faces");
    QLabel* facesLabel = qt::LabelFor(faces_, U("ﾌｫﾝﾄ名(&F):"), this);
    QStringList families;
    for (const QString& f : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(f) && !QFontDatabase::isPrivateFamily(f))
            families << f;
    FillAndSelect(faces_, families, qt::ToQ(font_.face));

    sizes_ = new QListWidget(this);
    sizes_->setObjectName("sizes");
    QLabel* sizesLabel = qt::LabelFor(sizes_, U("ｻｲｽﾞ(&S):"), this);
    QStringList sizes;
    // The offered sizes are all multiples of ten, so the integer division loses nothing: 80 gives
    // "8" and 360 gives "36".
    for (int tenths : OfferedFontSizes())
        sizes << QString::number(tenths / 10);
    // Whole sizes must be written as the list writes them or they would not be found: 90 gives
    // "9", which matches a row, while 105 gives "10.5", which is added.
    FillAndSelect(sizes_, sizes,
                  font_.sizeTenths % 10 == 0 ? QString::number(font_.sizeTenths / 10)
                                             : QString::number(font_.sizeTenths / 10.0));

    grid->addWidget(facesLabel, 0, 0);
    grid->addWidget(faces_, 1, 0);
    grid->addWidget(sizesLabel, 0, 1);
    grid->addWidget(sizes_, 1, 1);
    column->addLayout(grid);

    auto colorRow = [&](const char* name, const char* label) {
        auto* row = new QHBoxLayout;
        auto* b = qt::MakeButton(QString(), name, this);
        b->setIconSize(QSize(40, 14));
        row->addWidget(qt::LabelFor(b, U(label), this));
        row->addWidget(b);
        row->addStretch(1);
        column->addLayout(row);
        return b;
    };
    textButton_ = colorRow("textColor", "文字の色:");
    backButton_ = colorRow("backColor", "背景の色:");
    connect(textButton_, &QPushButton::clicked, this, [this] { ChooseColor(true); });
    connect(backButton_, &QPushButton::clicked, this, [this] { ChooseColor(false); });

    sample_ = new QLabel(U("これは背景と文字の色の組み合わせｻﾝﾌﾟﾙです"), this);
    sample_->setObjectName("sample");
    sample_->setAlignment(Qt::AlignCenter);
    // The label must fill its own background, or the Window colour set by Repaint would not be
    // sure to show.
    sample_->setAutoFillBackground(true);
    sample_->setFrameStyle(QFrame::Box | QFrame::Plain);
    sample_->setMinimumHeight(28);
    qt::NameControl(sample_, U("ｻﾝﾌﾟﾙ"));
    column->addWidget(sample_);
    column->addLayout(qt::OkCancel(*this).layout);
    // Must come last, as it uses both colour buttons and the sample.
    Repaint();
}

void BodyFontDialog::Repaint() {
    textButton_->setIcon(ColorSwatch(font_.text, 40, 14));
    backButton_->setIcon(ColorSwatch(font_.background, 40, 14));
    QPalette p = sample_->palette();
    p.setColor(QPalette::Window,
               QColor(font_.background.r, font_.background.g, font_.background.b));
    p.setColor(QPalette::WindowText, QColor(font_.text.r, font_.text.g, font_.text.b));
    sample_->setPalette(p);
    sample_->update();
}

void BodyFontDialog::ChooseColor(bool text) {
    // A reference into font_, so the assignment below changes the dialog's own copy.
    Rgb& target = text ? font_.text : font_.background;
    if (std::optional<Rgb> c = ColorDialog::Run(this, target)) {
        target = *c;
        Repaint();
    }
    // The focus returns to the button pressed, whether or not a colour was chosen.
    ColorButton(text)->setFocus();
}

BodyFont BodyFontDialog::Choice() const {
    BodyFont f = font_;
    if (QListWidgetItem* face = faces_->currentItem())
        f.face = qt::FromQ(face->text());
    if (QListWidgetItem* size = sizes_->currentItem()) {
        bool ok = false;
        const double points = size->text().toDouble(&ok);
        // Adding 0.5 rounds to the nearest tenth, since the cast cuts off: "10.5" gives 105.5 and
        // then 105. Text that is no positive number leaves the old size.
        if (ok && points > 0)
            f.sizeTenths = static_cast<int>(points * 10 + 0.5);
    }
    return f;
}

std::optional<BodyFont> BodyFontDialog::Run(QWidget* parent, const BodyFont& current) {
    BodyFontDialog d(parent, current);
    if (qt::ExecModal(d) != QDialog::Accepted)
        return std::nullopt;
    return d.Choice();
}

}  // namespace mavo::prefs
