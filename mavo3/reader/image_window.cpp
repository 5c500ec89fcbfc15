/*
 * Decodes a message image and shows it in a modeless window that deletes itself when closed. Show
 * decodes before it creates anything, so an unreadable image leaves no window behind.
 */
#include "mavo3/reader/image_window.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo {

ImageWindow* ImageWindow::Show(const BodyImage& image, QWidget* parent) {
    // fromRawData does not copy: image.data must stay unchanged until read() has decoded it. The
    // window keeps only the decoded image.
    QByteArray bytes = QByteArray::fromRawData(image.data.data(), qsizetype(image.data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so a rotated photo appears upright.
    reader.setAutoTransform(true);
    const QImage read = reader.read();
    if (read.isNull())
        return nullptr;
    auto* w = new ImageWindow(read, qt::ToQ(image.name), parent);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

ImageWindow::ImageWindow(const QImage& image, const QString& name, QWidget* parent)
    : QDialog(parent), image_(image) {
    setObjectName(QStringLiteral("ImageWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(name);
    setModal(false);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("image"));
    qt::NameControl(label, name);
    label->setPixmap(QPixmap::fromImage(image_));
    label->setAlignment(Qt::AlignCenter);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("imageArea"));
    scroll->setWidget(label);
    // Lets the label fill a larger viewport, which centres a small image; a larger image keeps its
    // size and gets scroll bars.
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // At the image's size, within most of the screen.
    QSize size = image_.size() + QSize(4, 4);
    // With 1920x1040 available the limit is 1728x936: a 3000x2000 image gets that size, an 800x600
    // one gets 804x604.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.9);
    resize(size.expandedTo(QSize(160, 120)));
}

}  // namespace mavo
