// The main window closes its view of the outbox while a command changes it
// through a store of its own, and shows it again afterwards at the folder
// list position it had.
#pragma once

#include "mavo3/app/folder_pane.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "platform/ui.h"

namespace mavo {

class OutboxViewPause {
  public:
    explicit OutboxViewPause(MainFrame& frame) : frame_(frame) {
        store::MailStore& shown = frame.CurrentFolder();
        if (shown.IsOpen() && shown.FolderName() == store::SystemFolderName(store::kOutbox)) {
            position_ = frame.FolderPane()->Selected();
            frame.CloseCurrentFolder();
        }
    }
    ~OutboxViewPause() {
        if (position_ < 0)
            return;
        frame_.FolderPane()->Select(position_);
        PostToWindow(frame_.Handle(), MSG_OPEN_FOLDER, static_cast<uintptr_t>(position_), -1);
    }
    OutboxViewPause(const OutboxViewPause&) = delete;
    OutboxViewPause& operator=(const OutboxViewPause&) = delete;

  private:
    MainFrame& frame_;
    int position_ = -1;
};

}  // namespace mavo
