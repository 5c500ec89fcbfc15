// A whole image of a message in a window of its own (at its size, scrolled
// when larger than the screen allows), titled with its file name.
#pragma once

#include <QDialog>

#include "mavo3/reader/body_images.h"

class QLabel;

namespace mavo {

class ImageWindow : public QDialog {
    Q_OBJECT
  public:
    // Opens a window for the image (owned by `parent`, deleted when closed);
    // null when Qt cannot read it.
    static ImageWindow* Show(const BodyImage& image, QWidget* parent);

    // The image shown.
    const QImage& Image() const { return image_; }

  private:
    ImageWindow(const QImage& image, const QString& name, QWidget* parent);

    QImage image_;
};

}  // namespace mavo
