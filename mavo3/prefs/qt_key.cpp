/*
 * Translates a Qt key and its modifiers into a KeyStroke. The modifier bits are gathered first;
 * letters, digits and function keys are then computed from their offset in Qt's contiguous ranges,
 * and the rest are looked up in a table.
 */
#include "mavo3/prefs/qt_key.h"

namespace mavo::prefs {

namespace {

struct Mapped {
    int qt;
    uint8_t key;
};
// Qt reports Shift+Tab as Backtab, so both map to kTab and the kShift bit tells them apart.
constexpr Mapped kKeys[] = {
    {Qt::Key_Left, vk::kLeft},         {Qt::Key_Up, vk::kUp},
    {Qt::Key_Right, vk::kRight},       {Qt::Key_Down, vk::kDown},
    {Qt::Key_Space, vk::kSpace},       {Qt::Key_Delete, vk::kDelete},
    {Qt::Key_Insert, vk::kInsert},     {Qt::Key_Home, vk::kHome},
    {Qt::Key_End, vk::kEnd},           {Qt::Key_PageUp, vk::kPageUp},
    {Qt::Key_PageDown, vk::kPageDown}, {Qt::Key_Return, vk::kReturn},
    {Qt::Key_Enter, vk::kReturn},      {Qt::Key_Escape, vk::kEscape},
    {Qt::Key_Tab, vk::kTab},           {Qt::Key_Backtab, vk::kTab},
    {Qt::Key_Backspace, vk::kBack},
};

}  // namespace

std::optional<KeyStroke> ToKeyStroke(int k, Qt::KeyboardModifiers m) {
    KeyStroke s;
    if (m & Qt::ShiftModifier) {
        s.mods |= kShift;
    }
    if (m & Qt::AltModifier) {
        s.mods |= kAlt;
    }
    if (m & Qt::ControlModifier) {
        s.mods |= kCtrl;
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z) {
        // Virtual-key codes of letters equal their capital ASCII codes: Key_C gives 'A' + 2 = 'C'.
        s.key = static_cast<uint8_t>('A' + (k - Qt::Key_A));
    } else if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        s.key = static_cast<uint8_t>('0' + (k - Qt::Key_0));
    } else if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
        s.key = static_cast<uint8_t>(vk::kF1 + (k - Qt::Key_F1));
    } else {
        for (const Mapped& e : kKeys) {
            if (e.qt == k) {
                s.key = e.key;
                return s;
            }
        }
        // The modifiers gathered above are dropped with the unknown key, for instance F13.
        return std::nullopt;
    }
    return s;
}

}  // namespace mavo::prefs
