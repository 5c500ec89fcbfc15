// Dialog 1557 "添付ﾌｧｲﾙの選択": the attachments of the shown message by
// name; OK returns the chosen one.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <optional>
#include <string>
#include <vector>

namespace mavo {

class AttachmentDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kListId = 1081;
    AttachmentDialog(QWidget* parent, const std::vector<std::string>& names);
    // The chosen index; nothing on Cancel.
    static std::optional<int> Run(QWidget* parent, const std::vector<std::string>& names);
    QListWidget* List() const { return list_; }

  public slots:
    void accept() override;

  private:
    QListWidget* list_;
};

}  // namespace mavo
