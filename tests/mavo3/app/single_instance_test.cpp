#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "app_fixture.h"
#include "mavo3/app/compose_commands.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/single_instance.h"
#include "mavo3/res/strings.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::testing {
namespace {

using SingleInstanceTest = AppFixture;

// Starts the real program as a second copy for the same user and runs this
// process's events until it has ended. Returns its exit code (-1: it hung).
int StartSecondCopy(const std::string& runtimeDir, const std::string& configDir,
                    const QStringList& args = {}, const std::string& workingDir = {},
                    const QString& activationToken = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(configDir));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!activationToken.isEmpty())
        env.insert("XDG_ACTIVATION_TOKEN", activationToken);
    p.setProcessEnvironment(env);
    if (!workingDir.empty())
        p.setWorkingDirectory(QString::fromStdString(workingDir));
    p.start(QString(MAVO_BINARY_DIR) + "/mavo3/mavo3", args);
    if (!p.waitForStarted(5000))
        return -2;
    if (!PumpUntil([&] { return p.state() == QProcess::NotRunning; }, 15000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

TEST_F(SingleInstanceTest, SecondStartBringsTheFirstForwardAndEnds) {
    dir_.Write("run/.keep", "");
    const std::string runtime = dir_.File("run");
    WriteHomeProfile();
    MavoApp::Options o = Options();
    o.instanceName = QString::fromStdString(runtime + "/MavoMainWClass");
    app_ = std::make_unique<MavoApp>(o);
    ASSERT_EQ(app_->Startup(), MavoApp::Start::Running);
    MainFrame& f = *app_->Frame();

    // While the first copy shows a modal dialog and is minimised.
    DialogScript script;
    int code = -4;
    script.Then([&](QDialog& d) {
        f.showMinimized();
        Pump();
        code = StartSecondCopy(runtime, dir_.File("cfg2"));
        EXPECT_TRUE(d.isVisible());
        return int(QDialog::Rejected);
    });
    Pump();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(f.isMinimized());
    EXPECT_TRUE(f.isVisible());
    // The second copy wrote nothing of its own.
    EXPECT_FALSE(FileExists(dir_.File("cfg2/mavo3/MAVO3.INI")));
}

TEST_F(SingleInstanceTest, ASecondStartHandsItsLinkAndFilesToTheFirst) {
    dir_.Write("run/.keep", "");
    const std::string runtime = dir_.File("run");
    const std::string file = dir_.Write("work/報告.txt", "report");
    WriteHomeProfile();
    MavoApp::Options o = Options();
    o.instanceName = QString::fromStdString(runtime + "/MavoMainWClass");
    app_ = std::make_unique<MavoApp>(o);
    ASSERT_EQ(app_->Startup(), MavoApp::Start::Running);
    {
        DialogScript script;
        script.Then([](QDialog&) { return int(QDialog::Rejected); });  // Environment
        Pump();
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");

    // Given as a desktop entry gives them: the link, then a file relative
    // to the folder the start was made in.
    const int code =
        StartSecondCopy(runtime, dir_.File("cfg2"),
                        {"mailto:hana@x.jp?cc=jiro@x.jp&subject=%E4%BC%9A%E8%AD%B0&body=a%0D%0Ab",
                         "--attach", QString::fromUtf8("報告.txt")},
                        dir_.File("work"), "token-42");
    EXPECT_EQ(code, 0);
    compose::CMavoSend* w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    using compose::HeaderField;
    EXPECT_EQ(w->HeaderBar()->Field(HeaderField::To)->text(), "hana@x.jp");
    EXPECT_EQ(w->HeaderBar()->Field(HeaderField::Cc)->text(), "jiro@x.jp");
    EXPECT_EQ(w->HeaderBar()->Field(HeaderField::Subject)->text(), QString::fromUtf8("会議"));
    EXPECT_EQ(w->Body()->toPlainText(), "a\nb\n");
    EXPECT_EQ(w->HeaderBar()->Attachments()->text(), QString::fromStdString(file));
    // The desktop's token of the second start is the first one's to use.
    EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "token-42");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    w->CloseByProgram();
    Pump();

    // A link the first cannot read gives its message there; the second
    // start has handed it over and ends well.
    ScriptedMessageBox box;
    box.Expect(res::Sjis("ﾒｰﾙのﾘﾝｸ(mailto:)を読み取れません。\nmailto:a@x.jp?subject=%Z"));
    EXPECT_EQ(StartSecondCopy(runtime, dir_.File("cfg2"), {"mailto:a@x.jp?subject=%Z"}), 0);
    EXPECT_EQ(CurrentComposeWindow(), nullptr);
    // A usage error ends the second start before it asks the first.
    EXPECT_EQ(StartSecondCopy(runtime, dir_.File("cfg2"), {"--bogus"}), 2);
}

// Opens `target` with the desktop's opener, xdg-open, as a desktop without
// a desktop environment of its own does: through the default application
// that mimeapps.list names, from the program's desktop entries as they are
// installed, with the program found on PATH. Returns xdg-open's exit code.
int XdgOpen(const TempDir& dir, const std::string& runtimeDir, const QString& target) {
    for (const char* entry : {"mavo3.desktop", "mavo3-attach.desktop"}) {
        QFile::remove(
            QString::fromStdString(dir.File(std::string("xdg/data/applications/") + entry)));
        QDir().mkpath(QString::fromStdString(dir.File("xdg/data/applications")));
        QFile::copy(
            QString(MAVO_SOURCE_DIR "/mavo3/res/") + entry,
            QString::fromStdString(dir.File(std::string("xdg/data/applications/") + entry)));
    }
    dir.Write("xdg/config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/mailto=mavo3.desktop\n"
              "text/plain=mavo3-attach.desktop\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "BROWSER"})
        env.remove(desktop);
    // xdg-open only asks whether there is a display; the program runs offscreen.
    env.insert("DISPLAY", ":99");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", QString::fromStdString(dir.File("xdg/data")));
    env.insert("XDG_DATA_DIRS", QString::fromStdString(dir.File("xdg/data")) + ":/usr/share");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("xdg/config")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
    env.insert("PATH", QString(MAVO_BINARY_DIR "/mavo3:") + env.value("PATH"));
    p.setProcessEnvironment(env);
    p.start("xdg-open", {target});
    if (!p.waitForStarted(5000))
        return -2;
    if (!PumpUntil([&] { return p.state() == QProcess::NotRunning; }, 15000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

TEST_F(SingleInstanceTest, XdgOpenOfALinkOrAFileReachesTheRunningProgramThroughItsEntries) {
    dir_.Write("run/.keep", "");
    const std::string runtime = dir_.File("run");
    WriteHomeProfile();
    MavoApp::Options o = Options();
    o.instanceName = QString::fromStdString(runtime + "/MavoMainWClass");
    app_ = std::make_unique<MavoApp>(o);
    ASSERT_EQ(app_->Startup(), MavoApp::Start::Running);
    {
        DialogScript script;
        script.Then([](QDialog&) { return int(QDialog::Rejected); });  // Environment
        Pump();
    }
    using compose::HeaderField;
    EXPECT_EQ(XdgOpen(dir_, runtime,
                      "mailto:hana@x.jp?subject=%E4%BC%9A%E8%AD%B0&body=%E6%98%8E%E6%97%A5"),
              0);
    compose::CMavoSend* w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->HeaderBar()->Field(HeaderField::To)->text(), "hana@x.jp");
    EXPECT_EQ(w->HeaderBar()->Field(HeaderField::Subject)->text(), QString::fromUtf8("会議"));
    EXPECT_EQ(w->Body()->toPlainText(), QString::fromUtf8("明日\n"));
    w->CloseByProgram();
    Pump();

    const std::string file = dir_.Write("files/議事録 1.txt", "notes\n");
    EXPECT_EQ(XdgOpen(dir_, runtime, QString::fromStdString(file)), 0);
    w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->HeaderBar()->Attachments()->text(), QString::fromStdString(file));
    w->CloseByProgram();
    Pump();
}

TEST_F(SingleInstanceTest, AClaimLeftByADeadProgramIsTakenOver) {
    const QString name = QString::fromStdString(dir_.File("sock"));
    dir_.Write("sock", "");  // a stale socket file, nobody listening
    SingleInstance first(name);
    EXPECT_TRUE(first.Claim());
    int asked = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++asked; });
    // The second claim is answered from this thread's event loop, so run the
    // asking side where the first can answer: through a helper process.
    QProcess helper;
    helper.start("/usr/bin/python3",
                 {"-c",
                  "import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]);"
                  " s.sendall(b'activate\\n'); print(s.recv(16))",
                  name});
    ASSERT_TRUE(helper.waitForStarted());
    EXPECT_TRUE(PumpUntil([&] { return asked == 1 && helper.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(helper.readAllStandardOutput().contains("ok"));
}

}  // namespace
}  // namespace mavo::testing
