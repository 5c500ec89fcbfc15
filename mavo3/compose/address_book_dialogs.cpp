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
#include "platform/profile.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

constexpr unsigned kMsgFileOpenFailed = 201;

QPushButton* MakeButton(const char* text, const char* name, int id) {
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(QString::number(id));
    b->setAccessibleName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeLabel(const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text));
    l->setBuddy(buddy);
    return l;
}

std::string Limit(unsigned message) {
    if (message == kMsgAliasNameTooLong)
        return std::to_string(kAliasNameLimit);
    if (message == kMsgAliasAddressTooLong)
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
    setObjectName("106");
    setWindowTitle(QStringLiteral("ｱﾄﾞﾚｽﾌﾞｯｸ"));
    book_.Load(profile_);

    list_ = new QListWidget;
    list_->setObjectName("1010");
    list_->setAccessibleName(QStringLiteral("ｱﾄﾞﾚｽ名一覧"));
    count_ = new QLabel;
    count_->setObjectName("1046");
    count_->setAccessibleName(QStringLiteral("登録ｱﾄﾞﾚｽ数"));
    name_ = new QLineEdit;
    name_->setObjectName("1008");
    name_->setAccessibleName(QStringLiteral("ｱﾄﾞﾚｽ名"));
    addresses_ = new QLineEdit;
    addresses_->setObjectName("1041");
    addresses_->setAccessibleName(QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽ"));

    buttons_[1070] = MakeButton("上へ", "上へ", 1070);
    buttons_[1071] = MakeButton("下へ", "下へ", 1071);
    buttons_[1005] = MakeButton("削除(&D)", "削除", 1005);
    buttons_[1006] = MakeButton("宛先登録(&S)", "宛先登録", 1006);
    buttons_[1042] = MakeButton("読込(&R)...", "読込", 1042);
    buttons_[1013] = MakeButton("検索(&F)", "検索", 1013);
    buttons_[1012] = MakeButton("登録(&W)", "登録", 1012);
    buttons_[2] = MakeButton("閉じる", "閉じる", 2);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { OnSelect(r); });
    connect(buttons_[1070], &QPushButton::clicked, this, [this] { OnMove(true); });
    connect(buttons_[1071], &QPushButton::clicked, this, [this] { OnMove(false); });
    connect(buttons_[1005], &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(buttons_[1006], &QPushButton::clicked, this, [this] { OnToRecipients(); });
    connect(buttons_[1042], &QPushButton::clicked, this, [this] { OnReadRecipients(); });
    connect(buttons_[1013], &QPushButton::clicked, this, [this] {
        if (directory_.search)
            directory_.search(this, [this](uint32_t, std::string text) { AppendAddress(text); });
    });
    connect(buttons_[1012], &QPushButton::clicked, this, [this] { OnRegister(); });
    connect(buttons_[2], &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(list_, 0, 0, 4, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("登録ｱﾄﾞﾚｽ数")));
    side->addWidget(count_);
    for (int id : {1070, 1071, 1005, 1006})
        side->addWidget(buttons_[id]);
    side->addStretch();
    side->addWidget(buttons_[2]);
    grid->addLayout(side, 0, 1, 4, 1);
    grid->addWidget(MakeLabel("ｱﾄﾞﾚｽ名(&N):", name_), 4, 0);
    grid->addWidget(name_, 5, 0);
    grid->addWidget(buttons_[1012], 5, 1);
    grid->addWidget(MakeLabel("ﾒｰﾙｱﾄﾞﾚｽ(&A):", addresses_), 6, 0);
    grid->addWidget(addresses_, 7, 0);
    auto* fill = new QHBoxLayout;
    fill->addWidget(buttons_[1042]);
    fill->addWidget(buttons_[1013]);
    grid->addLayout(fill, 7, 1);

    buttons_[1006]->setEnabled(directory_.loaded);
    buttons_[1013]->setEnabled(directory_.loaded);
    UpdateReadButton();
    Refresh(0);
}

QPushButton* AddressBookDialog::Button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

int AddressBookDialog::Ask(const std::string& text, unsigned type) {
    return ShowMessageBox(qt::HandleOf(this), text, std::string(), type);
}

void AddressBookDialog::UpdateReadButton() {
    buttons_[1042]->setEnabled(directory_.loaded && recipients_ && !recipients_->Empty());
}

void AddressBookDialog::Refresh(int k) {
    count_->setText(qt::ToQ(book_.CountText()));
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (size_t i = 0; i < book_.Count(); ++i)
        list_->addItem(qt::ToQ(book_.Get(i).name));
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
    name_->setText(qt::ToQ(book_.Get(row).name));
    addresses_->setText(qt::ToQ(book_.Get(row).addresses));
}

void AddressBookDialog::AppendAddress(const std::string& text) {
    addresses_->setText(qt::ToQ(AppendAddresses(qt::FromQ(addresses_->text()), text)));
}

void AddressBookDialog::OnRegister() {
    const std::string name = qt::FromQ(name_->text());
    const std::string addresses = qt::FromQ(addresses_->text());
    if (const unsigned m = CheckAliasFields(name, addresses)) {
        Ask(MessageText(m, Limit(m)), MB_OK | MB_ICONEXCLAMATION);
        QLineEdit* e =
            (m == kMsgAliasAddressTooLong || m == kMsgAliasAddressBlank) ? addresses_ : name_;
        e->setFocus();
        e->selectAll();
        return;
    }
    const RegisterPlan plan = PlanRegister(book_, name);
    switch (plan.kind) {
        case RegisterPlan::Kind::Full:
            Ask(BookFullMessage(), MB_OK | MB_ICONEXCLAMATION);
            return;
        case RegisterPlan::Kind::Append:
            book_.Append({name, addresses});
            Refresh(static_cast<int>(book_.Count()) - 1);
            return;
        case RegisterPlan::Kind::Duplicate:
            if (Ask(res::String(kMsgDuplicateAlias), MB_YESNO | MB_ICONQUESTION) == IDNO)
                return;
            book_.Replace(plan.index, {name, addresses});
            Refresh(static_cast<int>(plan.index));
            return;
    }
}

void AddressBookDialog::OnDelete() {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(book_.Count()))
        return;
    if (Ask(DeleteQuestion(book_.Get(row).name), MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    book_.Remove(row);
    Refresh(std::min(row, static_cast<int>(book_.Count()) - 1));
}

void AddressBookDialog::OnMove(bool up) {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(book_.Count()))
        return;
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
        Ask(RecipientsList::FullMessage(), MB_OK | MB_ICONEXCLAMATION);
    UpdateReadButton();
}

void AddressBookDialog::OnReadRecipients() {
    if (!recipients_)
        return;
    const RecipientsText r = AddressesFromRecipients(*recipients_);
    if (r.cut)
        Ask(res::String(kMsgRecipientsTooLong), MB_OK | MB_ICONEXCLAMATION);
    addresses_->setText(qt::ToQ(r.text));
}

void AddressBookDialog::done(int r) {
    book_.Save(profile_);
    QDialog::done(r);
}

bool AddressBookDialog::event(QEvent* e) {
    if (e->type() == qt::PostedEvent::Type()) {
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
    for (QObject* c : owner->children()) {
        if (auto* d = qobject_cast<AddressPickerDialog*>(c))
            return d;
    }
    return nullptr;
}

AddressPickerDialog* AddressPickerDialog::Open(QWidget* owner, const Profile& profile,
                                               DirectoryLookup directory) {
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
    d->move(r.right() + 1, r.top());
    d->show();
    return d;
}

AddressPickerDialog::AddressPickerDialog(QWidget* owner, const Profile& profile,
                                         DirectoryLookup directory)
    : QDialog(owner), owner_(owner), directory_(std::move(directory)) {
    setObjectName("107");
    setWindowTitle(QStringLiteral("ｱﾄﾞﾚｽﾌﾞｯｸ"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    book_.Load(profile);

    list_ = new QListWidget;
    list_->setObjectName("1010");
    list_->setAccessibleName(QStringLiteral("ｱﾄﾞﾚｽ名一覧"));
    for (size_t i = 0; i < book_.Count(); ++i)
        list_->addItem(qt::ToQ(book_.Get(i).name));
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    auto* count = new QLabel(qt::ToQ(book_.CountText()));
    count->setObjectName("1046");
    count->setAccessibleName(QStringLiteral("登録ｱﾄﾞﾚｽ数"));

    struct InsertButton {
        int id;
        const char* text;
        const char* name;
        uint32_t message;
    };
    const InsertButton inserts[] = {{1074, "宛先へ(&T)", "宛先へ", MSG_INSERT_TO},
                                    {1073, "写しへ(&C)", "写しへ", MSG_INSERT_CC},
                                    {1091, "Bccへ(&B)", "Bccへ", MSG_INSERT_BCC},
                                    {1092, "返信先へ(&R)", "返信先へ", MSG_INSERT_REPLY_TO}};
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("登録ｱﾄﾞﾚｽ数")));
    side->addWidget(count);
    for (const InsertButton& i : inserts) {
        QPushButton* b = MakeButton(i.text, i.name, i.id);
        buttons_[i.id] = b;
        const uint32_t message = i.message;
        connect(b, &QPushButton::clicked, this, [this, message] { Insert(message); });
        side->addWidget(b);
    }
    QPushButton* search = MakeButton("検索(&F)", "検索", 1013);
    buttons_[1013] = search;
    search->setEnabled(directory_.loaded);
    connect(search, &QPushButton::clicked, this, [this] {
        if (!directory_.search)
            return;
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

QPushButton* AddressPickerDialog::Button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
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
    setObjectName("135");
    setWindowTitle(QStringLiteral("ｱﾄﾞﾚｽﾌﾞｯｸに追加"));
    book_.Load(profile_);
    candidates_ = AddressCandidates(candidates);

    list_ = new QListWidget;
    list_->setObjectName("1041");
    list_->setAccessibleName(QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽ候補（複数選択可）"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    int widest = 0;
    const QFontMetrics fm(list_->font());
    for (const std::string& c : candidates_) {
        list_->addItem(qt::ToQ(c));
        widest = std::max(widest, fm.horizontalAdvance(qt::ToQ(c)));
    }
    list_->setMinimumWidth(std::min(600, widest + fm.averageCharWidth() + 8));
    name_ = new QLineEdit;
    name_->setObjectName("1008");
    name_->setAccessibleName(QStringLiteral("ｱﾄﾞﾚｽ名"));
    QPushButton* ok = MakeButton("OK", "OK", 1);
    ok->setDefault(true);
    QPushButton* cancel = MakeButton("ｷｬﾝｾﾙ", "ｷｬﾝｾﾙ", 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(MakeLabel("ﾒｰﾙｱﾄﾞﾚｽ候補（複数選択可）", list_));
    column->addWidget(list_, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(MakeLabel("ｱﾄﾞﾚｽ名(&N):", name_));
    nameRow->addWidget(name_, 1);
    column->addLayout(nameRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
}

int AddToAddressBookDialog::Ask(const std::string& text, unsigned type) {
    return ShowMessageBox(qt::HandleOf(this), text, std::string(), type);
}

void AddToAddressBookDialog::accept() {
    const std::string name = qt::FromQ(name_->text());
    if (const unsigned m = CheckAliasName(name)) {
        Ask(MessageText(m, Limit(m)), MB_OK | MB_ICONEXCLAMATION);
        name_->setFocus();
        name_->selectAll();
        return;
    }
    std::vector<std::string> selected;
    for (int i = 0; i < list_->count() && selected.size() < 256; ++i) {
        if (list_->item(i)->isSelected())
            selected.push_back(candidates_[i]);
    }
    std::string joined;
    if (const unsigned m = JoinCandidates(selected, joined)) {
        Ask(res::String(m), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const RegisterPlan plan = PlanRegister(book_, name);
    switch (plan.kind) {
        case RegisterPlan::Kind::Full:
            Ask(BookFullMessage(), MB_OK | MB_ICONEXCLAMATION);
            return;
        case RegisterPlan::Kind::Append:
            book_.Append({name, joined});
            break;
        case RegisterPlan::Kind::Duplicate:
            if (Ask(res::String(kMsgDuplicateAlias), MB_YESNO | MB_ICONQUESTION) == IDNO)
                return;
            book_.Replace(plan.index, {name, joined});
            break;
    }
    if (!book_.Save(profile_)) {
        Ask(res::String(kMsgFileOpenFailed), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}

}  // namespace mavo::compose
