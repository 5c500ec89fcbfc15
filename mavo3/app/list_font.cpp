/*
 * Finds installed Japanese fonts and builds the program's fonts from them. Two searches go through
 * fixed lists of family names: one maps the faces named in the settings to a fixed-pitch family,
 * the other adds a family behind the desktop's own fonts. Each search runs once and keeps its
 * result, so a font installed later is not noticed until the next start. Both need the application
 * object to exist already.
 */
#include "mavo3/app/list_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>
#include <utility>
#include <vector>

namespace mavo {

QString DefaultJapaneseFace() {
    return QString::fromUtf8("ＭＳ ゴシック");
}

QString MapJapaneseFonts() {
    static const QString chosen = [] {
        // Fixed-pitch faces first; the proportional ones only as a last resort.
        const QStringList candidates = {"IPAGothic",        "IPAゴシック", "Noto Sans Mono CJK JP",
                                        "VL Gothic",        "TakaoGothic", "Source Han Code JP",
                                        "Noto Sans CJK JP", "IPAPGothic",  "Droid Sans Fallback"};
        const QStringList families = QFontDatabase::families();
        // The order of the list is the ranking: with both "VL Gothic" and "Noto Sans CJK JP"
        // installed, "VL Gothic" is taken.
        for (const QString& c : candidates) {
            if (families.contains(c, Qt::CaseInsensitive))
                return c;
        }
        return QString();
    }();
    if (!chosen.isEmpty()) {
        for (const QString& name :
             {DefaultJapaneseFace(), QString::fromUtf8("MS Gothic"), QString::fromUtf8("ＭＳ 明朝"),
              QString::fromUtf8("MS Mincho")}) {
            // substitute returns the first substitute, or the name itself when there is none, so a
            // repeated call finds the mapping in place and leaves it.
            if (QFont::substitute(name) != chosen)
                QFont::insertSubstitution(name, chosen);
        }
    }
    return chosen;
}

QString PreferJapaneseGlyphs() {
    static const QString face = [] {
        // Proportional faces first: these draw menus, labels and buttons.
        const QStringList candidates = {
            "Noto Sans CJK JP", "IPAPGothic",           "IPAexGothic", "VL PGothic",
            "TakaoPGothic",     "Source Han Sans JP",   "IPAGothic",   "VL Gothic",
            "TakaoGothic",      "Noto Sans Mono CJK JP"};
        const QStringList families = QFontDatabase::families();
        for (const QString& c : candidates) {
            if (families.contains(c, Qt::CaseInsensitive))
                return c;
        }
        return QString();
    }();
    if (face.isEmpty())
        return face;
    auto withJapanese = [](QFont f) {
        QStringList list = f.families();
        // A font may carry only a single family and no list; that family must go in first, or the
        // Japanese face would replace it instead of following it.
        if (list.isEmpty())
            list << f.family();
        if (!list.contains(face))
            list << face;
        f.setFamilies(list);
        return f;
    };
    // The fonts the desktop sets for kinds of widgets: setting the default
    // font forgets them, so they are read first and set again after it.
    const QFont general = QApplication::font();
    std::vector<std::pair<const char*, QFont>> kinds;
    for (const char* kind :
         {"QMenu", "QMenuBar", "QMessageBox", "QLabel", "QTipLabel", "QStatusBar", "QPushButton",
          "QCheckBox", "QRadioButton", "QToolButton", "QAbstractItemView", "QListView",
          "QHeaderView", "QComboBox", "QLineEdit", "QGroupBox", "QTabBar",
          "QMdiSubWindowTitleBar"}) {
        // Only kinds whose font differs from the general one are kept; the others follow the new
        // default by themselves.
        if (const QFont f = QApplication::font(kind); f != general)
            kinds.emplace_back(kind, f);
    }
    QApplication::setFont(withJapanese(general));
    for (const auto& [kind, f] : kinds)
        QApplication::setFont(withJapanese(f), kind);
    return face;
}

ListFont MakeListFont(int pixelHeight) {
    ListFont f;
    f.pixelHeight = pixelHeight;
    // Weight and slant come from the title font; the face, the size and the style hint are
    // replaced.
    f.font = QApplication::font("QMdiSubWindowTitleBar");
    f.font.setFamily(DefaultJapaneseFace());
    f.font.setPixelSize(pixelHeight);
    f.font.setStyleHint(QFont::TypeWriter);
    return f;
}

QFont FontFromSetting(const QString& face, int sizeTenths) {
    QFont font(face.isEmpty() ? DefaultJapaneseFace() : face);
    font.setStyleHint(QFont::TypeWriter);
    // A setting of 105 gives 10.5 points; zero or a negative size falls back to 9 points.
    font.setPointSizeF(sizeTenths > 0 ? sizeTenths / 10.0 : 9.0);
    return font;
}

}  // namespace mavo
