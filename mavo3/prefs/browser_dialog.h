// Dialog 1544 "ﾌﾞﾗｳｻﾞの登録": the program that opens addresses. The command
// that opens it writes the path confirmed to [Browser] Path at once.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

namespace mavo::prefs {

class BrowserDialog : public QDialog {
  public:
    // `path`: the program now (Shift_JIS); `homeDir`: where "参照(&B)..."
    // starts.
    BrowserDialog(QWidget* parent, const std::string& path, std::string homeDir);

    // The path confirmed with OK; nothing on Cancel.
    static std::optional<std::string> Run(QWidget* parent, const std::string& path,
                                          std::string homeDir);

    // "参照(&B)...": a file-open dialog for an existing program; the file
    // chosen replaces the edit's text.
    void Browse();
    QLineEdit* Edit() const { return edit_; }

  private:
    std::string home_;
    QLineEdit* edit_;
};

}  // namespace mavo::prefs
