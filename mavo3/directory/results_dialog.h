// Dialog 127 "検索結果": the hits of a search, which can be registered in the
// recipients list, printed or copied to the clipboard. The command that runs
// dialog 112, the search and this dialog is RunDirectorySearch.
#pragma once

#include <QDialog>
#include <QFont>
#include <functional>
#include <string>
#include <vector>

#include "mavo3/directory/notifier.h"

class QListWidget;
class QPushButton;

namespace mavo::directory {

class Directory;
class RecipientSink;

struct ResultsHooks {
    // The recipients list; without one "登録(&S)" stays disabled.
    RecipientSink* recipients = nullptr;
    // Whether registering is allowed now (connected, and no compose window
    // addressed to the recipients list).
    std::function<bool()> canRegister;
    // Prints the display lines (print-font dialog first); without it
    // "印刷(&P)" stays disabled.
    std::function<void(QWidget* owner, const std::vector<std::string>& lines)> print;
    QFont listFont;
};

class ResultsDialog : public QDialog {
    Q_OBJECT
  public:
    ResultsDialog(Directory& directory, Notifier& notifier, ResultsHooks hooks,
                  QWidget* parent = nullptr);

    void Register();
    void Print();
    void CopyToClipboard();

  private:
    void UpdateCaption();
    void UpdateButtons();

    Directory& directory_;
    Notifier& notifier_;
    ResultsHooks hooks_;
    QListWidget* list_;
    QPushButton* register_;
    QPushButton* print_;
};

// Command 124: dialog 112, the search, then dialog 127; the result set is
// discarded at the end.
void RunDirectorySearch(Directory& directory, Notifier& notifier, const ResultsHooks& hooks,
                        QWidget* parent);
// Commands 32797 and 32798: a search for the keyword alone, then dialog 127.
void RunKeywordSearch(Directory& directory, const std::string& keyword, Notifier& notifier,
                      const ResultsHooks& hooks, QWidget* parent);

}  // namespace mavo::directory
