// Qt's own texts (standard buttons, the file, font, colour and print
// dialogs) in Japanese, as a Japanese desktop shows them.
#pragma once

class QCoreApplication;

namespace mavo::qt {

// Loads Qt's Japanese translations into the application. Returns false when
// the translation files are not installed; Qt's texts then stay English.
bool InstallJapaneseQtTranslations(QCoreApplication& app);

}  // namespace mavo::qt
