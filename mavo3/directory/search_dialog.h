// Dialog 112 "ﾃﾞｰﾀﾍﾞｰｽの検索": a free keyword and the choices of the four
// selection keys. Accepting checks the entries and leaves the conditions.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "mavo3/directory/directory_search.h"
#include "mavo3/directory/notifier.h"
#include "mavo3/directory/search_definition.h"

class QComboBox;
class QLineEdit;

namespace mavo::directory {

inline constexpr size_t kMaxKeywordBytes = 32;

class SearchDialog : public QDialog {
    Q_OBJECT
  public:
    SearchDialog(const SearchDefinition& def, Notifier& notifier, QWidget* parent = nullptr);

    const std::vector<KeyCondition>& Conditions() const { return conditions_; }
    const std::string& Keyword() const { return keyword_; }  // Shift_JIS

    void accept() override;

  private:
    Notifier& notifier_;
    QLineEdit* keywordEdit_;
    std::array<QComboBox*, kKeyCount> lists_{};
    std::vector<KeyCondition> conditions_;
    std::string keyword_;
};

}  // namespace mavo::directory
