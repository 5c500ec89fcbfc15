/*
 * Asks for a folder name, for a new folder or for a rename, and returns it once it passes the
 * checks. An old name passed to Run selects the rename form, and an empty one the form for a new
 * folder. accept checks the length first and then the name itself, and the window closes when both
 * pass. Creating or renaming the folder is left to the caller.
 */
#include "mavo3/app/folder_name_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "mavo3/app/field_check.h"
#include "mavo3/app/field_length.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/store_messages.h"
#include "platform/encoding.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo {

FolderNameDialog::FolderNameDialog(QWidget* parent, const std::string& oldName) : QDialog(parent) {
    const bool rename = !oldName.empty();
    setObjectName(rename ? "RenameFolderDialog" : "NewFolderDialog");
    setWindowTitle(QString::fromUtf8(rename ? "ﾌｫﾙﾀﾞ名の変更" : "新規ﾌｫﾙﾀﾞ作成"));
    auto* layout = new QVBoxLayout(this);
    if (rename) {
        // The old name is put in upper case for display alone; oldName itself is not changed.
        auto* old = new QLabel(
            QString::fromUtf8("変更前ﾌｫﾙﾀﾞ名:") + "  " + qt::ToQ(SjisUpper(oldName)), this);
        old->setObjectName("oldName");
        layout->addWidget(old);
    }
    name_ = new QLineEdit(this);
    name_->setObjectName("folderName");
    layout->addWidget(qt::LabelFor(name_,
                                   QString::fromUtf8(rename ? "変更後ﾌｫﾙﾀﾞ名を入力してください。"
                                                            : "ﾌｫﾙﾀﾞ名を入力してください。"),
                                   this));
    layout->addWidget(name_);
    layout->addLayout(qt::OkCancel(*this).layout);
    name_->setFocus();
}

std::string FolderNameDialog::Name() const {
    return FieldText(name_);
}

void FolderNameDialog::accept() {
    // CheckFieldLength has already refused the field when it returns false, so returning is enough
    // to keep the window open.
    if (!CheckFieldLength(name_, store::kMaxFolderNameBytes, res::kMsgFolderNameLength))
        return;
    // BadName is the one result refused here. Another result lets the dialog close, so the caller
    // still has to handle what the store reports.
    if (store::CheckFolderName(Name()) == store::FolderResult::BadName) {
        qt::RefuseField(name_, store::BadNameText());
        return;
    }
    QDialog::accept();
}

std::optional<std::string> FolderNameDialog::Run(QWidget* parent, const std::string& oldName) {
    FolderNameDialog dialog(parent, oldName);
    if (qt::ExecModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // The dialog is hidden but not yet destroyed, so its field can still be read.
    return dialog.Name();
}

}  // namespace mavo
