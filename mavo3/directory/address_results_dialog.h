// The search results as addresses: dialog 133 beside the address book's
// editing dialog ("登録(&S)" appends to the alias being edited) and dialog 134
// beside the picker ("宛先へ(&T)", "写しへ(&C)", "Bccへ(&B)", "返信先へ(&R)"
// insert into the compose window's header fields). Each button takes the
// selected hits, joins their addresses with "," and hands the text on with
// its insert message; the hits taken leave the list and the result set.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mavo3/directory/notifier.h"

class QListWidget;
class QPushButton;

namespace mavo::directory {

class Directory;

// One button of the results dialog and the insert message it sends.
struct AddressTarget {
    QString text;      // label with its mnemonic
    const char* name;  // object name
    uint32_t message = 0;
};

// Receives the joined addresses of the hits a button took.
using AddressInsert = std::function<void(uint32_t message, std::string addresses)>;

// Dialog 133's one button (MSG_ABOOK_APPEND_ADDRESS).
std::vector<AddressTarget> AddressBookTargets();
// Dialog 134's four buttons (MSG_INSERT_TO .. MSG_INSERT_REPLY_TO).
std::vector<AddressTarget> ComposeTargets();

// At most this many selected hits are taken by one press.
inline constexpr int kMaxTakenHits = 250;

class AddressResultsDialog : public QDialog {
    Q_OBJECT
  public:
    AddressResultsDialog(Directory& directory, Notifier& notifier,
                         std::vector<AddressTarget> targets, AddressInsert insert,
                         const QFont& listFont, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    // The press of the button sending `message`.
    void Take(uint32_t message);

  private:
    void UpdateCaption();

    Directory& directory_;
    Notifier& notifier_;
    AddressInsert insert_;
    QListWidget* list_;
};

// Dialog 112, the search, then the results dialog with `targets`; the result
// set is discarded when it closes. Messages 185 (from dialog 112) and 186 as
// for command 124.
void RunAddressSearch(Directory& directory, Notifier& notifier,
                      const std::vector<AddressTarget>& targets, const AddressInsert& insert,
                      const QFont& listFont, QWidget* parent);

}  // namespace mavo::directory
