// Qt key events in the key tables' terms: the virtual-key code the profile
// stores and the Shift, Alt and Ctrl bits.
#pragma once

#include <Qt>
#include <optional>

#include "mavo3/prefs/key_table.h"

namespace mavo::prefs {

// The key stroke of a Qt key and its modifiers; nothing for a key without a
// virtual-key code here (the key then goes on as it is).
std::optional<KeyStroke> ToKeyStroke(int qtKey, Qt::KeyboardModifiers mods);

}  // namespace mavo::prefs
