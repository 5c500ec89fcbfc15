// Dialogs 131 "新規ﾌｫﾙﾀﾞ作成" and 132 "ﾌｫﾙﾀﾞ名の変更": one folder name of at
// most 8 bytes.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <optional>
#include <string>

namespace mavo {

class FolderNameDialog : public QDialog {
  public:
    // `oldName` empty: dialog 131 (new folder); otherwise dialog 132 showing
    // the old name in upper case.
    explicit FolderNameDialog(QWidget* parent, const std::string& oldName = {});
    std::string Name() const;
    void accept() override;

    // The name typed, nothing on Cancel.
    static std::optional<std::string> Run(QWidget* parent, const std::string& oldName = {});

  private:
    QLineEdit* name_;
};

}  // namespace mavo
