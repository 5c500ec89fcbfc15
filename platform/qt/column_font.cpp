/*
 * Finds a font whose half-width characters line up in columns, starting from a requested face and
 * size. Both entry points hand Resolve a size setter, in pixels or in tenths of a point. Resolve
 * sizes each candidate before testing it with IsColumnFont: first the requested face, then the
 * fallback list, and last the system's fixed-pitch font.
 */
#include "platform/qt/column_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

namespace mavo::qt {
namespace {

// Faces tried, in order, when the requested face is missing or not a
// column font. The gothic faces draw full-width characters at exactly twice
// the half-width, as the mail list expects.
const QStringList& FallbackFaces() {
    static const QStringList faces{QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
                                   QStringLiteral("Noto Sans Mono CJK JP"),
                                   QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")};
    return faces;
}

template <typename SetSize>
QFont Resolve(const QString& face, SetSize setSize) {
    if (!face.isEmpty()) {
        QFont f(face);
        f.setStyleHint(QFont::TypeWriter);
        setSize(f);
        // Qt silently substitutes another family for a missing one, so the family really matched
        // is compared with the name asked for.
        if (QFontInfo(f).family().compare(face, Qt::CaseInsensitive) == 0 && IsColumnFont(f))
            return f;
    }
    for (const QString& alt : FallbackFaces()) {
        if (!QFontDatabase::hasFamily(alt))
            continue;
        QFont g(alt);
        g.setStyleHint(QFont::TypeWriter);
        setSize(g);
        if (IsColumnFont(g))
            return g;
    }
    // Last resort, returned without the column test so that the caller still gets a font.
    QFont sys = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setSize(sys);
    return sys;
}

}  // namespace

bool IsColumnFont(const QFont& font) {
    if (QFontInfo(font).fixedPitch())
        return true;
    QFontMetricsF fm(font);
    const qreal w = fm.horizontalAdvance(QLatin1Char('M'));
    if (w <= 0)
        return false;
    // A font not reported as fixed pitch still passes when these samples are exactly as wide as M:
    // M 8 and i 3 fails.
    for (QLatin1Char c :
         {QLatin1Char('i'), QLatin1Char(' '), QLatin1Char('W'), QLatin1Char('.'), QLatin1Char('1')})
        if (fm.horizontalAdvance(c) != w)
            return false;
    return true;
}

QFont ColumnFontPixels(const QString& face, int pixelHeight) {
    return Resolve(face,
                   [pixelHeight](QFont& f) { f.setPixelSize(pixelHeight > 0 ? pixelHeight : 12); });
}

QFont ColumnFontTenths(const QString& face, int sizeTenths) {
    return Resolve(face, [sizeTenths](QFont& f) {
        // 105 gives 10.5 points; zero or less becomes 9, since Qt takes only positive sizes.
        f.setPointSizeF(sizeTenths > 0 ? sizeTenths / 10.0 : 9.0);
    });
}

}  // namespace mavo::qt
