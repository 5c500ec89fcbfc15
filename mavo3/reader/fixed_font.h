// Fonts for the reading panes in which every half-width character takes the
// same width and a full-width one twice that, so that the columns of the
// list lines and of mail text line up: the named face when it is such a
// font, else a Japanese gothic face of that kind, else a fixed-pitch face.
#pragma once

#include <QFont>
#include <QString>

namespace mavo {

// A column font of `pixelHeight` pixels (the list fonts).
QFont FixedPitchFontPixels(const QString& face, int pixelHeight);
// A column font of `sizeTenths` tenths of a point (the body font).
QFont FixedPitchFontTenths(const QString& face, int sizeTenths);
// True when the half-width characters of the font all have one width.
bool IsColumnFont(const QFont& font);

}  // namespace mavo
