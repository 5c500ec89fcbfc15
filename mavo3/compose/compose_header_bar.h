// The header bar of the compose window: the address fields, the subject,
// the options and the attachment field (template 1546), or in
// recipients-list mode the read-only To, the sending choice, the subject,
// the options and the attachments (template 1552).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>
#include <array>

#include "mavo3/compose/compose_fields.h"

namespace mavo::compose {

class ComposeHeaderBar : public QWidget {
    Q_OBJECT
  public:
    explicit ComposeHeaderBar(bool listMode, QWidget* parent = nullptr);

    bool ListMode() const { return listMode_; }
    // The field's edit; nullptr when the mode has none (Cc, Bcc and
    // Reply-To in recipients-list mode).
    QLineEdit* Field(HeaderField f) const { return fields_[static_cast<int>(f)]; }
    std::string Text(HeaderField f) const;
    void SetText(HeaderField f, const std::string& sjis);

    QRadioButton* PerPerson() const { return perPerson_; }  // 1020 (list mode)
    QRadioButton* Combined() const { return combined_; }    // 1021 (list mode)
    QCheckBox* SignatureBox() const { return signatureBox_; }
    QComboBox* SignatureList() const { return signatureList_; }
    QCheckBox* SaveBox() const { return saveBox_; }
    QComboBox* KanjiCode() const { return kanjiCode_; }
    QLineEdit* Attachments() const { return attachments_; }

    // The selected signature's file name, "" when none is selected.
    std::string SignatureName() const;

  private:
    bool listMode_;
    std::array<QLineEdit*, 5> fields_{};
    QRadioButton* perPerson_ = nullptr;
    QRadioButton* combined_ = nullptr;
    QCheckBox* signatureBox_ = nullptr;
    QComboBox* signatureList_ = nullptr;
    QCheckBox* saveBox_ = nullptr;
    QComboBox* kanjiCode_ = nullptr;
    QLineEdit* attachments_ = nullptr;
};

}  // namespace mavo::compose
