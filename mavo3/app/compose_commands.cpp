#include "mavo3/app/compose_commands.h"

#include <QPointer>

#include "mavo3/app/frame_owner.h"
#include "mavo3/app/mail_commands.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/settings_store.h"
#include "mavo3/compose/cmavo_send.h"
#include "mavo3/compose/reply_draft.h"
#include "mavo3/compose/signature_dialog.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/line_sink.h"
#include "platform/file.h"
#include "platform/qt/modal.h"
#include "platform/ui.h"

namespace mavo {
namespace {

using compose::ComposeInt;
using compose::ComposeStr;

// The compose window's view of the settings.
class AppComposeHost : public compose::ComposeHost {
  public:
    AppComposeHost(SettingsStore& s, std::string scratch) : s_(s), scratch_(std::move(scratch)) {}
    int Get(ComposeInt k) const override { return s_.Get(Map(k)); }
    void Set(ComposeInt k, int v) override { s_.Set(Map(k), v); }
    std::string Get(ComposeStr k) const override {
        switch (k) {
            case ComposeStr::Signature:
                return s_.Get(StrSetting::Signature);
            case ComposeStr::EditerDispFontName:
                return s_.Get(StrSetting::EditerDispFontName);
            case ComposeStr::RealUserName:
                return s_.Get(StrSetting::RealUserName);
            case ComposeStr::HomeDir:
                return s_.HomeDir();
            case ComposeStr::Server:
                return s_.Server();
            case ComposeStr::UserName:
                return s_.UserName();
            case ComposeStr::MailAddress:
                return s_.MailAddress();
        }
        return {};
    }
    void Set(ComposeStr k, std::string v) override {
        if (k == ComposeStr::Signature)
            s_.Set(StrSetting::Signature, std::move(v));
        else if (k == ComposeStr::EditerDispFontName)
            s_.Set(StrSetting::EditerDispFontName, std::move(v));
    }
    compose::ComposeColor Color(bool fore) const override {
        const Rgb c = s_.Get(fore ? ColorSetting::SendFore : ColorSetting::SendBack);
        return {c.r, c.g, c.b};
    }
    void SetColor(bool fore, compose::ComposeColor c) override {
        s_.Set(fore ? ColorSetting::SendFore : ColorSetting::SendBack, Rgb{c.r, c.g, c.b});
    }
    int ConnectionState() const override { return s_.ConnectionState(); }
    std::string ScratchPath() const override { return scratch_; }
    void ComposeClosed() override { delete this; }

  private:
    static IntSetting Map(ComposeInt k) {
        switch (k) {
            case ComposeInt::AddSignature:
                return IntSetting::AddSignature;
            case ComposeInt::OutBoxSave:
                return IntSetting::OutBoxSave;
            case ComposeInt::MailCode:
                return IntSetting::MailCode;
            case ComposeInt::SendMailAll:
                return IntSetting::SendMailAll;
            case ComposeInt::SendToolBarType:
                return IntSetting::SendToolBarType;
            case ComposeInt::UseExtEditor:
                return IntSetting::UseExtEditor;
            case ComposeInt::EditerDispFontSize:
                return IntSetting::EditerDispFontSize;
            case ComposeInt::SendWindowPosX:
                return IntSetting::SendWindowPosX;
            case ComposeInt::SendWindowPosY:
                return IntSetting::SendWindowPosY;
            case ComposeInt::SendWindowSizeX:
                return IntSetting::SendWindowSizeX;
            case ComposeInt::SendWindowSizeY:
                return IntSetting::SendWindowSizeY;
        }
        return IntSetting::AddSignature;
    }
    SettingsStore& s_;
    std::string scratch_;
};

QPointer<compose::CMavoSend>& Current() {
    static QPointer<compose::CMavoSend> window;
    return window;
}

}  // namespace

void OpenNewMessage(MainFrame& frame, FrameOwner& owner, const std::string& to) {
    if (QPointer<compose::CMavoSend>& w = Current()) {
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
        return;
    }
    SettingsStore& s = owner.Settings();
    {
        WaitCursorScope wait;
        File scratch;
        if (scratch.Open(owner.ScratchFilePath(), File::kWriteText)) {
            compose::MessageTemplates templates;
            templates.Load(owner.ProfileFile());
            compose::DraftContext ctx{
                templates, {s.Get(StrSetting::RealUserName), s.MailAddress(), s.UserName()}, {}};
            const std::time_t now = std::time(nullptr);
            localtime_r(&now, &ctx.now);
            store::FileLineSink sink(scratch);
            compose::PrepareNewMessage(ctx, sink);
        }
    }
    compose::ComposePreset preset;
    preset.to = to;
    auto* host = new AppComposeHost(s, owner.ScratchFilePath());
    auto* w = new compose::CMavoSend(*host, preset);
    if (!w->Create()) {
        delete w;
        AppMessageBoxId(res::kMsgNoWindow, MB_OK);
        return;
    }
    Current() = w;
    owner.InstallComposeWindow(*w);
    ComposeHooks hooks;
    hooks.window = w;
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
    (void)frame;
    w->ShowWindow();
}

void RegisterComposeCommands(MainFrame& frame, FrameOwner& owner,
                             std::map<unsigned, std::function<void()>>& handlers) {
    handlers[cmd::kNewMail] = [&frame, &owner] { OpenNewMessage(frame, owner, {}); };
    // 32876 and mailto: links: the mail operations take the address.
    SetNewMessageToAddressHook(
        [frame = QPointer<MainFrame>(&frame), &owner](const std::string& to) {
            if (frame)
                OpenNewMessage(*frame, owner, to);
        });
    handlers[cmd::kSignature] = [&frame, &owner] {
        compose::SignatureDialog d(owner.Settings().HomeDir(), owner.SmallListFont().font, &frame);
        qt::ExecModal(d);
    };
}

}  // namespace mavo
