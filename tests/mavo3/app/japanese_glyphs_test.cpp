// The program on a desktop that is not set to Japanese, with a Chinese face
// preferred by the font configuration for text the desktop's own face cannot
// draw: the first start's windows still draw kanji with a Japanese face.
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app_fixture.h"

namespace mavo::testing {

constexpr char kChineseFace[] = "Droid Sans Fallback";

namespace {

// The face that draws the first character of `text` in `font`.
QString FaceDrawing(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.front().rawFont().familyName();
}

bool Japanese(const QString& face) {
    return face.startsWith("IPA") || face.contains("CJK JP") || face.contains("Han Sans JP") ||
           face.startsWith("VL ") || face.startsWith("Takao");
}

using JapaneseGlyphsTest = AppFixture;

TEST_F(JapaneseGlyphsTest, TheFirstStartDrawsKanjiWithAJapaneseFace) {
    // 写 and 直 are drawn differently in Chinese and Japanese faces.
    const QString text = QString::fromUtf8("写し直す");
    if (FaceDrawing(text, QApplication::font("QLabel")) != kChineseFace)
        GTEST_SKIP() << kChineseFace << " is not installed, or not what the desktop prefers";
    MakeHome();
    MainFrame& frame = Start();
    EXPECT_TRUE(Japanese(FaceDrawing(text, QApplication::font("QLabel"))));
    EXPECT_TRUE(Japanese(FaceDrawing(text, QApplication::font("QMenu"))));
    // The Environment dialog of the first start, as the user sees it: the
    // face of its first label in Japanese.
    QString labelFace;
    DialogScript script;
    script.Then([&](QDialog& d) {
        for (QLabel* l : d.findChildren<QLabel*>()) {
            const QString t = l->text();
            if (labelFace.isEmpty() &&
                std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x3000; }))
                labelFace = FaceDrawing(
                    t.mid(int(std::find_if(t.begin(), t.end(),
                                           [](QChar c) { return c.unicode() >= 0x3000; }) -
                              t.begin())),
                    l->font());
        }
        d.findChild<QLineEdit*>("homeDir")->setText(QString::fromStdString(Home()));
        return PressOk(d);
    });
    Pump();
    EXPECT_TRUE(Japanese(labelFace)) << labelFace.toStdString();
    EXPECT_TRUE(Japanese(FaceDrawing(text, frame.font()))) << frame.font().family().toStdString();
    frame.close();
}

}  // namespace
}  // namespace mavo::testing

// A font configuration that prefers the Chinese face for what the desktop's
// own face lacks, and a desktop language that is not Japanese, before Qt
// reads either.
int main(int argc, char** argv) {
    const std::string conf = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/mavo3-glyphs-fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig>\n"
                           "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                           "  <alias binding=\"strong\"><family>sans-serif</family><prefer>"
                           "<family>DejaVu Sans</family><family>"
                        << mavo::testing::kChineseFace
                        << "</family></prefer></alias>\n"
                           "</fontconfig>\n";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
