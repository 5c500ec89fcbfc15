/*
 * Lets the user tick server folders and gives back the server names of those ticked. The
 * constructor makes one list line per row, in the order of the rows; after OK, Run() calls
 * Chosen(), which reads the ticks back by line number. The list must therefore not be sorted or
 * changed in between.
 */
#include "mavo3/app/server_folders_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"

namespace mavo {

ServerFoldersDialog::ServerFoldersDialog(QWidget* parent, const std::vector<ServerFolderRow>& rows)
    : QDialog(parent), rows_(rows) {
    setObjectName("ServerFoldersDialog");
    setWindowTitle(QString::fromUtf8("ｻｰﾊﾞｰのﾌｫﾙﾀﾞ"));
    qt::NameControl(this, windowTitle());
    list_ = new QListWidget(this);
    list_->setObjectName("serverFolders");
    for (const ServerFolderRow& r : rows_) {
        auto* item = new QListWidgetItem(QString::fromStdString(r.label), list_);
        // A row that is not enabled still shows its tick, but greyed and beyond the user's reach.
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
        if (r.enabled)
            flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        item->setFlags(flags);
        item->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
    }
    auto* layout = new QVBoxLayout(this);
    auto* label = qt::LabelFor(
        list_, QString::fromUtf8("ﾛｰｶﾙのﾌｫﾙﾀﾞと同期するﾌｫﾙﾀﾞを選んでください(&F):"), this);
    layout->addWidget(label);
    layout->addWidget(list_);
    auto* note = new QLabel(
        QString::fromUtf8("選んだﾌｫﾙﾀﾞは、ｻｰﾊﾞｰ名の付いたﾌｫﾙﾀﾞとしてﾒｰﾙ読込のたびに同期します。"),
        this);
    note->setObjectName("serverFoldersNote");
    note->setWordWrap(true);
    qt::NameControl(note, note->text());
    layout->addWidget(note);
    layout->addLayout(qt::OkCancel(*this).layout);
    qt::NameControls(*this);
    resize(380, 360);
}

std::vector<std::string> ServerFoldersDialog::Chosen() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_->count(); ++i) {
        const ServerFolderRow& r = rows_[static_cast<size_t>(i)];
        // INBOX is left out even when ticked, by exact spelling. With INBOX and "Work" ticked and
        // "Old" not, the result is {"Work"}.
        if (r.server != "INBOX" && list_->item(i)->checkState() == Qt::Checked)
            out.push_back(r.server);
    }
    return out;
}

std::optional<std::vector<std::string>> ServerFoldersDialog::Run(
    QWidget* parent, const std::vector<ServerFolderRow>& rows) {
    ServerFoldersDialog dialog(parent, rows);
    // Cancel gives nullopt, while OK without a tick gives an empty list, so the caller can tell
    // the two apart.
    if (qt::ExecModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

}  // namespace mavo
