/*
 * Connects the notification window to the rest of the program through a host object and a set of
 * hooks. The create hook builds the host and then the window on top of it, and the destroy hook
 * takes them down in the opposite order. The hooks share one state object, so they agree on
 * whether a window exists.
 */
#include "mavo3/app/notice_window.h"

#include <QPointer>
#include <algorithm>
#include <memory>

#include "mailnet/imap.h"
#include "mailnet/mailnet.h"
#include "mavo3/app/imap_account_use.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "platform/qt/window_handle.h"

namespace mavo {
namespace {

class AppPostHost : public notify::PostHost {
  public:
    AppPostHost(MavoApp& app, MainFrame& frame) : app_(app), frame_(&frame) {}

    bool Busy() const override { return app_.Settings().ConnectionState() == kBusy; }
    // Clearing busy goes back to connected only from kBusy, so a state set by someone else in the
    // meantime is not overwritten.
    void SetBusy(bool busy) override {
        SettingsStore& s = app_.Settings();
        if (busy)
            s.SetConnectionState(kBusy);
        else if (s.ConnectionState() == kBusy)
            s.SetConnectionState(kConnected);
    }
    int MailCheckMinutes() const override { return app_.Settings().Get(IntSetting::MailChkTime); }
    bool PopUpNotice() const override { return app_.Settings().Get(IntSetting::PostTop) != 0; }
    std::string NoticeName() const override {
        const SettingsStore& s = app_.Settings();
        const std::string& real = s.Get(StrSetting::RealUserName);
        return real.empty() ? s.UserName() : real;
    }
    void SetStatusText(const std::string& sjis) override {
        if (frame_)
            frame_->SetStatusText(sjis);
    }
    void RefreshCommandStates() override { app_.OnIdle(); }
    // Slot, owner, options and sync data are gathered now and captured by value, so the returned
    // function reads neither the settings nor the frame when it runs later.
    std::function<int16_t()> CountCall() override {
        const int16_t slot = app_.ConnectionHandle();
        const MAVO_HWND owner = frame_ ? frame_->Handle() : nullptr;
        if (app_.Settings().IsImap()) {
            // The messages of the server's INBOX not received yet.
            const mailnet::imap::Options options = ImapOptionsOf(app_.Settings());
            return [slot, owner, options, sync = ImapSyncOf(app_.Settings())]() mutable -> int16_t {
                if (slot == -1)
                    return -1;
                mailnet::imap::Session session;
                mailnet::Failure f = session.Open(slot, options, owner);
                int n = -1;
                if (f.cause == mailnet::Cause::kNone)
                    n = sync.CountNew(session, &f);
                // Reached after a failed Open too: n is then still -1, the failure is reported and
                // the session is logged out all the same.
                if (f.cause != mailnet::Cause::kNone)
                    session.Report(f);
                session.Logout();
                // Capped to fit the 16-bit result: 40000 would otherwise turn into a negative
                // number, which could be taken for a failure.
                return static_cast<int16_t>(std::min(n, 32767));
            };
        }
        return [slot, owner]() -> int16_t {
            if (slot == -1)
                return -1;
            return POPREAD(slot, owner, nullptr, 0, 0, nullptr);
        };
    }
    void ReceiveMail() override {
        app_.ReceiveNow();
        if (!frame_)
            return;
        if (frame_->isMinimized())
            frame_->showNormal();
        frame_->raise();
        frame_->activateWindow();
    }

  private:
    MavoApp& app_;
    // Becomes null when the main window is destroyed, hence the tests before each use.
    QPointer<MainFrame> frame_;
};

// What the hooks share: the host and the window while connected.
struct NoticeState {
    // Declared before the window, which holds a reference to it, so that the window is destroyed
    // first.
    std::unique_ptr<AppPostHost> host;
    std::unique_ptr<notify::PostWindow> window;
};

}  // namespace

void RegisterNoticeWindow(MainFrame& frame, MavoApp& app) {
    InstallNoticeWindow(app, frame, {});
}

void InstallNoticeWindow(MavoApp& app, MainFrame& frame, notify::PostWindow::Options options) {
    auto state = std::make_shared<NoticeState>();
    MavoApp::NoticeHooks hooks;
    QPointer<MainFrame> mainWindow(&frame);
    hooks.create = [state, &app, mainWindow, options] {
        // A second create while a window exists changes nothing, and none is made once the main
        // window is gone.
        if (state->window || !mainWindow)
            return;
        state->host = std::make_unique<AppPostHost>(app, *mainWindow);
        state->window = std::make_unique<notify::PostWindow>(*state->host, options);
        // Without the window the connection works on, unannounced.
        if (!state->window->Start()) {
            state->window.reset();
            state->host.reset();
            return;
        }
        mainWindow->activateWindow();
    };
    hooks.destroy = [state] {
        // The window is stopped and released before the host it refers to. With no window this
        // does nothing, so the hook may run repeatedly.
        if (state->window)
            state->window->Stop();
        state->window.reset();
        state->host.reset();
    };
    hooks.window = [state]() -> MAVO_HWND {
        return state->window ? state->window->Handle() : nullptr;
    };
    hooks.finishCheck = [state] {
        if (state->window)
            state->window->FinishCheck();
    };
    app.SetNoticeHooks(std::move(hooks));
}

}  // namespace mavo
