// A started program on a temporary profile and home directory.
#pragma once

#include <memory>
#include <string>

#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "platform/testing/server_fixture.h"
#include "tests/support/gui_support.h"
#include "tests/support/mail_text.h"

namespace mavo::testing {

// One message of a mailbox file as stored (CR LF lines, "." at the end).
inline std::string Message(int k) {
    const std::string n = std::to_string(k);
    return StoredMessage(PlainHeader("sender" + n + "@example.com", "subject " + n,
                                     "Mon, 1 Jan 2024 10:0" + std::to_string(k % 10) + ":00 +0900"),
                         {"body " + n});
}
inline std::string Mailbox(int n) {
    std::string s;
    for (int k = 0; k < n; ++k)
        s += Message(k);
    return s;
}

class AppFixture : public ::testing::Test {
  protected:
    AppFixture() { App(); }

    std::string Home() const { return dir_.File("home"); }
    std::string ProfilePath() const { return dir_.File("cfg/MAVO3.INI"); }
    void WriteProfile(const std::string& text) { dir_.Write("cfg/MAVO3.INI", text); }
    // A profile with a home directory (and a server when given).
    void WriteHomeProfile(const std::string& server = "") {
        MakeHome();
        WriteProfile("[Host]\r\nServer=" + server +
                     "\r\nUserName=taro\r\n[User]\r\nHomeDir=" + Home() + "\r\n");
    }
    void MakeHome() { dir_.Write("home/.keep", ""); }
    // Writes a folder's mailbox (name in UTF-8).
    void WriteFolder(const std::string& name, int messages) {
        dir_.Write("home/FORDER/" + name, Mailbox(messages));
    }

    MavoApp::Options Options() {
        MavoApp::Options o;
        o.profilePath = ProfilePath();
        o.instanceName = QString::fromStdString(dir_.File("instance"));
        o.vaults = {&vault_};
        return o;
    }
    // Starts the program; the first command is left in the queue.
    MainFrame& Start() {
        app_ = std::make_unique<MavoApp>(Options());
        EXPECT_EQ(app_->Startup(), MavoApp::Start::Running);
        return *app_->Frame();
    }

    TempDir dir_{"mavoapp"};
    EncryptedFileVault vault_{dir_.File("data/password.key"), dir_.File("cfg/password.dat")};
    std::unique_ptr<MavoApp> app_;
};

}  // namespace mavo::testing
