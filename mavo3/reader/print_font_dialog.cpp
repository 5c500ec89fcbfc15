#include "mavo3/reader/print_font_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "mavo3/reader/fixed_font.h"
#include "mavo3/reader/print_job.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

QLabel* BuddyLabel(const char* sjisText, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(qt::ToQ(sjisText), parent);
    label->setBuddy(buddy);
    QString name = label->text();
    name.remove('&');
    const int paren = name.indexOf('(');
    buddy->setAccessibleName(paren > 0 ? name.left(paren) : name);
    return label;
}

}  // namespace

PrintFontDialog::PrintFontDialog(QPrinter& printer, const PrintFont& font,
                                 std::function<void()> setup, QWidget* parent)
    : QDialog(parent), printer_(printer), setup_(std::move(setup)) {
    setObjectName("printFontDialog");
    setProperty("dialogId", 1554);
    setWindowTitle(qt::ToQ("印刷"));
    auto* grid = new QGridLayout(this);

    device_ = new QLabel(this);
    device_->setProperty("controlId", 1093);
    grid->addWidget(BuddyLabel("ﾌﾟﾘﾝﾀ機種名:", device_, this), 0, 0);
    grid->addWidget(device_, 0, 1, 1, 2);

    faces_ = new QListWidget(this);
    faces_->setProperty("controlId", 1136);
    sizes_ = new QListWidget(this);
    sizes_->setProperty("controlId", 1138);
    grid->addWidget(BuddyLabel("ﾌｫﾝﾄ(&F):", faces_, this), 1, 0);
    grid->addWidget(BuddyLabel("ｻｲｽﾞ(&S):", sizes_, this), 1, 2);
    grid->addWidget(faces_, 2, 0, 1, 2);
    grid->addWidget(sizes_, 2, 2);

    sample_ = new QLabel("AaBbYyZz", this);
    sample_->setProperty("controlId", 1092);
    sample_->setMinimumHeight(48);
    sample_->setAlignment(Qt::AlignCenter);
    grid->addWidget(BuddyLabel("ﾌｫﾝﾄのｻﾝﾌﾟﾙ", sample_, this), 3, 0);
    grid->addWidget(sample_, 4, 0, 1, 3);

    // Fixed-pitch faces only: the program's own face first.
    const QString current = qt::ToQ(font.face);
    QStringList faces{qt::ToQ("ＭＳ ゴシック")};
    if (!current.isEmpty() && !faces.contains(current))
        faces << current;
    for (const QString& f : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(f) && !faces.contains(f))
            faces << f;
    }
    faces_->addItems(faces);
    faces_->setCurrentRow(std::max(0, static_cast<int>(faces.indexOf(current))));

    QList<int> points = QFontDatabase::standardSizes();
    const int currentPoints = font.sizeTenths > 0 ? (font.sizeTenths + 5) / 10 : 9;
    if (!points.contains(currentPoints)) {
        points << currentPoints;
        std::sort(points.begin(), points.end());
    }
    for (int p : points)
        sizes_->addItem(QString::number(p));
    sizes_->setCurrentRow(static_cast<int>(points.indexOf(currentPoints)));

    auto* setupButton = new QPushButton(qt::ToQ("ﾌﾟﾘﾝﾀの設定(&R)..."), this);
    setupButton->setProperty("controlId", 1080);
    setupButton->setAccessibleName(qt::ToQ("ﾌﾟﾘﾝﾀの設定"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setAccessibleName("OK");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(qt::ToQ("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(cancel->text());
    buttons->addButton(setupButton, QDialogButtonBox::ActionRole);
    grid->addWidget(buttons, 5, 0, 1, 3);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(setupButton, &QPushButton::clicked, this, &PrintFontDialog::Setup);
    connect(faces_, &QListWidget::currentRowChanged, this, &PrintFontDialog::UpdateSample);
    connect(sizes_, &QListWidget::currentRowChanged, this, &PrintFontDialog::UpdateSample);
    ShowDevice();
    UpdateSample();
}

PrintFont PrintFontDialog::Chosen() const {
    PrintFont f;
    if (QListWidgetItem* face = faces_->currentItem())
        f.face = qt::FromQ(face->text());
    if (QListWidgetItem* size = sizes_->currentItem())
        f.sizeTenths = size->text().toInt() * 10;
    return f;
}

void PrintFontDialog::Setup() {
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
