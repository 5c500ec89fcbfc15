// A compose window on the offscreen platform over an in-memory host, and
// common dialogs that answer with given paths.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <map>
#include <memory>
#include <optional>

#include "compose_fixture.h"
#include "mailnet/mailnet.h"
#include "mavo3/compose/compose_window.h"
#include "platform/profile.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/text.h"
#include "platform/tempfile.h"

namespace mavo::compose::testing {

class FakeHost : public ComposeHost {
  public:
    // Settings of a profile that is never written, in the test's home.
    explicit FakeHost(std::string home) : profile(home + "/MAVO3.INI"), settings(profile) {
        settings.SetBoth(ConnValue::HomeDir, std::move(home));
        settings.SetBoth(ConnValue::MailAdr, "me@example.jp");
        settings.SetBoth(ConnValue::UserName, "me");
        settings.Set(IntSetting::EditerDispFontSize, 100);
        scratch.Create("mavo");
    }
    SettingsStore& Settings() const override { return settings; }
    int16_t OpenSendSlot() override {
        return INITSOCKCTRL(settings.UserName().c_str(), password.c_str(),
                            settings.Server().c_str());
    }
    std::string ScratchPath() const override { return scratch.Path(); }
    void ComposeClosed() override { ++closed; }

    Profile profile;
    mutable SettingsStore settings;
    int closed = 0;
    std::string password;  // of the account the window's sends log in with
    TempFile scratch;
};

// Answers the file dialogs with the next queued path (nothing: Cancel).
class QueuedFiles : public qt::QtCommonDialogs {
  public:
    QueuedFiles() { previous_ = qt::SetCommonDialogs(this); }
    ~QueuedFiles() override { qt::SetCommonDialogs(previous_); }
    std::optional<std::string> OpenFile(const FileRequest&) override { return Next(); }
    std::optional<std::string> SaveFile(const FileRequest&) override { return Next(); }
    std::vector<std::string> paths;

  private:
    std::optional<std::string> Next() {
        if (paths.empty())
            return std::nullopt;
        std::string p = paths.front();
        paths.erase(paths.begin());
        return p;
    }
    qt::CommonDialogs* previous_ = nullptr;
};

// Delivers a committed input-method string to a widget, as ibus or fcitx5
// would after the user chose the conversion.
inline void Commit(QWidget* w, const QString& text) {
    w->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// The one QApplication of a test program, on the offscreen platform.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "mavo3-compose-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace mavo::compose::testing
