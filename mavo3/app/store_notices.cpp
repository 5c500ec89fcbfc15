/*
 * Tells the user about store failures, read-only folders and repairs, by message box or status
 * line. The first two are reported when a caller asks, from the state the store is in; repairs
 * come through a listener that RepairNotices installs for its lifetime and that passes each one on
 * to the application's thread.
 */
#include "mavo3/app/store_notices.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "mavo3/app/message_box.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/ui.h"

namespace mavo {

void ShowStoreFailure(unsigned textId, const store::MailStore& store) {
    std::string text = res::String(textId);
    if (!store.LastError().empty())
        text += "\n" + store.LastError();
    AppMessageBox(text, MB_OK, textId);
}

void ReportFolderOpen(const store::MailStore& store, std::string_view wanted,
                      const std::function<void(const std::string&)>& status) {
    if (wanted.empty())
        return;
    // An open store may hold another folder, so the name is compared too.
    if (!store.IsOpen() || store.FolderName() != wanted) {
        if (!store.LastError().empty())
            AppMessageBox(Utf8ToSjis("ﾌｫﾙﾀﾞを開けません。\n") + std::string(wanted) + "\n" +
                              store.LastError(),
                          MB_OK);
        return;
    }
    if (!store.ReadOnlyReason().empty())
        status(std::string(wanted) + ": " + store.ReadOnlyReason());
}

RepairNotices::RepairNotices(QObject* context, std::function<void(const std::string&)> status) {
    QPointer<QObject> target(context);
    // The repair and `status` are captured by value, since the call runs after the listener has
    // returned and perhaps after this object has gone; `target` tells whether the context object
    // still exists.
    previous_ = store::SetRepairListener([target, status](const store::FolderRepair& r) {
        // Shown later on the window's thread: the folder is still locked
        // here, and the call may come from a worker thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, r, status] {
                if (!target)
                    return;
                const std::string text = r.folder + ": " + r.text;
                if (!r.recoveryFile.empty())
                    AppMessageBox(Utf8ToSjis("ﾌｫﾙﾀﾞを修復しました。\n") + text, MB_OK);
                else
                    status(text);
            },
            Qt::QueuedConnection);
    });
}

// Puts back the listener found at construction, so nested objects must end in the reverse order of
// their making.
RepairNotices::~RepairNotices() {
    store::SetRepairListener(std::move(previous_));
}

}  // namespace mavo
