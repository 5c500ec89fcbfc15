/*
 * Lets the user edit a list of auto-save rules through one row of fields per condition and a list
 * box that mirrors the rules. The list belongs to the caller and is changed in place by Add,
 * Change and Delete, so there is no way to cancel those edits; only the case flag waits until the
 * dialog closes. After each edit Refill rebuilds the list box and selects a row, which in turn
 * makes ShowRule load that rule into the fields. Add and Change read the fields and pass them
 * through Check before they touch the list.
 */
#include "mavo3/prefs/auto_save_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/auto_save_edit.h"
#include "mavo3/store/auto_save_filing.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/store_messages.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo::prefs {

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::string Text(const QComboBox* c) {
    return qt::FromQ(c->currentText());
}
std::string Text(const QLineEdit* e) {
    return qt::FromQ(e->text());
}

}  // namespace

AutoSaveDialog::AutoSaveDialog(QWidget* parent, store::AutoSaveList& list,
                               const store::HomeLayout& home)
    : QDialog(parent), list_(list) {
    setObjectName("AutoSaveDialog");
    setWindowTitle(U("自動保存定義ﾘｽﾄ設定"));

    auto* top = new QVBoxLayout(this);
    rules_ = new QListWidget(this);
    rules_->setObjectName("rules");
    qt::NameControl(rules_, U("自動保存定義ﾘｽﾄ"));
    rules_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rules_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    top->addWidget(rules_);

    auto* row = new QHBoxLayout;
    auto* countBox = new QGroupBox(U("定義数"), this);
    auto* countLayout = new QHBoxLayout(countBox);
    count_ = new QLabel(countBox);
    count_->setObjectName("count");
    qt::NameControl(count_, U("定義数"));
    countLayout->addWidget(count_);
    row->addWidget(countBox);
    caseSensitive_ = new QCheckBox(U("大小文字区別"), this);
    caseSensitive_->setObjectName("caseSensitive");
    qt::NameControl(caseSensitive_, caseSensitive_->text());
    caseSensitive_->setChecked(list_.CaseSensitive());
    row->addWidget(caseSensitive_);
    row->addStretch();
    top->addLayout(row);

    auto* grid = new QGridLayout;
    auto headerCombo = [&](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setEditable(true);
        // Typed header names are accepted as text but are not added to the offered ones.
        c->setInsertPolicy(QComboBox::NoInsert);
        for (const std::string& h : store::OfferedHeaderNames()) {
            c->addItem(qt::ToQ(h));
        }
        // Adding items to an empty combo box selects the first one; without this reset the fields
        // would start with a header the user never chose.
        c->setCurrentIndex(-1);
        c->setEditText({});
        return c;
    };
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    // Each pair takes two columns, the label in col and its field in col + 1, so callers pass 0 or
    // 2.
    auto place = [&](int r, int col, const QString& label, QWidget* w) {
        grid->addWidget(qt::LabelFor(w, label, this), r, col);
        grid->addWidget(w, r, col + 1);
    };
    header_ = headerCombo("header");
    keyword_ = edit("keyword");
    folder_ = new QComboBox(this);
    folder_->setObjectName("folder");
    folder_->setEditable(true);
    folder_->setInsertPolicy(QComboBox::NoInsert);
    header2_ = headerCombo("header2");
    keyword2_ = edit("keyword2");
    header3_ = headerCombo("header3");
    keyword3_ = edit("keyword3");
    place(0, 0, U("ﾍｯﾀﾞ名(&H):"), header_);
    place(0, 2, U("ｷｰﾜｰﾄﾞ(&K):"), keyword_);
    place(1, 0, U("ﾌｫﾙﾀﾞ(&F):"), folder_);
    place(2, 0, U("ﾍｯﾀﾞ名2:"), header2_);
    place(2, 2, U("ｷｰﾜｰﾄﾞ2:"), keyword2_);
    place(3, 0, U("ﾍｯﾀﾞ名3:"), header3_);
    place(3, 2, U("ｷｰﾜｰﾄﾞ3:"), keyword3_);
    top->addLayout(grid);

    // The folder files of the home directory, sorted, without the outbox.
    store::FolderList folders;
    // The folder list is needed only here: the names are copied out of it, and a folder created
    // while the dialog is open does not show up.
    folders.Reload(home);
    std::vector<std::string> names;
    for (const std::string& n : folders.Names()) {
        if (n != store::SystemFolderName(store::kOutbox)) {
            names.push_back(n);
        }
    }
    // Sorted as stored strings, byte by byte, before they are converted for display.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        folder_->addItem(qt::ToQ(n));
    }
    folder_->setCurrentIndex(-1);
    folder_->setEditText({});

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* label) {
        auto* b = qt::MakeButton(U(label), name, this);
        buttons->addWidget(b);
        return b;
    };
    connect(button("add", "追加(&A)"), &QPushButton::clicked, this, [this] { Add(); });
    connect(button("change", "変更(&C)"), &QPushButton::clicked, this, [this] { Change(); });
    connect(button("delete", "削除(&D)"), &QPushButton::clicked, this, [this] { Delete(); });
    connect(button("close", "閉じる"), &QPushButton::clicked, this, [this] { reject(); });
    top->addLayout(buttons);

    // Connected before the first Refill, so that selecting row 0 there already fills the fields
    // with the first rule.
    connect(rules_, &QListWidget::currentRowChanged, this, [this](int r) { ShowRule(r); });
    Refill(0);
}

