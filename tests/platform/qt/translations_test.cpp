/*
 * Checks that a message box built after the Japanese Qt translations are installed shows Japanese
 * words on its standard buttons.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>

#include "platform/qt/translations.h"

namespace mavo::qt {
namespace {

QString Plain(QString text) {
    // Qt's Japanese texts carry their mnemonic as "(&Y)" after the word.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    // This comes second: with the ampersand removed first, "はい(&Y)" would become "はい(Y)", which
    // the expression above no longer matches.
    return text.remove(QLatin1Char('&'));
}

TEST(QtTranslations, StandardButtonsReadJapanese) {
    static int argc = 1;
    static char name[] = "translations-test";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ASSERT_TRUE(InstallJapaneseQtTranslations(app)) << "qt6-translations-l10n is not installed";

    // Built after the installation, so the button texts are looked up with the translators already
    // in place.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Mavo3"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(Plain(box.button(QMessageBox::Yes)->text()), QString::fromUtf8("はい"));
    EXPECT_EQ(Plain(box.button(QMessageBox::No)->text()), QString::fromUtf8("いいえ"));
    EXPECT_EQ(Plain(box.button(QMessageBox::Cancel)->text()), QString::fromUtf8("キャンセル"));
}

}  // namespace
}  // namespace mavo::qt
