/*
 * Picks a fixed-pitch font for a requested face name, with the size given in pixels or tenths of a
 * point. Both public functions hand Resolve a small callable that sets the size, so the search is
 * written once: the requested face, then the fallback list, then the system's fixed font.
 */
#include "mavo3/reader/fixed_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace mavo {
namespace {

// Faces tried, in order, when the requested face is missing or proportional.
const QStringList& FallbackFaces() {
    static const QStringList faces{QStringLiteral("IPAGothic"), QStringLiteral("IPAGothic Mono"),
                                   QStringLiteral("Noto Sans Mono CJK JP"),
                                   QStringLiteral("VL Gothic"), QStringLiteral("monospace")};
    return faces;
}

bool IsFixed(const QFont& f) {
    QFontInfo info(f);
    return info.fixedPitch();
}

template <typename SetSize>
QFont Resolve(const QString& face, SetSize setSize) {
    QFont f(face);
    f.setStyleHint(QFont::TypeWriter);
    setSize(f);
    // Qt substitutes another font for a missing face without an error, so fixed pitch alone proves
    // nothing: the family really matched must also be the one asked for.
    if (!face.isEmpty() && IsFixed(f) &&
        QFontInfo(f).family().compare(face, Qt::CaseInsensitive) == 0)
        return f;
    for (const QString& alt : FallbackFaces()) {
        if (!QFontDatabase::hasFamily(alt))
            continue;
        QFont g(alt);
        g.setStyleHint(QFont::TypeWriter);
        setSize(g);
        if (IsFixed(g))
            return g;
    }
    QFont sys = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setSize(sys);
    return sys;
}

}  // namespace

QFont FixedPitchFontPixels(const QString& face, int pixelHeight) {
    return Resolve(face,
                   [pixelHeight](QFont& f) { f.setPixelSize(pixelHeight > 0 ? pixelHeight : 12); });
}

QFont FixedPitchFontTenths(const QString& face, int sizeTenths) {
    return Resolve(face, [sizeTenths](QFont& f) {
        // 105 tenths give 10.5 points; zero or less gives 9.
        f.setPointSizeF(sizeTenths > 0 ? sizeTenths / 10.0 : 9.0);
    });
}

}  // namespace mavo
