/*
 * Edits the shortcuts of a KeyTable owned by the caller, directly and without a working copy, so
 * closing the dialog undoes nothing. The modifier boxes decide which keys are listed, Assign
 * combines the selected command, key and modifiers into one request, and the table decides whether
 * to accept it. However the dialog is closed, done runs the relabel callback once the edits are
 * over.
 */
#include "mavo3/prefs/key_customize_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "mavo3/prefs/prefs_messages.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo::prefs {

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

KeyCustomizeDialog::KeyCustomizeDialog(QWidget* parent, KeyTable& table,
                                       std::function<void()> relabelMenus)
    : QDialog(parent), table_(table), relabel_(std::move(relabelMenus)) {
    setObjectName("KeyCustomizeDialog");
    setWindowTitle(U("ｷｰｶｽﾀﾏｲｽﾞ"));
    auto* top = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    commands_ = new QListWidget(this);
    commands_->setObjectName("commands");
    // Rows are added in table order because ShowCurrent and Assign use the row number as the entry
    // index.
    for (int i = 0; i < table_.Size(); ++i) {
        commands_->addItem(qt::ToQ(table_.Description(i)));
    }
    left->addWidget(qt::LabelFor(commands_, U("ｺﾏﾝﾄﾞ"), this));
    left->addWidget(commands_);
    auto* currentBox = new QGroupBox(U("現在の設定"), this);
    auto* currentLayout = new QHBoxLayout(currentBox);
    current_ = new QLabel(currentBox);
    current_->setObjectName("current");
    qt::NameControl(current_, U("現在の設定"));
    currentLayout->addWidget(current_);
    left->addWidget(currentBox);
    top->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    keys_ = new QListWidget(this);
    keys_->setObjectName("keys");
    right->addWidget(qt::LabelFor(keys_, U("ｷｰ設定"), this));
    right->addWidget(keys_);
    auto check = [&](const char* name, const char* label) {
        auto* c = new QCheckBox(U(label), this);
        c->setObjectName(name);
        qt::NameControl(c, c->text());
        connect(c, &QCheckBox::toggled, this, [this] { RefillKeys(); });
        right->addWidget(c);
        return c;
    };
    shift_ = check("shift", "Shift");
    ctrl_ = check("ctrl", "Ctrl");
    alt_ = check("alt", "Alt");
    auto button = [&](const char* name, const char* label) {
        auto* b = qt::MakeButton(U(label), name, this);
        right->addWidget(b);
        return b;
    };
    connect(button("assign", "設定(&S)"), &QPushButton::clicked, this, [this] { Assign(); });
    connect(button("defaults", "ﾃﾞﾌｫﾙﾄ(&D)"), &QPushButton::clicked, this,
            [this] { RestoreDefaults(); });
    // reject leads to done, which does the relabelling.
    connect(button("close", "閉じる"), &QPushButton::clicked, this, [this] { reject(); });
    top->addLayout(right, 1);

    connect(commands_, &QListWidget::currentRowChanged, this, [this] { ShowCurrent(); });
    // The first fill has to wait until all three boxes exist, since Modifiers reads each of them.
    RefillKeys();
}

void KeyCustomizeDialog::Run(QWidget* parent, KeyTable& table, std::function<void()> relabelMenus) {
    KeyCustomizeDialog dialog(parent, table, std::move(relabelMenus));
    // The result is ignored because accepted changes are already in the table.
    qt::ExecModal(dialog);
}

uint8_t KeyCustomizeDialog::Modifiers() const {
    // The bits match those stored in the entries: Ctrl and Alt ticked give 4 | 2 = 6.
    return static_cast<uint8_t>((shift_->isChecked() ? kShift : 0) |
                                (ctrl_->isChecked() ? kCtrl : 0) | (alt_->isChecked() ? kAlt : 0));
}

// The key list for the modifiers ticked; the key chosen stays chosen when it
// is still offered.
void KeyCustomizeDialog::RefillKeys() {
    int chosen = keys_->currentRow();
    // The key code is taken from the old choices_ before it is replaced, as row numbers may mean
    // nothing in the new list. Key 0 means none and matches no key offered.
    uint8_t key = chosen >= 0 && chosen < static_cast<int>(choices_.size())
                      ? choices_[static_cast<size_t>(chosen)].key
                      : 0;
    // choices_ and the rows of keys_ must stay in step, because a row is turned back into a key
    // code through choices_.
    choices_ = KeyChoices(Modifiers());
    keys_->clear();
    int again = -1;
    for (size_t i = 0; i < choices_.size(); ++i) {
        keys_->addItem(qt::ToQ(choices_[i].name));
        if (choices_[i].key == key) {
            again = static_cast<int>(i);
        }
    }
    // If the key is gone, no row is selected: "A" chosen with Ctrl disappears when Ctrl is
    // unticked and neither it nor Alt remains.
    keys_->setCurrentRow(again);
}

void KeyCustomizeDialog::ShowCurrent() {
    int row = commands_->currentRow();
    // With no command selected the row is -1, and the label is cleared instead of reading the
    // table.
    current_->setText(row >= 0 && row < table_.Size() ? qt::ToQ(table_.Shortcut(row)) : QString());
}

void KeyCustomizeDialog::Assign() {
    int row = keys_->currentRow();
    uint8_t key = row >= 0 && row < static_cast<int>(choices_.size())
                      ? choices_[static_cast<size_t>(row)].key
                      : 0;
    // A missing command (-1) or key (0) is passed on as it is; the table turns it into a refusal
    // with its own message. A refusal leaves the table unchanged and the dialog open.
    AssignResult r = table_.Assign(commands_->currentRow(), key, Modifiers());
    if (r != AssignResult::kAssigned) {
        qt::ShowMessage(AssignMessage(r), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ShowCurrent();
}

void KeyCustomizeDialog::RestoreDefaults() {
    // Resets every entry, not just the selected one.
    table_.SetDefaults();
    ShowCurrent();
}

void KeyCustomizeDialog::done(int result) {
    // The callback may be empty, and calling an empty std::function would throw.
    if (relabel_) {
        relabel_();
    }
    QDialog::done(result);
}

}  // namespace mavo::prefs
