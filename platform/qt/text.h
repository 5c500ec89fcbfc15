// The one place where the program's Shift_JIS text becomes Qt's text and back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "platform/text_form.h"

namespace mavo::qt {

inline QString ToQ(std::string_view sjis) {
    return QString::fromStdString(SjisToUtf8(sjis));
}
inline std::string FromQ(const QString& s) {
    return Utf8ToSjis(s.toStdString());
}
// What the user writes (platform/text_form.h): Shift_JIS where that holds
// it exactly, else UTF-8, so that no character typed or pasted is lost.
inline QString TextToQ(std::string_view text) {
    return QString::fromStdString(TextToUtf8(text));
}
inline std::string TextFromQ(const QString& s) {
    return TextFromUtf8(s.toStdString());
}
// File-system names (program paths are Shift_JIS, the file system's UTF-8).
inline QString PathToQ(std::string_view sjisPath) {
    return QString::fromStdString(ToFsName(sjisPath));
}
inline std::string PathFromQ(const QString& fs) {
    return FromFsName(fs.toStdString());
}

}  // namespace mavo::qt
