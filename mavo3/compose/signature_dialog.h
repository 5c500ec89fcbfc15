// The signature editor (dialog 145 "ｼｸﾞﾈｰﾁｬ編集"): the "*.sig" files of the
// home directory, one shown at a time, saved, renamed by saving under a new
// name, and deleted.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace mavo::compose {

class SignatureDialog : public QDialog {
    Q_OBJECT
  public:
    SignatureDialog(std::string home, const QFont& textFont, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QLineEdit* NameEdit() const { return name_; }
    QPlainTextEdit* TextEdit() const { return text_; }
    bool Changed() const { return changed_; }

    void OnSelect(int row);
    void OnSave();
    void OnDelete();
    void done(int r) override;

  private:
    std::string home_;
    std::vector<std::string> names_;
    QListWidget* list_;
    QLineEdit* name_;
    QPlainTextEdit* text_;
    bool changed_ = false;
    bool loading_ = false;
};

}  // namespace mavo::compose
