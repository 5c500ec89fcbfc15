// The row of thumbnails under the body pane's text: one for each image of
// the shown message, named after its file; a double click (or Enter) shows
// the whole image in a window of its own.
#pragma once

#include <QListWidget>
#include <vector>

#include "mavo3/reader/body_images.h"

namespace mavo {

class BodyImageStrip : public QListWidget {
    Q_OBJECT
  public:
    // Thumbnails fit this box.
    static constexpr int kThumbWidth = 128, kThumbHeight = 96;

    explicit BodyImageStrip(QWidget* parent = nullptr);

    // Shows the images that Qt can read (the others stay files only); false
    // when none is shown.
    bool SetImages(std::vector<BodyImage> images);
    // The height the strip needs.
    int StripHeight() const;
    // Opens the window of the image at row `row`.
    void OpenImage(int row);

  private:
    std::vector<BodyImage> images_;  // in row order
};

}  // namespace mavo
