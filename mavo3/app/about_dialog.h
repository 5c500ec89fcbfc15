// Dialog 100: the About box with the program's title and version lines.
#pragma once

#include <QDialog>

namespace mavo {

class AboutDialog : public QDialog {
  public:
    explicit AboutDialog(QWidget* parent = nullptr);
    static void Run(QWidget* parent);
};

}  // namespace mavo
