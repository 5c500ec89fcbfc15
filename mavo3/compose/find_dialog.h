// The modeless find (template 1548) and replace (template 1549) dialogs of
// the compose window. They hold no state of their own: they open with the
// window's find settings and report each button to the window.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

#include "mavo3/compose/text_find.h"

namespace mavo::compose {

class FindDialog : public QDialog {
    Q_OBJECT
  public:
    // A report: the dialog is closing, or a button with the command it asks
    // for (32866 down, 32865 up, 32867 replace, 32868 replace all).
    using Report = std::function<void(bool closing, unsigned command)>;
    FindDialog(FindSettings::Kind kind, const FindSettings& start, Report report,
               QWidget* parent = nullptr);

    FindSettings::Kind Kind() const { return kind_; }
    // Copies what the dialog shows into the settings.
    void Store(FindSettings& s) const;

    QLineEdit* FindEdit() const { return find_; }
    QLineEdit* ReplaceEdit() const { return replace_; }
    QCheckBox* MatchCase() const { return matchCase_; }
    QRadioButton* Up() const { return up_; }
    QRadioButton* Down() const { return down_; }
    // Presses a button by its control id (1 find next, 1024, 1025, 2).
    void Press(int id);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    FindSettings::Kind kind_;
    Report report_;
    QLineEdit* find_ = nullptr;
    QLineEdit* replace_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    bool reported_ = false;
};

}  // namespace mavo::compose