bool AutoSaveDialog::Run(QWidget* parent, store::AutoSaveList& list,
                         const store::HomeLayout& home) {
    // The try block covers building the dialog as well as running it. When memory runs out the
    // dialog is destroyed before the message appears; edits made up to then remain in the caller's
    // list.
    try {
        AutoSaveDialog dialog(parent, list, home);
        qt::ExecModal(dialog);
        return true;
    } catch (const std::bad_alloc&) {
        qt::ShowMessage(res::String(res::kMsgNoMemory), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
}

void AutoSaveDialog::Refill(int select) {
    // Clearing and filling would otherwise report row changes and make ShowRule overwrite the
    // fields while the list box is half built.
    QSignalBlocker block(rules_);
    rules_->clear();
    for (const store::AutoSaveRule& r : list_.Rules()) {
        rules_->addItem(qt::ToQ(store::RuleLine(r)));
    }
    count_->setText(QString::fromStdString(store::RuleCountText(list_.Count())));
    // Signals must be back on before the row is set, as ShowRule depends on currentRowChanged. The
    // rebuilt list has no current row, so even the same number as before counts as a change.
    block.unblock();
    // A select outside the list, such as 0 or -1 for an empty one, leaves no row selected and the
    // fields untouched.
    if (select >= 0 && select < list_.Count()) {
        rules_->setCurrentRow(select);
    }
}

store::AutoSaveRule AutoSaveDialog::Fields() const {
    // The values are matched by position, so this order has to follow that of the rule's members.
    return {Text(header_),   Text(keyword_), Text(folder_),  Text(header2_),
            Text(keyword2_), Text(header3_), Text(keyword3_)};
}

void AutoSaveDialog::ShowRule(int row) {
    // The list box reports -1 when no row is current; the fields then keep their text.
    if (row < 0 || row >= list_.Count()) {
        return;
    }
    const store::AutoSaveRule& r = list_.Rule(row);
    header_->setEditText(qt::ToQ(r.header));
    keyword_->setText(qt::ToQ(r.keyword));
    folder_->setEditText(qt::ToQ(r.folder));
    header2_->setEditText(qt::ToQ(r.header2));
    keyword2_->setText(qt::ToQ(r.keyword2));
    header3_->setEditText(qt::ToQ(r.header3));
    keyword3_->setText(qt::ToQ(r.keyword3));
}

void AutoSaveDialog::ClearFields() {
    for (QComboBox* c : {header_, folder_, header2_, header3_}) {
        c->setEditText({});
    }
    for (QLineEdit* e : {keyword_, keyword2_, keyword3_}) {
        e->clear();
    }
}

bool AutoSaveDialog::Check(const store::AutoSaveRule& rule) {
    // The store decides whether the rule is valid and names the first thing to correct; the switch
    // only maps that answer to the widget that holds the text.
    store::RuleCheck c = store::CheckRule(rule);
    if (c.Ok()) {
        return true;
    }
    QWidget* field = nullptr;
    switch (c.field) {
        case store::RuleField::Header:
            field = header_;
            break;
        case store::RuleField::Keyword:
            field = keyword_;
            break;
        case store::RuleField::Folder:
            field = folder_;
            break;
        case store::RuleField::Header2:
            field = header2_;
            break;
        case store::RuleField::Keyword2:
            field = keyword2_;
            break;
        case store::RuleField::Header3:
            field = header3_;
            break;
        case store::RuleField::Keyword3:
            field = keyword3_;
            break;
        case store::RuleField::None:
            break;
    }
    qt::RefuseField(field,
                    res::Message(c.message, c.limit ? std::to_string(c.limit) : std::string()));
    return false;
}

void AutoSaveDialog::Add() {
    store::AutoSaveRule rule = Fields();
    if (!Check(rule)) {
        return;
    }
    // Tested after the fields, so a faulty rule is reported as such even when the list is full.
    if (list_.Full()) {
        qt::ShowMessage(store::TooManyRulesText(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    list_.Add(std::move(rule));
    // Selecting the new last row loads its rule into the fields, so ClearFields has to come
    // afterwards to leave them empty for the next entry. The row itself stays selected.
    Refill(list_.Count() - 1);
    ClearFields();
}

void AutoSaveDialog::Change() {
    store::AutoSaveRule rule = Fields();
    if (!Check(rule)) {
        return;
    }
    // The fields have been checked by now, so a wrong entry is reported before a missing
    // selection. The row must be valid before Replace uses it as an index.
    int row = rules_->currentRow();
    if (row < 0 || row >= list_.Count()) {
        qt::ShowMessage(res::String(res::kMsgNoChangeTarget), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    list_.Replace(row, std::move(rule));
    // Rebuilds the line from the stored rule and keeps the same row selected; as in Add, the
    // fields are emptied last.
    Refill(row);
    ClearFields();
}

void AutoSaveDialog::Delete() {
    int row = rules_->currentRow();
    // Without a selection nothing is asked and nothing happens, unlike Change, which shows a
    // message.
    if (row < 0 || row >= list_.Count()) {
        return;
    }
    if (!qt::Ask(res::String(res::kMsgRuleDeleteAsk))) {
        return;
    }
    list_.Remove(row);
    // The selection moves to the rule that took the place of the deleted one, or to the new last
    // one: with 3 rules, deleting row 0 selects 0 and deleting row 2 selects 1. Deleting the only
    // rule gives -1, so no row is selected and the fields keep its text.
    Refill(std::min(row, list_.Count() - 1));
}

void AutoSaveDialog::done(int result) {
    // The Close button, the Escape key and the window's own close all arrive here through
    // reject(), so the flag is stored whichever way the dialog ends. Until then the list holds the
    // old flag.
    list_.SetCaseSensitive(caseSensitive_->isChecked());
    QDialog::done(result);
}

}  // namespace mavo::prefs
