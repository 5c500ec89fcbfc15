// The lines of the message body pane as Shift_JIS texts, one per line of
// the shown text. A character Shift_JIS lacks (the pane shows UTF-8 mail
// whole) stands as one control byte that no searched text holds, so it is
// never taken for the "?" or "〓" it would otherwise become.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace mavo {

class MainFrame;

std::vector<std::string> BodyLines(MainFrame& frame);

// One pane line in the form BodyLines gives it.
std::string BodyLineBytes(const QString& line);
// The position in the pane line of byte offset `bytes` of its BodyLineBytes form.
int BodyLineColumn(const QString& line, size_t bytes);

}  // namespace mavo
