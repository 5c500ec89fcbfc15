// Fonts for the reading panes in which every half-width character takes the
// same width and a full-width one twice that, so that the columns of the
// list lines and of mail text line up (platform/qt/column_font.h).
#pragma once

#include <QFont>
#include <QString>

#include "platform/qt/column_font.h"

namespace mavo {

// A column font of `pixelHeight` pixels (the list fonts).
inline QFont FixedPitchFontPixels(const QString& face, int pixelHeight) {
    return qt::ColumnFontPixels(face, pixelHeight);
}
// A column font of `sizeTenths` tenths of a point (the body font).
inline QFont FixedPitchFontTenths(const QString& face, int sizeTenths) {
    return qt::ColumnFontTenths(face, sizeTenths);
}
using qt::IsColumnFont;

}  // namespace mavo
