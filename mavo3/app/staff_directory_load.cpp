// Loading the staff directory for the connection (after connect, and
// command 32777).
#include <QMetaObject>

#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/directory/notifier.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/qt/off_gui_thread.h"

namespace mavo {

// Loads once: a directory already present ends the call with true. Missing settings, window or
// database end it with false before the window is touched. Otherwise the call returns when the
// load is over.
bool MavoApp::LoadStaffDirectory() {
    if (directory_)
        return true;
    if (!settings_ || !frame_ || !settings_->IsDatabaseSet())
        return false;
    directory::LoadRequest request;
    request.home = settings_->HomeDir();
    request.database = settings_->Get(StrSetting::DataBase);
    request.useLocal = settings_->Get(IntSetting::UseLocal) != 0;
    request.slot = connection_;
    request.owner = frame_->Handle();
    // Without useLocal the load needs a connection slot, and -1 is refused.
    if (!request.useLocal && connection_ == -1)
        return false;
    // The fetch runs on a worker thread: the state changes on the GUI thread.
    MainFrame* frame = frame_.get();
    SettingsStore* settings = settings_.get();
    // Blocking: the worker goes on only after the GUI thread has set the state. Called on the GUI
    // thread itself this would deadlock, and that thread must handle events while the worker runs.
    request.setConnectionState = [frame, settings](int state) {
        QMetaObject::invokeMethod(
            frame, [settings, state] { settings->SetConnectionState(static_cast<int16_t>(state)); },
            Qt::BlockingQueuedConnection);
    };

    const std::string before = Utf8ToSjis("ﾃﾞｰﾀﾍﾞｰｽ読込中...");
    frame_->setEnabled(false);
    frame_->SetStatusText(before);
    directory::PlatformNotifier notifier(request.owner);
    std::unique_ptr<directory::Directory> loaded;
    Profile& profile = *profile_;
    qt::RunOffGuiThread([&] {
        loaded = directory::LoadDirectory(request, profile, notifier);
        return int16_t{0};
    });
    // A failed load leaves directory_ null, so the next call tries again; the window is restored
    // either way.
    directory_ = std::move(loaded);
    frame_->SetStatusText(res::String(res::kIdlePrompt));
    frame_->setEnabled(true);
    frame_->activateWindow();
    frame_->setFocus();
    frame_->UpdateCommandUI();
    return directory_ != nullptr;
}

}  // namespace mavo
