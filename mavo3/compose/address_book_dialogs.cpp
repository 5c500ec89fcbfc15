/*
 * Runs three dialogs on the alias book, a list of names with their addresses kept in the profile.
 * Each loads its own copy at construction: the first edits it and saves on closing, the second
 * only reads it and hands addresses to its owner window, the third adds or replaces one entry and
 * saves on OK. Inserted text travels as a message number and a string pointer inside a
 * PostedEvent. In the first two a list row is also the book index, so list and book must keep the
 * same order.
 */
#include "mavo3/compose/address_book_dialogs.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "mavo3/compose/compose_fields.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/profile.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

// Gives the number to put into the two length messages; for other messages the text is empty.
std::string Limit(unsigned message) {
    if (message == res::kMsgAliasNameLength)
        return std::to_string(kAliasNameLimit);
    if (message == res::kMsgMailAddressLength)
        return std::to_string(kAliasAddressLimit);
    return {};
}

// "ｱﾄﾞﾚｽ(%s)を削除します。\nよろしいですか。"
std::string DeleteQuestion(const std::string& name) {
    return res::Sjis("ｱﾄﾞﾚｽ(") + name + res::Sjis(")を削除します。\nよろしいですか。");
}

}  // namespace

void DeliverInsert(QWidget* target, uint32_t message, const std::string& text) {
    if (!target)
        return;
    // The event carries a bare pointer into `text`. sendEvent() returns after the target has
    // handled it, so the pointer holds that long; a posted event could outlive the text, and a
    // target that keeps the text must copy it.
    qt::PostedEvent e(
        PostedMessage{qt::HandleOf(target), message, 0, reinterpret_cast<intptr_t>(text.c_str())});
    QCoreApplication::sendEvent(target, &e);
}

// ---------------------------------------------------------------------------
// 106

