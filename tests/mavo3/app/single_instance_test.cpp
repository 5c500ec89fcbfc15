#include <QProcess>
#include <QProcessEnvironment>

#include "app_fixture.h"
#include "mavo3/app/forder_view.h"
#include "mavo3/app/single_instance.h"

namespace mavo::testing {
namespace {

using SingleInstanceTest = AppFixture;

// Starts the real program as a second copy for the same user and runs this
// process's events until it has ended. Returns its exit code (-1: it hung).
int StartSecondCopy(const std::string& runtimeDir, const std::string& configDir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(configDir));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QString(MAVO_BINARY_DIR) + "/mavo3/mavo3", {});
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
