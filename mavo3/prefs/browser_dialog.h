// Dialog 1544 "ﾌﾞﾗｳｻﾞの登録": the program that opens addresses, kept in
// [Browser] Path and written as soon as OK is pressed.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace mavo {
class Profile;
}

namespace mavo::prefs {

class BrowserDialog : public QDialog {
  public:
    // `homeDir`: where "参照(&B)..." starts (Shift_JIS).
    BrowserDialog(QWidget* parent, Profile& profile, std::string homeDir);

    static void Run(QWidget* parent, Profile& profile, std::string homeDir);

    // "参照(&B)...": a file-open dialog for an existing program; the file
    // chosen replaces the edit's text.
    void Browse();
    // OK writes the edit's text to [Browser] Path.
    void accept() override;
    QLineEdit* Edit() const { return edit_; }

  private:
    Profile& profile_;
    std::string home_;
    QLineEdit* edit_;
};

}  // namespace mavo::prefs
