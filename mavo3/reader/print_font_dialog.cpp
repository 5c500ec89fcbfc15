/*
 * Builds the print font dialog and reads the choice back from its lists. The constructor makes
 * sure the current face and size are list entries, so they can be preselected; Chosen turns the
 * selected rows into a PrintFont, and UpdateSample draws the sample from that same result. Setup
 * runs the caller's printer setup and then refreshes the printer name.
 */
#include "mavo3/reader/print_font_dialog.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "mavo3/reader/fixed_font.h"
#include "mavo3/reader/print_job.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo {

PrintFontDialog::PrintFontDialog(QPrinter& printer, const PrintFont& font,
                                 std::function<void()> setup, QWidget* parent)
    : QDialog(parent), printer_(printer), setup_(std::move(setup)) {
    setObjectName("PrintFontDialog");
    setWindowTitle(QStringLiteral("印刷"));
    auto* grid = new QGridLayout(this);

    device_ = new QLabel(this);
    device_->setObjectName("printer");
    grid->addWidget(qt::LabelFor(device_, QStringLiteral("ﾌﾟﾘﾝﾀ機種名:"), this), 0, 0);
    grid->addWidget(device_, 0, 1, 1, 2);

    faces_ = new QListWidget(this);
    faces_->setObjectName("faces");
    sizes_ = new QListWidget(this);
    sizes_->setObjectName("sizes");
    grid->addWidget(qt::LabelFor(faces_, QStringLiteral("ﾌｫﾝﾄ(&F):"), this), 1, 0);
    grid->addWidget(qt::LabelFor(sizes_, QStringLiteral("ｻｲｽﾞ(&S):"), this), 1, 2);
    grid->addWidget(faces_, 2, 0, 1, 2);
    grid->addWidget(sizes_, 2, 2);

    sample_ = new QLabel("AaBbYyZz", this);
    sample_->setObjectName("sample");
    sample_->setMinimumHeight(48);
    sample_->setAlignment(Qt::AlignCenter);
    grid->addWidget(qt::LabelFor(sample_, QStringLiteral("ﾌｫﾝﾄのｻﾝﾌﾟﾙ"), this), 3, 0);
    grid->addWidget(sample_, 4, 0, 1, 3);

    // Fixed-pitch faces only: the program's own face first.
    const QString current = qt::ToQ(font.face);
    QStringList faces{QStringLiteral("ＭＳ ゴシック")};
    // A current face is listed even if it is not among the installed fixed-pitch families.
    if (!current.isEmpty() && !faces.contains(current))
        faces << current;
    for (const QString& f : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(f) && !faces.contains(f))
            faces << f;
    }
    faces_->addItems(faces);
    // An empty current face is not found (-1), and max turns that into row 0, the program's own
    // face.
    faces_->setCurrentRow(std::max(0, static_cast<int>(faces.indexOf(current))));

    QList<int> points = QFontDatabase::standardSizes();
    // Rounds tenths to whole points: 94 gives 9, 95 gives 10. Zero or a negative size falls back
    // to 9.
    const int currentPoints = font.sizeTenths > 0 ? (font.sizeTenths + 5) / 10 : 9;
    // A size outside Qt's standard list is added in numeric order, so the indexOf below finds a
    // row.
    if (!points.contains(currentPoints)) {
        points << currentPoints;
        std::sort(points.begin(), points.end());
    }
    for (int p : points)
        sizes_->addItem(QString::number(p));
    sizes_->setCurrentRow(static_cast<int>(points.indexOf(currentPoints)));

    QPushButton* setupButton =
        qt::MakeButton(QStringLiteral("ﾌﾟﾘﾝﾀの設定(&R)..."), "printerSetup", this);
    grid->addLayout(qt::OkCancel(*this, {setupButton}).layout, 5, 0, 1, 3);

    // Connected only after the lists are filled, so setting the rows triggers no updates; the two
    // calls at the end do the first one.
    connect(setupButton, &QPushButton::clicked, this, &PrintFontDialog::Setup);
    connect(faces_, &QListWidget::currentRowChanged, this, &PrintFontDialog::UpdateSample);
    connect(sizes_, &QListWidget::currentRowChanged, this, &PrintFontDialog::UpdateSample);
    ShowDevice();
    UpdateSample();
}

PrintFont PrintFontDialog::Chosen() const {
    // A list without a current item leaves the struct's default: an empty face or 90 tenths. Sizes
    // come back as whole points, so a font opened at 95 returns as 100.
    PrintFont f;
    if (QListWidgetItem* face = faces_->currentItem())
        f.face = qt::FromQ(face->text());
    if (QListWidgetItem* size = sizes_->currentItem())
        f.sizeTenths = size->text().toInt() * 10;
    return f;
}

void PrintFontDialog::Setup() {
    // Calling an empty std::function would throw.
    if (setup_)
        setup_();
    ShowDevice();
}

void PrintFontDialog::ShowDevice() {
    device_->setText(PrinterDeviceName(printer_));
}

void PrintFontDialog::UpdateSample() {
    const PrintFont f = Chosen();
    sample_->setFont(FixedPitchFontTenths(qt::ToQ(f.face), f.sizeTenths));
}

}  // namespace mavo
