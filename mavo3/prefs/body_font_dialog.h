// Dialog 1551 "ﾌｫﾝﾄの指定": the body pane's face and size among the
// fixed-pitch fonts, its text and background colours (each chosen in dialog
// 1553) and a sample in both colours.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "mavo3/prefs/display_prefs.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace mavo::prefs {

// What the dialog edits: face (Shift_JIS), size in tenths of a point, colours.
struct BodyFont {
    std::string face;
    int sizeTenths = 90;
    Rgb text{0, 0, 0};
    Rgb background{255, 255, 255};
    bool operator==(const BodyFont&) const = default;
};

// The sizes offered, in tenths of a point.
const std::vector<int>& OfferedFontSizes();

class BodyFontDialog : public QDialog {
  public:
    BodyFontDialog(QWidget* parent, BodyFont current);

    // The choice on OK, nothing on Cancel.
    static std::optional<BodyFont> Run(QWidget* parent, const BodyFont& current);

    BodyFont Choice() const;
    // The colour buttons "文字の色:" (text) and "背景の色:": open dialog 1553,
    // and on its OK repaint the button and the sample.
    void ChooseColor(bool text);
    QPushButton* ColorButton(bool text) const { return text ? textButton_ : backButton_; }
    QLabel* Sample() const { return sample_; }
    QListWidget* Faces() const { return faces_; }
    QListWidget* Sizes() const { return sizes_; }

  private:
    void Repaint();

    BodyFont font_;
    QListWidget* faces_;
    QListWidget* sizes_;
    QPushButton* textButton_;
    QPushButton* backButton_;
    QLabel* sample_;
};

}  // namespace mavo::prefs
