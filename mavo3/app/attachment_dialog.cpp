/*
 * Lists the attachment names and returns the row chosen. Rows are added in the order of the names,
 * so a row is also the index into the caller's vector. accept refuses OK while nothing is chosen,
 * so Run returns an actual row whenever the dialog was accepted.
 */
#include "mavo3/app/attachment_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "mavo3/app/message_box.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo {
AttachmentDialog::AttachmentDialog(QWidget* parent, const std::vector<std::string>& names)
    : QDialog(parent) {
    setObjectName("AttachmentDialog");
    setWindowTitle(QString::fromUtf8("添付ﾌｧｲﾙの選択"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("attachmentList");
    layout->addWidget(qt::LabelFor(list_, QString::fromUtf8("添付ﾌｧｲﾙ一覧"), this));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (const std::string& n : names)
        list_->addItem(qt::ToQ(n));
    layout->addWidget(list_);
    layout->addLayout(qt::OkCancel(*this).layout);
}

void AttachmentDialog::accept() {
    // Qt keeps the current row and the selection apart: a row can be current without being
    // selected, and that does not count as a choice.
    if (list_->currentRow() < 0 || list_->selectedItems().isEmpty()) {
        AppMessageBoxId(res::kMsgNoAttachmentChosen, MB_OK);
        return;
    }
    QDialog::accept();
}

std::optional<int> AttachmentDialog::Run(QWidget* parent, const std::vector<std::string>& names) {
    AttachmentDialog d(parent, names);
    if (qt::ExecModal(d) != QDialog::Accepted)
        return std::nullopt;
    return d.list_->currentRow();
}

}  // namespace mavo
