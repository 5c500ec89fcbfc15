// What the preference dialogs tell the user of their refusals.
#pragma once

#include <string>

#include "mavo3/prefs/key_table.h"

namespace mavo::prefs {

// The message of a refused key assignment ("" for kAssigned), Shift_JIS.
std::string AssignMessage(AssignResult r);

}  // namespace mavo::prefs
