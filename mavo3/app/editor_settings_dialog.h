// Dialog 1556 "外部ｴﾃﾞｨﾀの設定" of command 32881: whether compose windows
// use an external editor, which one, and how its end is noticed.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <map>
#include <string>

namespace mavo {

class MavoApp;
class MainFrame;
class SettingsStore;

// Works on the settings store directly: the constructor reads it and accept writes it. In between,
// the edits live only in the controls.
class EditorSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    EditorSettingsDialog(SettingsStore& settings, QWidget* parent = nullptr);
    // The accessors lend out the dialog's own controls; the pointers are valid only while the
    // dialog exists.
    QCheckBox* UseBox() const { return use_; }
    QLineEdit* EditorEdit() const { return editor_; }
    QRadioButton* Automatic() const { return automatic_; }
    QRadioButton* Manual() const { return manual_; }
    QPushButton* Browse() const { return browse_; }
    void accept() override;

  private:
    void UpdateEnabled();
    void OnBrowse();
    // Held by reference, so the store must outlive the dialog.
    SettingsStore& settings_;
    QCheckBox* use_;
    QLineEdit* editor_;
    QPushButton* browse_;
    QGroupBox* end_;
    QRadioButton* automatic_;
    QRadioButton* manual_;
    // Kept so that UpdateEnabled can grey the label together with the field it names.
    QWidget* label_;
};

void RegisterEditorSettingsCommand(MainFrame& frame, MavoApp& owner,
                                   std::map<unsigned, std::function<void()>>& handlers);

}  // namespace mavo
