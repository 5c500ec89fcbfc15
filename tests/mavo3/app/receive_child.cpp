// The program headless for the crash test: starts on the given profile,
// answers the Connect dialog with the password, receives once and ends.
// Arguments: profile path, instance name, password.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/password_vault.h"
#include "platform/qt/modal.h"

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    QApplication qapp(argc, argv);
    const std::string password = argv[3];
    mavo::qt::SetModalDriver([&password](QDialog& d) {
        if (d.objectName() != "ConnectDialog")
            return int(QDialog::Rejected);
        d.findChild<QLineEdit*>("password")->setText(QString::fromStdString(password));
        QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection);
        return d.result();
    });
    const std::string profile = argv[1];
    mavo::EncryptedFileVault vault(profile + ".key", profile + ".dat");
    mavo::MavoApp::Options o;
    o.profilePath = profile;
    o.instanceName = argv[2];
    o.vaults = {&vault};
    mavo::MavoApp app(o);
    if (app.Startup() != mavo::MavoApp::Start::Running)
        return 3;
    int rc = 4;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (app.Settings().ConnectionState() != mavo::kConnected)
            return;
        poll.stop();
        app.Receive(false);
        rc = 0;
        app.Frame()->close();
        qapp.quit();
    });
    poll.start(5);
    qapp.exec();
    return rc;
}
