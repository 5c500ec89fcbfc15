/*
 * Decodes images into thumbnails of one size and shows them as a single row that scrolls sideways.
 * SetImages adds a list item and an entry of images_ together, so a row number is valid for both.
 * Activating an item passes its row to OpenImage, which hands the image to ImageWindow.
 */
#include "mavo3/reader/body_image_strip.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>

#include "mavo3/reader/image_window.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

constexpr int kSpacing = 6;

// The image scaled to fit the thumbnail box, centred on a box of that size
// so that every item lines up; a null image when Qt cannot read the data.
QImage Thumbnail(const std::string& data) {
    // Borrows the bytes without copying; `data` outlives the reader and buffer, which are local.
    QByteArray bytes = QByteArray::fromRawData(data.data(), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);  // a phone's photo as it was held
    QSize size = reader.size();
    if (!size.isValid())
        return {};
    // The reader reports the size before rotation, and it scales before it rotates. A 4000x3000
    // photo with a quarter turn is seen as 3000x4000 and fits the box as 72x96, so the scaled size
    // must be turned back to 96x72.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    const QSize box(BodyImageStrip::kThumbWidth, BodyImageStrip::kThumbHeight);
    if (size.width() > box.width() || size.height() > box.height()) {
        QSize scaled = size.scaled(box, Qt::KeepAspectRatio);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        // A very flat image could lose a dimension: 10000x10 scales to 128x0, which this raises to
        // 128x1.
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QImage framed(box, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainter p(&framed);
    const QImage fitted = image.size().width() > box.width() || image.size().height() > box.height()
                              ? image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : image;
    // Small images are not enlarged: one of 32x32 is drawn at (48, 32).
    p.drawImage((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2, fitted);
    return framed;
}

}  // namespace

BodyImageStrip::BodyImageStrip(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("bodyImages"));
    qt::NameControl(this, QStringLiteral("画像"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSpacing(kSpacing);
    setIconSize(QSize(kThumbWidth, kThumbHeight));
    // Holds because SetImages gives each item the same size hint.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One line parts the thumbnails from the text above them.
    setStyleSheet(
        QStringLiteral("mavo--BodyImageStrip { border: none; border-top: 1px solid "
                       "palette(mid); }"));
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { OpenImage(row(item)); });
}

bool BodyImageStrip::SetImages(std::vector<BodyImage> images) {
    clear();
    images_.clear();
    for (BodyImage& image : images) {
        const QImage thumb = Thumbnail(image.data);
        // Skipped before an item exists, so an unreadable image leaves no gap between rows and
        // images_.
        if (thumb.isNull())
            continue;
        const QString name = qt::ToQ(image.name);
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)), name, this);
        item->setToolTip(name);
        item->setSizeHint(QSize(kThumbWidth + 8 * kSpacing, StripHeight() - 2 * kSpacing));
        // Moved last, since the thumbnail and name are read from it above.
        images_.push_back(std::move(image));
    }
    return !images_.empty();
}

// The scroll bar's height is included even while it is hidden, so its appearance does not cover
// the names. SetImages takes each item's height from this value, less two spacings.
int BodyImageStrip::StripHeight() const {
    return kThumbHeight + fontMetrics().height() + 4 * kSpacing +
           horizontalScrollBar()->sizeHint().height();
}

void BodyImageStrip::OpenImage(int row) {
    // Guards the index, as this method is public and can be called with any row.
    if (row < 0 || row >= static_cast<int>(images_.size()))
        return;
    ImageWindow::Show(images_[size_t(row)], window());
}

}  // namespace mavo
