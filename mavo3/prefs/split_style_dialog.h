// Dialog 1545 "ｳｲﾝﾄﾞｳ分割ｽﾀｲﾙ設定": "分割ｽﾀｲﾙ1" (the folder pane the full
// height at the left) or "分割ｽﾀｲﾙ2" (folder pane and mail list above the
// body), each beside a picture of its layout.
#pragma once

#include <QDialog>
#include <optional>

class QRadioButton;

namespace mavo::prefs {

class SplitStyleDialog : public QDialog {
  public:
    // `style`: 0 for style 1, else style 2 (the FrameType value).
    SplitStyleDialog(QWidget* parent, int style);

    // The style chosen on OK (0 or 1), nothing on Cancel.
    static std::optional<int> Run(QWidget* parent, int style);

    int Choice() const;
    QRadioButton* Style(int n /*1 or 2*/) const { return n == 1 ? style1_ : style2_; }

  private:
    QRadioButton* style1_;
    QRadioButton* style2_;
};

}  // namespace mavo::prefs
