// The address book's dialogs: the editing dialog (106), the picker beside
// the compose window (107) that inserts an alias's addresses into one of its
// header fields, and the dialog that files addresses of a message under an
// alias name (135). Each works on its own copy of the book.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <string>

#include "mavo3/compose/alias_book.h"

namespace mavo {
class Profile;
}

namespace mavo::compose {

class RecipientsList;

// The staff directory as the address book dialogs see it. `loaded` false:
// the search buttons are disabled. `search` runs the directory's search for
// the dialog and hands each chosen set of addresses to `insert` together
// with the insert message (0x510..0x513, or 0x550 for the editing dialog).
struct DirectoryLookup {
    bool loaded = false;
    std::function<void(QWidget* dialog, const std::function<void(uint32_t, std::string)>& insert)>
        search;
};

// Dialog 106 "ｱﾄﾞﾚｽﾌﾞｯｸ": add, change, delete and reorder aliases; saves the
// book to the profile when it closes, whatever was done.
class AddressBookDialog : public QDialog {
    Q_OBJECT
  public:
    AddressBookDialog(Profile& profile, RecipientsList* recipients, DirectoryLookup directory,
                      QWidget* parent = nullptr);

    const AliasBook& Book() const { return book_; }
    QListWidget* List() const { return list_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* AddressEdit() const { return addresses_; }

    // MSG_ABOOK_REFRESH: the list refilled, the fields emptied, entry k selected.
    void Refresh(int k);
    // MSG_ABOOK_APPEND_ADDRESS.
    void AppendAddress(const std::string& text);
    void OnRegister();
    void OnDelete();
    void OnMove(bool up);
    void OnToRecipients();
    void OnReadRecipients();
    void done(int r) override;

  protected:
    bool event(QEvent* e) override;

  private:
    void OnSelect(int row);
    void UpdateReadButton();
    Profile& profile_;
    RecipientsList* recipients_;
    DirectoryLookup directory_;
    AliasBook book_;
    QListWidget* list_;
    QLabel* count_;
    QLineEdit* name_;
    QLineEdit* addresses_;
    QPushButton* read_;
};

// Dialog 107, the modeless picker owned by the compose window. Its inserts
// reach `target` as MSG_INSERT_TO .. MSG_INSERT_REPLY_TO with lParam the
// address text. The owner's open flag is the picker's presence: Open brings
// an existing one forward instead of making a second.
class AddressPickerDialog : public QDialog {
    Q_OBJECT
  public:
    static AddressPickerDialog* Open(QWidget* owner, const Profile& profile,
                                     DirectoryLookup directory);
    static AddressPickerDialog* OpenFor(QWidget* owner);

    AddressPickerDialog(QWidget* owner, const Profile& profile, DirectoryLookup directory);
    QListWidget* List() const { return list_; }
    void Insert(uint32_t message);

  private:
    void Deliver(uint32_t message, const std::string& text);
    QWidget* owner_;
    DirectoryLookup directory_;
    AliasBook book_;
    QListWidget* list_;
};

// Dialog 135 "ｱﾄﾞﾚｽﾌﾞｯｸに追加": the candidates of a message, several
// selectable, filed under a name; the book is saved on a successful OK.
class AddToAddressBookDialog : public QDialog {
    Q_OBJECT
  public:
    AddToAddressBookDialog(Profile& profile, const std::string& candidates,
                           QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    QLineEdit* NameEdit() const { return name_; }
    void accept() override;

  private:
    Profile& profile_;
    AliasBook book_;
    std::vector<std::string> candidates_;
    QListWidget* list_;
    QLineEdit* name_;
};

// Sends an inserted text to a window now (the text lives for the call).
void DeliverInsert(QWidget* target, uint32_t message, const std::string& text);

}  // namespace mavo::compose
