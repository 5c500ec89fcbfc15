// The message body pane: a read-only text control showing the rendered
// message in the body font and colours, with 5-pixel margins left and right,
// and the message's images as thumbnails under the text.
#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <string>

#include "mavo3/reader/body_render.h"
#include "mavo3/reader/paging.h"

namespace mavo {

// Font and colours of the body pane, as the settings hold them.
struct BodyStyle {
    std::string face;     // Shift_JIS face name
    int sizeTenths = 90;  // tenths of a point
    QColor text = Qt::black;
    QColor background = Qt::white;
};

class BodyImageStrip;

class CMBodyView : public QPlainTextEdit, public BodyControl, public PagedBody {
    Q_OBJECT
  public:
    static constexpr int kMargin = 5;

    explicit CMBodyView(QWidget* parent = nullptr);

    void ApplyStyle(const BodyStyle& style);

    // The text shown, as Shift_JIS with CR LF lines.
    std::string Text() const;

    // BodyControl
    void SetRedraw(bool on) override;
    bool SetText(const std::string& text) override;
    bool SetUtf8Text(const std::string& utf8) override;
    void ScrollToLine(int line) override;
    bool ShowsImages() const override { return showImages_; }
    void SetImages(std::vector<BodyImage> images) override;

    // Whether images are shown under the text (the setting; on by default).
    void SetShowImages(bool on);
    // The thumbnails under the text (hidden when the message has no image).
    BodyImageStrip& Images() const { return *images_; }

    // PagedBody (display lines)
    int FirstVisibleLine() const override;
    int LineCount() const override;
    void ScrollLines(int delta) override;

    // Height of the text area in pixels.
    int PaneHeight() const;

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void PlaceImages();

    BodyImageStrip* images_;
    bool showImages_ = true;
};

}  // namespace mavo
