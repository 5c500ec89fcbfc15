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
#include "platform/qt/common_dialogs.h"
#include "platform/qt/text.h"
#include "platform/tempfile.h"

namespace mavo::compose::testing {

class FakeHost : public ComposeHost {
  public:
    explicit FakeHost(std::string home) {
        strs[ComposeStr::HomeDir] = std::move(home);
        strs[ComposeStr::MailAddress] = "me@example.jp";
        strs[ComposeStr::UserName] = "me";
        strs[ComposeStr::EditerDispFontName] = Utf8ToSjis("ＭＳ ゴシック");
        ints[ComposeInt::EditerDispFontSize] = 100;
        ints[ComposeInt::MailCode] = 1;
        ints[ComposeInt::SendWindowPosX] = kSystemPlacement;
        ints[ComposeInt::SendWindowPosY] = kSystemPlacement;
        scratch.Create("mavo");
    }
    int Get(ComposeInt k) const override {
        auto it = ints.find(k);
        return it == ints.end() ? 0 : it->second;
    }
    void Set(ComposeInt k, int v) override { ints[k] = v; }
    std::string Get(ComposeStr k) const override {
        auto it = strs.find(k);
        return it == strs.end() ? std::string() : it->second;
    }
    void Set(ComposeStr k, std::string v) override { strs[k] = std::move(v); }
    ComposeColor Color(bool fore) const override { return fore ? fore_ : back_; }
    void SetColor(bool fore, ComposeColor c) override { (fore ? fore_ : back_) = c; }
    int ConnectionState() const override { return state; }
    int16_t OpenSendSlot() override {
        return INITSOCKCTRL(Get(ComposeStr::UserName).c_str(), password.c_str(),
                            Get(ComposeStr::Server).c_str());
    }
    std::string ScratchPath() const override { return scratch.Path(); }
    void ComposeClosed() override { ++closed; }

    std::map<ComposeInt, int> ints;
    std::map<ComposeStr, std::string> strs;
    int state = 0;
    int closed = 0;
    std::string password;  // of the account the window's sends log in with
    TempFile scratch;
    ComposeColor fore_{0, 0, 0}, back_{255, 255, 255};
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