AddressBookDialog::AddressBookDialog(Profile& profile, RecipientsList* recipients,
                                     DirectoryLookup directory, QWidget* parent)
    : QDialog(parent),
      profile_(profile),
      recipients_(recipients),
      directory_(std::move(directory)) {
    setObjectName("AddressBookDialog");
    setWindowTitle(QStringLiteral("ｱﾄﾞﾚｽﾌﾞｯｸ"));
    book_.Load(profile_);

    list_ = new QListWidget;
    list_->setObjectName("aliases");
    qt::NameControl(list_, QStringLiteral("ｱﾄﾞﾚｽ名一覧"));
    count_ = new QLabel;
    count_->setObjectName("aliasCount");
    name_ = new QLineEdit;
    name_->setObjectName("aliasName");
    addresses_ = new QLineEdit;
    addresses_->setObjectName("addresses");

    QPushButton* up = qt::MakeButton(QStringLiteral("上へ"), "up");
    QPushButton* down = qt::MakeButton(QStringLiteral("下へ"), "down");
    QPushButton* remove = qt::MakeButton(QStringLiteral("削除(&D)"), "delete");
    QPushButton* toRecipients = qt::MakeButton(QStringLiteral("宛先登録(&S)"), "toRecipients");
    read_ = qt::MakeButton(QStringLiteral("読込(&R)..."), "readRecipients");
    QPushButton* search = qt::MakeButton(QStringLiteral("検索(&F)"), "search");
    QPushButton* add = qt::MakeButton(QStringLiteral("登録(&W)"), "register");
    QPushButton* close = qt::MakeButton(QStringLiteral("閉じる"), "close");

    connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { OnSelect(r); });
    connect(up, &QPushButton::clicked, this, [this] { OnMove(true); });
    connect(down, &QPushButton::clicked, this, [this] { OnMove(false); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(toRecipients, &QPushButton::clicked, this, [this] { OnToRecipients(); });
    connect(read_, &QPushButton::clicked, this, [this] { OnReadRecipients(); });
    connect(search, &QPushButton::clicked, this, [this] {
        // The message number the search hands over is not used here: found text goes to the
        // address field, whereas the picker passes the number on to its owner.
        if (directory_.search)
            directory_.search(this, [this](uint32_t, std::string text) { AppendAddress(text); });
    });
    connect(add, &QPushButton::clicked, this, [this] { OnRegister(); });
    // reject() leads to done(), which saves the book, so closing this way does not undo the edits.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(list_, 0, 0, 4, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(qt::LabelFor(count_, QStringLiteral("登録ｱﾄﾞﾚｽ数")));
    side->addWidget(count_);
    for (QPushButton* b : {up, down, remove, toRecipients})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(close);
    grid->addLayout(side, 0, 1, 4, 1);
    grid->addWidget(qt::LabelFor(name_, QStringLiteral("ｱﾄﾞﾚｽ名(&N):")), 4, 0);
    grid->addWidget(name_, 5, 0);
    grid->addWidget(add, 5, 1);
    grid->addWidget(qt::LabelFor(addresses_, QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽ(&A):")), 6, 0);
    grid->addWidget(addresses_, 7, 0);
    auto* fill = new QHBoxLayout;
    fill->addWidget(read_);
    fill->addWidget(search);
    grid->addLayout(fill, 7, 1);

    toRecipients->setEnabled(directory_.loaded);
    search->setEnabled(directory_.loaded);
    UpdateReadButton();
    Refresh(0);
}

// The read button needs a loaded directory and at least one recipient, so it is set again after
// OnToRecipients(), which may have added the first.
void AddressBookDialog::UpdateReadButton() {
    read_->setEnabled(directory_.loaded && recipients_ && !recipients_->Empty());
}

// Rebuilds count, list and fields from book_ and selects row k. A k outside the list, such as -1,
// or 0 for an empty book, leaves no selection and blank fields.
void AddressBookDialog::Refresh(int k) {
    count_->setText(qt::ToQ(book_.CountText()));
    // Clearing and filling could fire currentRowChanged, and so OnSelect(), while the list is half
    // built. With the signals blocked, the fields have to be filled by the direct call below.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (size_t i = 0; i < book_.Count(); ++i)
        list_->addItem(qt::TextToQ(book_.Get(i).name));
    name_->clear();
    addresses_->clear();
    if (k >= 0 && k < list_->count()) {
        list_->setCurrentRow(k);
        OnSelect(k);
    } else {
        list_->setCurrentRow(-1);
    }
}

void AddressBookDialog::OnSelect(int row) {
    if (row < 0 || row >= static_cast<int>(book_.Count()))
        return;
    name_->setText(qt::TextToQ(book_.Get(row).name));
    addresses_->setText(qt::TextToQ(book_.Get(row).addresses));
}

void AddressBookDialog::AppendAddress(const std::string& text) {
    addresses_->setText(qt::TextToQ(AppendAddresses(qt::TextFromQ(addresses_->text()), text)));
}

void AddressBookDialog::OnRegister() {
    const std::string name = qt::TextFromQ(name_->text());
    const std::string addresses = qt::TextFromQ(addresses_->text());
    // CheckAliasFields() gives 0 for valid fields, otherwise the message to show. The same number
    // decides which field is refused, so a new message about addresses has to be named here too.
    if (const unsigned m = CheckAliasFields(name, addresses)) {
        qt::RefuseField((m == res::kMsgMailAddressLength || m == res::kMsgAliasAddressBlank)
                            ? addresses_
                            : name_,
                        res::Message(m, Limit(m)));
        return;
    }
    const RegisterPlan plan = PlanRegister(book_, name);
    switch (plan.kind) {
        case RegisterPlan::Kind::Full:
            qt::ShowMessage(BookFullMessage(), MB_OK | MB_ICONEXCLAMATION);
            return;
        case RegisterPlan::Kind::Append:
            book_.Append({name, addresses});
            // A new entry goes to the end: with 5 entries before, it becomes row 5.
            Refresh(static_cast<int>(book_.Count()) - 1);
            return;
        case RegisterPlan::Kind::Duplicate:
            if (!qt::Ask(res::String(res::kMsgDuplicateAlias)))
                return;
            // Replaces the entry in its place, so the order of the book stays. Answering no keeps
            // the typed text for another try.
            book_.Replace(plan.index, {name, addresses});
            Refresh(static_cast<int>(plan.index));
            return;
    }
}

void AddressBookDialog::OnDelete() {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(book_.Count()))
        return;
    if (!qt::Ask(DeleteQuestion(book_.Get(row).name)))
        return;
    book_.Remove(row);
    // The row number stays and so selects the entry that moved up. After removing the last of 5,
    // min(4, 3) gives row 3; after the sole entry, min(0, -1) gives no selection.
    Refresh(std::min(row, static_cast<int>(book_.Count()) - 1));
}

void AddressBookDialog::OnMove(bool up) {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(book_.Count()))
        return;
    // There is no wrapping: the first entry cannot go up nor the last one down. Moving row 2 up
    // swaps 2 and 1 and selects 1, so repeated clicks carry on with the same entry.
    const int other = up ? row - 1 : row + 1;
    if (other < 0 || other >= static_cast<int>(book_.Count()))
        return;
    book_.Swap(row, other);
    Refresh(other);
}

void AddressBookDialog::OnToRecipients() {
    const int row = list_->currentRow();
    if (!recipients_ || row < 0 || row >= static_cast<int>(book_.Count()))
        return;
    if (recipients_->Add(RecipientsEntry(book_.Get(row))) == RecipientsList::AddResult::Full)
        qt::ShowMessage(RecipientsList::FullMessage(), MB_OK | MB_ICONEXCLAMATION);
    UpdateReadButton();
}

void AddressBookDialog::OnReadRecipients() {
    if (!recipients_)
        return;
    const RecipientsText r = AddressesFromRecipients(*recipients_);
    if (r.cut)
        qt::ShowMessage(res::String(res::kMsgRecipientsTooLong), MB_OK | MB_ICONEXCLAMATION);
    // Replaces what the field held, unlike AppendAddress(); a shortened text is put in as well,
    // after the warning.
    addresses_->setText(qt::TextToQ(r.text));
}

// accept() and reject() both end in done(), so saving here covers either way of closing.
void AddressBookDialog::done(int r) {
    book_.Save(profile_);
    QDialog::done(r);
}

bool AddressBookDialog::event(QEvent* e) {
    if (e->type() == qt::PostedEvent::Type()) {
        // For a refresh wParam is the row to select; for an append lParam points to text that must
        // live until this returns. A PostedEvent with another message counts as handled, without
        // effect.
        const PostedMessage& m = static_cast<qt::PostedEvent*>(e)->Message();
        if (m.message == MSG_ABOOK_REFRESH)
            Refresh(static_cast<int>(m.wParam));
        else if (m.message == MSG_ABOOK_APPEND_ADDRESS && m.lParam)
            AppendAddress(reinterpret_cast<const char*>(m.lParam));
        return true;
    }
    return QDialog::event(e);
}

// ---------------------------------------------------------------------------
// 107

AddressPickerDialog* AddressPickerDialog::OpenFor(QWidget* owner) {
    if (!owner)
        return nullptr;
    // Looks at direct children only, which is enough because the constructor makes the owner the
    // parent.
    for (QObject* c : owner->children()) {
        if (auto* d = qobject_cast<AddressPickerDialog*>(c))
            return d;
    }
    return nullptr;
}

AddressPickerDialog* AddressPickerDialog::Open(QWidget* owner, const Profile& profile,
                                               DirectoryLookup directory) {
    // Keeps to one picker per owner: an open one is brought forward with the book and directory it
    // was made with, and the arguments go unused. The picker is deleted on closing, so a later
    // call builds a new one from the current profile, and a caller must not use the pointer after
    // that.
    if (AddressPickerDialog* d = OpenFor(owner)) {
        d->show();
        d->raise();
        d->activateWindow();
        return d;
    }
    auto* d = new AddressPickerDialog(owner, profile, std::move(directory));
    // Beside its owner, on the right when there is room.
    const QRect r = owner->frameGeometry();
    d->adjustSize();
    // QRect::right() is the last column inside: an owner at x 100, 400 wide, has right 499, and
    // the picker starts at 500.
    d->move(r.right() + 1, r.top());
    d->show();
    return d;
}

AddressPickerDialog::AddressPickerDialog(QWidget* owner, const Profile& profile,
                                         DirectoryLookup directory)
    : QDialog(owner), owner_(owner), directory_(std::move(directory)) {
    setObjectName("AddressPickerDialog");
    setWindowTitle(QStringLiteral("ｱﾄﾞﾚｽﾌﾞｯｸ"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    book_.Load(profile);

    list_ = new QListWidget;
    list_->setObjectName("aliases");
    qt::NameControl(list_, QStringLiteral("ｱﾄﾞﾚｽ名一覧"));
    for (size_t i = 0; i < book_.Count(); ++i)
        list_->addItem(qt::TextToQ(book_.Get(i).name));
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    auto* count = new QLabel(qt::ToQ(book_.CountText()));
    count->setObjectName("aliasCount");

    struct InsertButton {
        const char* name;
        const char* text;
        uint32_t message;
    };
    const InsertButton inserts[] = {{"insertTo", "宛先へ(&T)", MSG_INSERT_TO},
                                    {"insertCc", "写しへ(&C)", MSG_INSERT_CC},
                                    {"insertBcc", "Bccへ(&B)", MSG_INSERT_BCC},
                                    {"insertReplyTo", "返信先へ(&R)", MSG_INSERT_REPLY_TO}};
    auto* side = new QVBoxLayout;
    side->addWidget(qt::LabelFor(count, QStringLiteral("登録ｱﾄﾞﾚｽ数")));
    side->addWidget(count);
    for (const InsertButton& i : inserts) {
        QPushButton* b = qt::MakeButton(QString::fromUtf8(i.text), i.name);
        // The click comes after `inserts` has gone out of scope, so the lambda gets its own copy
        // of the number.
        const uint32_t message = i.message;
        connect(b, &QPushButton::clicked, this, [this, message] { Insert(message); });
        side->addWidget(b);
    }
    QPushButton* search = qt::MakeButton(QStringLiteral("検索(&F)"), "search");
    search->setEnabled(directory_.loaded);
    connect(search, &QPushButton::clicked, this, [this] {
        if (!directory_.search)
            return;
        // Disabled for the length of the call, so the picker's buttons cannot be pressed during a
        // search.
        setEnabled(false);
        directory_.search(this, [this](uint32_t m, std::string text) { Deliver(m, text); });
        setEnabled(true);
    });
    side->addWidget(search);
    side->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addWidget(list_, 1);
    row->addLayout(side);
}

void AddressPickerDialog::Insert(uint32_t message) {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(book_.Count()))
        return;
    Deliver(message, book_.Get(row).addresses);
}

void AddressPickerDialog::Deliver(uint32_t message, const std::string& text) {
    DeliverInsert(owner_, message, text);
}

// ---------------------------------------------------------------------------
// 135

AddToAddressBookDialog::AddToAddressBookDialog(Profile& profile, const std::string& candidates,
                                               QWidget* parent)
    : QDialog(parent), profile_(profile) {
    setObjectName("AddToAddressBookDialog");
    setWindowTitle(QStringLiteral("ｱﾄﾞﾚｽﾌﾞｯｸに追加"));
    book_.Load(profile_);
    // accept() reads candidates_ by list row, so the list below is filled in the same order and
    // must stay unsorted.
    candidates_ = AddressCandidates(candidates);

    list_ = new QListWidget;
    list_->setObjectName("candidates");
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    int widest = 0;
    const QFontMetrics fm(list_->font());
    for (const std::string& c : candidates_) {
        list_->addItem(qt::TextToQ(c));
        widest = std::max(widest, fm.horizontalAdvance(qt::TextToQ(c)));
    }
    // Wide enough for the longest candidate, up to 600: 300 pixels of text with an average
    // character of 7 give 315, while 700 pixels give 600.
    list_->setMinimumWidth(std::min(600, widest + fm.averageCharWidth() + 8));
    name_ = new QLineEdit;
    name_->setObjectName("aliasName");

    auto* column = new QVBoxLayout(this);
    column->addWidget(qt::LabelFor(list_, QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽ候補（複数選択可）")));
    column->addWidget(list_, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(qt::LabelFor(name_, QStringLiteral("ｱﾄﾞﾚｽ名(&N):")));
    nameRow->addWidget(name_, 1);
    column->addLayout(nameRow);
    column->addLayout(qt::OkCancel(*this).layout);
}

// Checks the name, then the selection, then the book, and changes the book only after these have
// passed. Each refusal returns early and leaves the dialog open.
void AddToAddressBookDialog::accept() {
    const std::string name = qt::TextFromQ(name_->text());
    if (const unsigned m = CheckAliasName(name)) {
        qt::RefuseField(name_, res::Message(m, Limit(m)));
        return;
    }
    std::vector<std::string> selected;
    // Takes the selected rows in list order, 256 at most.
    for (int i = 0; i < list_->count() && selected.size() < 256; ++i) {
        if (list_->item(i)->isSelected())
            selected.push_back(candidates_[i]);
    }
    std::string joined;
    if (const unsigned m = JoinCandidates(selected, joined)) {
        qt::ShowMessage(res::String(m), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const RegisterPlan plan = PlanRegister(book_, name);
    switch (plan.kind) {
        case RegisterPlan::Kind::Full:
            qt::ShowMessage(BookFullMessage(), MB_OK | MB_ICONEXCLAMATION);
            return;
        case RegisterPlan::Kind::Append:
            book_.Append({name, joined});
            break;
        case RegisterPlan::Kind::Duplicate:
            if (!qt::Ask(res::String(res::kMsgDuplicateAlias)))
                return;
            book_.Replace(plan.index, {name, joined});
            break;
    }
    // Saved here and not on closing, because a failed save has to keep the dialog open.
    if (!book_.Save(profile_)) {
        qt::ShowMessage(res::String(res::kMsgFileOpenFailed), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}

}  // namespace mavo::compose
