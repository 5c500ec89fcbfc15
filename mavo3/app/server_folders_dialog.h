// The dialog of command 32891 "ｻｰﾊﾞｰのﾌｫﾙﾀﾞ": the IMAP server's folders, one
// line each with a tick for those kept in step with a local folder (INBOX
// always, with "受信ﾄﾚｲ").
#pragma once

#include <QDialog>
#include <QListWidget>
#include <optional>
#include <string>
#include <vector>

#include "mavo3/app/imap_account_use.h"

namespace mavo {

class ServerFoldersDialog : public QDialog {
  public:
    ServerFoldersDialog(QWidget* parent, const std::vector<ServerFolderRow>& rows);
    // The server folders ticked (INBOX not among them).
    std::vector<std::string> Chosen() const;
    QListWidget* List() const { return list_; }

    // The folders ticked on OK, nothing on Cancel.
    static std::optional<std::vector<std::string>> Run(QWidget* parent,
                                                       const std::vector<ServerFolderRow>& rows);

  private:
    QListWidget* list_;
    std::vector<ServerFolderRow> rows_;
};

}  // namespace mavo
