#include "platform/qt/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace mavo::qt {

bool InstallJapaneseQtTranslations(QCoreApplication& app) {
    // "qt_ja" is a catalogue that pulls in qtbase_ja and the other modules'
    // files; qtbase_ja alone carries the buttons and the common dialogs, so it
    // is enough where the meta catalogue is missing.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    bool loaded = false;
    for (const char* name : {"qt", "qtbase"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(japanese, QString::fromLatin1(name), QStringLiteral("_"), dir) &&
            QCoreApplication::installTranslator(translator)) {
            loaded = true;
            break;
        }
        delete translator;
    }
    return loaded;
}

}  // namespace mavo::qt
