// Fonts in which every half-width character takes the same width and a
// full-width one twice that, so that columns of Japanese text line up: the
// named face when it is such a font, else a Japanese gothic face of that
// kind, else a fixed-pitch face.
#pragma once

#include <QFont>
#include <QString>

namespace mavo::qt {

// A column font of `pixelHeight` pixels.
QFont ColumnFontPixels(const QString& face, int pixelHeight);
// A column font of `sizeTenths` tenths of a point.
QFont ColumnFontTenths(const QString& face, int sizeTenths);
// True when the half-width characters of the font all have one width.
bool IsColumnFont(const QFont& font);

}  // namespace mavo::qt
