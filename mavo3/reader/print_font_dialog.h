// Dialog 1554 "印刷": the printer's name, the print font's face and size with
// a sample, and the button to the printer setup.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QPrinter;

namespace mavo {

struct PrintFont {
    std::string face;     // Shift_JIS
    int sizeTenths = 90;  // tenths of a point
};

class PrintFontDialog : public QDialog {
    Q_OBJECT
  public:
    // `setup` runs the platform's printer setup on `printer`.
    PrintFontDialog(QPrinter& printer, const PrintFont& font, std::function<void()> setup,
                    QWidget* parent = nullptr);

    PrintFont Chosen() const;
    void Setup();

  private:
    void ShowDevice();
    void UpdateSample();

    QPrinter& printer_;
    std::function<void()> setup_;
    QLabel* device_;
    QListWidget* faces_;
    QListWidget* sizes_;
    QLabel* sample_;
};

}  // namespace mavo
