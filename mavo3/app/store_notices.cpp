#include "mavo3/app/store_notices.h"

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
    if (!store.IsOpen() || store.FolderName() != wanted) {
        if (!store.LastError().empty())
            AppMessageBox(Utf8ToSjis("ﾌｫﾙﾀﾞを開けません。\n") + std::string(wanted) + "\n" +
                              store.LastError(),
                          MB_OK);
        return;
    }
    const std::string repaired = store.RepairText();
    if (repaired.empty())
        return;
    const std::string text = std::string(wanted) + ": " + repaired;
    if (store.LastRepair().recoveredBytes > 0)
        AppMessageBox(Utf8ToSjis("ﾌｫﾙﾀﾞを修復しました。\n") + text, MB_OK);
    else
        status(text);
}

}  // namespace mavo
