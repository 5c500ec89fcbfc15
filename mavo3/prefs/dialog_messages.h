// The texts of the preference dialogs' messages (shown through the dialog
// kit's message routine).
#pragma once

#include <string>
#include <string_view>

namespace mavo::prefs {

// String `id` of the string table with "%1" replaced by `arg`.
std::string MessageText(unsigned id, std::string_view arg = {});

}  // namespace mavo::prefs
