// Dialog 1541 "ﾒｯｾｰｼﾞ編集": the reply, forward and generic templates, their
// switches and the quote string. OK copies them into the templates (the
// caller then saves them); Cancel changes nothing.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "mavo3/compose/message_templates.h"

namespace mavo::compose {

class TemplateDialog : public QDialog {
    Q_OBJECT
  public:
    TemplateDialog(MessageTemplates& templates, QWidget* parent = nullptr);
    QCheckBox* OffBox(TemplateKind k) const { return off_[static_cast<int>(k)]; }
    QPlainTextEdit* TextEdit(TemplateKind k) const { return text_[static_cast<int>(k)]; }
    QLineEdit* QuoteEdit() const { return quote_; }
    QCheckBox* NameBox() const { return name_; }
    QCheckBox* NotOnReadFileBox() const { return notOnReadFile_; }
    void accept() override;

  private:
    void UpdateEnabled();
    MessageTemplates& templates_;
    std::array<QCheckBox*, 3> off_{};
    std::array<QPlainTextEdit*, 3> text_{};
    QLineEdit* quote_;
    QCheckBox* name_;
    QCheckBox* notOnReadFile_;
};

}  // namespace mavo::compose
