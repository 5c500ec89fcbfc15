/*
 * Opens the compose window and answers the commands that lead to it. A caller writes the draft to
 * the scratch file first; ShowComposeWindow then builds an AppComposeHost and the window on it,
 * records the window as current and gives the application its hooks. OpenNewMessage asks
 * BringComposeForward before any of this, because the scratch path and the current-window pointer
 * serve one window at a time.
 */
#include "mavo3/app/compose_commands.h"

#include <QApplication>
#include <QPointer>
#include <utility>

#include "mailnet/mailnet.h"
#include "mavo3/app/address_book_commands.h"
#include "mavo3/app/launch_compose.h"
#include "mavo3/app/mail_commands.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/compose/compose_window.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/compose/reply_draft.h"
#include "mavo3/compose/signature_dialog.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/settings/settings_store.h"
#include "mavo3/store/line_sink.h"
#include "platform/file.h"
#include "platform/qt/modal.h"
#include "platform/text_form.h"
#include "platform/ui.h"

namespace mavo {
namespace {

// The compose window's view of the settings.
class AppComposeHost : public compose::ComposeHost {
  public:
    AppComposeHost(MavoApp& owner, std::string scratch, std::function<void()> delivered)
        : owner_(owner),
          s_(owner.Settings()),
          scratch_(std::move(scratch)),
          delivered_(std::move(delivered)) {}
    SettingsStore& Settings() const override { return s_; }
    // The main connection's account, password included, on a slot of its own.
    int16_t OpenSendSlot() override {
        // A negative main slot is reported as -1 without calling COPYSOCKCTRL; otherwise the
        // window gets what the copy returned, not the main slot itself.
        const int16_t main = owner_.MainSlot();
        return main < 0 ? -1 : COPYSOCKCTRL(main);
    }
    std::string ScratchPath() const override { return scratch_; }
    std::string FileTemplate() const override {
        // Expanded anew on each call, so the user and time fields are those of that moment. The
        // result is empty when notUseReadFile is set.
        const compose::MessageTemplates& t = owner_.Templates();
        if (t.notUseReadFile)
            return {};
        compose::DraftContext ctx = DraftContextOf(owner_);
        return compose::ExpandTemplate(t, compose::TemplateKind::Generic, nullptr, ctx.user,
                                       ctx.now);
    }
    void Delivered() override {
        // The callback is taken out before it runs, so a second call, even one made from inside
        // the callback, finds nothing to do.
        if (auto d = std::exchange(delivered_, nullptr))
            d();
    }
    compose::RecipientsList* Recipients() const override { return &owner_.Recipients(); }
    // The host is made with new and frees itself here, so nothing may touch it after this call.
    void ComposeClosed() override { delete this; }

  private:
    MavoApp& owner_;
    SettingsStore& s_;
    std::string scratch_;
    std::function<void()> delivered_;
};

// A QPointer turns null by itself when the window is destroyed, so no close handler has to reset
// it.
QPointer<compose::CMavoSend>& Current() {
    static QPointer<compose::CMavoSend> window;
    return window;
}

}  // namespace

compose::CMavoSend* CurrentComposeWindow() {
    return Current().data();
}

bool BringComposeForward() {
    compose::CMavoSend* w = Current().data();
    if (!w)
        return false;
    // Hidden while the external editor runs: it comes up when that ends.
    if (w->isHidden())
        return true;
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
    // Its last active pop-up on top of it.
    QWidget* popup = QApplication::activeModalWidget();
    // activeModalWidget looks at the whole application; the ancestor test leaves out a dialog that
    // belongs to another window.
    if (popup && w->isAncestorOf(popup)) {
        popup->raise();
        popup->activateWindow();
    }
    return true;
}

compose::DraftContext DraftContextOf(MavoApp& owner) {
    SettingsStore& s = owner.Settings();
    compose::DraftContext ctx{
        owner.Templates(), {s.Get(StrSetting::RealUserName), s.MailAddress(), s.UserName()}, {}};
    // The initialiser leaves the time zeroed. localtime_r fills it in place with local time,
    // without going through the shared buffer of localtime.
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &ctx.now);
    return ctx;
}

compose::CMavoSend* ShowComposeWindow(MainFrame& frame, MavoApp& owner, ComposeOpen open) {
    auto* host = new AppComposeHost(owner, owner.ScratchFilePath(), std::move(open.delivered));
    auto* w = new compose::CMavoSend(*host, std::move(open.preset));
    if (!w->Create()) {
        delete w;
        AppMessageBoxId(res::kMsgNoWindow, MB_OK);
        return nullptr;
    }
    // Reached only after Create has succeeded, so a window that could not be made is not recorded
    // as current and gets no hooks.
    Current() = w;
    InstallComposeAddressCommands(frame, owner, *w);
    owner.InstallComposeWindow(*w);
    ComposeHooks hooks;
    hooks.window = w;
    // The hooks capture a QPointer, not the raw pointer, because they can outlive the window. Once
    // it is gone the queries answer false and the actions do nothing.
    hooks.sending = [w = QPointer<compose::CMavoSend>(w)] { return w && w->Sending(); };
    hooks.idleRefresh = [w = QPointer<compose::CMavoSend>(w)] {
        if (w)
            w->UpdateCommandUI();
    };
    hooks.closeByProgram = [w = QPointer<compose::CMavoSend>(w)] {
        if (w)
            w->CloseByProgram();
    };
    hooks.listMode = [w = QPointer<compose::CMavoSend>(w)] { return w && w->ListMode(); };
    owner.SetComposeHooks(std::move(hooks));
    w->ShowWindow();
    return w;
}

void OpenNewMessage(MainFrame& frame, MavoApp& owner, const std::string& to) {
    // With a window already open, `to` is not used and the scratch file is not rewritten under the
    // draft in progress.
    if (BringComposeForward())
        return;
    {
        // The block ends before the window is built, so the File and the wait cursor are gone by
        // the time the window is created over the same scratch path.
        WaitCursorScope wait;
        File scratch;
        if (scratch.Open(owner.ScratchFilePath(), File::kWriteText)) {
            store::FileLineSink sink(scratch);
            compose::PrepareNewMessage(DraftContextOf(owner), sink);
        }
    }
    ComposeOpen open;
    open.preset.to = to;
    ShowComposeWindow(frame, owner, std::move(open));
}

void RegisterComposeCommands(MainFrame& frame, MavoApp& owner,
                             std::map<unsigned, std::function<void()>>& handlers) {
    handlers[cmd::kNewMail] = [&frame, &owner] { OpenNewMessage(frame, owner, {}); };
    // 32876 and mailto: links: the mail operations take the address.
    SetNewMessageToAddressHook(
        [frame = QPointer<MainFrame>(&frame), &owner](const std::string& to) {
            if (!frame)
                return;
            // A link with fields of its own ("a@x.jp?subject=...") is read as
            // the desktop's links are, so its subject and body come along and
            // nothing else does.
            if (to.find_first_of("?%") == std::string::npos || BringComposeForward()) {
                OpenNewMessage(*frame, owner, to);
                return;
            }
            LaunchRequest link;
            link.mailto = "mailto:" + TextToUtf8(to);
            OpenLaunchRequest(*frame, owner, link);
        });
    handlers[cmd::kSignature] = [&frame, &owner] {
        compose::SignatureDialog d(owner.Settings().HomeDir(), owner.SmallListFont().font, &frame);
        qt::ExecModal(d);
    };
}

}  // namespace mavo
