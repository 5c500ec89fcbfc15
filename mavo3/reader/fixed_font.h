// Fixed-pitch fonts for the reading panes: the named face when it is
// fixed-pitch, else a fixed-pitch face that holds Japanese, else the
// system's fixed font; so that the list columns line up.
#pragma once

#include <QFont>
#include <QString>

namespace mavo {

// A fixed-pitch font of `pixelHeight` pixels (the list fonts).
QFont FixedPitchFontPixels(const QString& face, int pixelHeight);
// A fixed-pitch font of `sizeTenths` tenths of a point (the body font).
QFont FixedPitchFontTenths(const QString& face, int sizeTenths);

}  // namespace mavo
