// Dialog 1553 "色の設定": sixteen buttons painted in the colours of the
// palette; pressing one makes its colour the choice, OK returns it.
#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "mavo3/prefs/display_prefs.h"

class QPushButton;

namespace mavo::prefs {

class ColorDialog : public QDialog {
  public:
    ColorDialog(QWidget* parent, Rgb current);

    // The colour chosen on OK, nothing on "ｷｬﾝｾﾙ".
    static std::optional<Rgb> Run(QWidget* parent, Rgb current);

    Rgb Choice() const { return choice_; }
    // The button the dialog opened with the focus on.
    QPushButton* FirstFocus() const;

  private:
    Rgb choice_;
    int first_ = 0;
    std::array<QPushButton*, 16> buttons_{};
};

// An icon filled with a colour, for buttons painted in their colour.
QIcon ColorSwatch(Rgb color, int w, int h);

}  // namespace mavo::prefs
