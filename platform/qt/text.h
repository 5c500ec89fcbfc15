// The one place where the program's Shift_JIS text becomes Qt's text and back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/encoding.h"

namespace mavo::qt {

inline QString ToQ(std::string_view sjis) {
    return QString::fromStdString(SjisToUtf8(sjis));
}
inline std::string FromQ(const QString& s) {
    return Utf8ToSjis(s.toStdString());
}
// File-system names (program paths are Shift_JIS, the file system's UTF-8).
inline QString PathToQ(std::string_view sjisPath) {
    return QString::fromStdString(ToFsName(sjisPath));
}
inline std::string PathFromQ(const QString& fs) {
    return FromFsName(fs.toStdString());
}

}  // namespace mavo::qt
