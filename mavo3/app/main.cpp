// The program: start-up, the message loop, and the exit steps.
#include <QApplication>
#include <QSessionManager>

#include "mavo3/app/mavo_app.h"
#include "platform/qt/translations.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("mavo3");
    mavo::qt::InstallJapaneseQtTranslations(app);
    mavo::MavoApp mavo;
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [&mavo](QSessionManager& m) {
        if (!mavo.QueryEndSession()) {
            m.cancel();
            return;
        }
        mavo.EndSession();
    });
    switch (mavo.Startup()) {
        case mavo::MavoApp::Start::OtherInstance:
            return 0;
        case mavo::MavoApp::Start::Failed:
            return 1;
        case mavo::MavoApp::Start::Running:
            break;
    }
    const int rc = app.exec();
    mavo.Exit(mavo.ShuttingDown());
    return rc;
}
