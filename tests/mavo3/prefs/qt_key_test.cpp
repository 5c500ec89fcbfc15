// Qt keys in the key tables' terms.
#include "mavo3/prefs/qt_key.h"

#include <gtest/gtest.h>

namespace mavo::prefs {
namespace {

// The expected codes are Windows virtual-key codes: letters and digits equal their ASCII values,
// F1 to F12 run from 0x70 to 0x7B, and the arrows from 0x25 to 0x28. The keypad modifier is
// dropped, so Alt with keypad 7 gives the same stroke as Alt with the 7 of the main row.
TEST(QtKey, KeysAndModifiers) {
    struct Case {
        int qt;
        Qt::KeyboardModifiers mods;
        KeyStroke expected;
    } cases[] = {
        {Qt::Key_R, Qt::ControlModifier, {'R', kCtrl}},
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, {'S', kCtrl | kAlt}},
        {Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier, {vk::kSpace, kCtrl | kShift}},
        {Qt::Key_F1, Qt::NoModifier, {0x70, 0}},
        {Qt::Key_F12, Qt::NoModifier, {0x7B, 0}},
        {Qt::Key_Left, Qt::NoModifier, {0x25, 0}},
        {Qt::Key_Right, Qt::NoModifier, {0x27, 0}},
        {Qt::Key_Up, Qt::NoModifier, {0x26, 0}},
        {Qt::Key_Down, Qt::NoModifier, {0x28, 0}},
        {Qt::Key_Delete, Qt::NoModifier, {0x2E, 0}},
        {Qt::Key_Insert, Qt::NoModifier, {0x2D, 0}},
        {Qt::Key_Home, Qt::NoModifier, {0x24, 0}},
        {Qt::Key_End, Qt::NoModifier, {0x23, 0}},
        {Qt::Key_PageUp, Qt::NoModifier, {0x21, 0}},
        {Qt::Key_PageDown, Qt::NoModifier, {0x22, 0}},
        {Qt::Key_7, Qt::AltModifier | Qt::KeypadModifier, {'7', kAlt}},
    };
    for (const Case& c : cases) {
        std::optional<KeyStroke> k = ToKeyStroke(c.qt, c.mods);
        // A fatal check, because the next line dereferences the optional.
        ASSERT_TRUE(k.has_value()) << c.qt;
        EXPECT_EQ(*k, c.expected) << c.qt;
    }
    // A modifier pressed alone and a shifted symbol such as "!" give no stroke.
    EXPECT_FALSE(ToKeyStroke(Qt::Key_Shift, Qt::ShiftModifier).has_value());
    EXPECT_FALSE(ToKeyStroke(Qt::Key_Exclam, Qt::ShiftModifier).has_value());
}

}  // namespace
}  // namespace mavo::prefs
