// Dialog 137 "ﾒｰﾙﾍｯﾀﾞﾌｨﾙﾀ設定": which header lines the message body shows.
// While "ﾍｯﾀﾞは全て表示しない" is ticked every other box and the group
// "表示ﾍｯﾀﾞ" are disabled. OK stores all values in the filter.
#pragma once

#include <QDialog>
#include <array>

#include "mavo3/reader/header_filter.h"

class QCheckBox;
class QGroupBox;

namespace mavo {

class HeaderFilterDialog : public QDialog {
  public:
    HeaderFilterDialog(QWidget* parent, HeaderFilter& filter);

    // True when OK stored new values.
    static bool Run(QWidget* parent, HeaderFilter& filter);

    void accept() override;
    QCheckBox* HideAll() const { return hideAll_; }
    QCheckBox* Header(int k) const { return headers_[static_cast<size_t>(k)]; }
    QCheckBox* Others() const { return others_; }
    QGroupBox* Group() const { return group_; }

  private:
    void UpdateEnabled();

    HeaderFilter& filter_;
    QCheckBox* hideAll_;
    QGroupBox* group_;
    std::array<QCheckBox*, HeaderFilter::kKnownCount> headers_{};
    QCheckBox* others_;
};

}  // namespace mavo
