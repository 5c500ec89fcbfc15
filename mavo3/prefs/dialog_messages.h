// How the preference dialogs show their messages: through a routine the
// caller passes (the program's message-box routine), by default a plain box
// captioned "Mavo3".
#pragma once

#include <functional>
#include <string>
#include <string_view>

class QString;
class QWidget;

namespace mavo::prefs {

// Shows a Shift_JIS text with a box type (MB_ values); returns the button.
using MessageFn = std::function<int(std::string_view text, unsigned type)>;
MessageFn DefaultMessages();

// String `id` of the string table with "%1" replaced by `arg`.
std::string MessageText(unsigned id, std::string_view arg = {});

// The accessible name of a control: its label without the "&" marks.
void NameControl(QWidget* w, const QString& label);

}  // namespace mavo::prefs
