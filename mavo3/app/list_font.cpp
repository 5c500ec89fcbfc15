#include "mavo3/app/list_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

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
            if (QFont::substitute(name) != chosen)
                QFont::insertSubstitution(name, chosen);
        }
    }
    return chosen;
}

ListFont MakeListFont(int pixelHeight) {
    ListFont f;
    f.pixelHeight = pixelHeight;
    f.font = QApplication::font("QMdiSubWindowTitleBar");
    f.font.setFamily(DefaultJapaneseFace());
    f.font.setPixelSize(pixelHeight);
    f.font.setStyleHint(QFont::TypeWriter);
    return f;
}

QFont FontFromSetting(const QString& face, int sizeTenths) {
    QFont font(face.isEmpty() ? DefaultJapaneseFace() : face);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(sizeTenths > 0 ? sizeTenths / 10.0 : 9.0);
    return font;
}

}  // namespace mavo
