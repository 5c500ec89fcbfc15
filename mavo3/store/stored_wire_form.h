// A stored message as it travels again (to an IMAP server by APPEND): the
// "." stuffing and the terminator line taken off, CR LF lines, and the text
// that arrival converted to Shift_JIS put back into the charset its part
// declares (ISO-2022-JP, or EUC-JP). Text that declared no charset stays as
// stored (the code it came in is not known any more).
#pragma once

#include <string>
#include <string_view>

namespace mavo::store {

std::string WireFormOfStored(std::string_view stored);

}  // namespace mavo::store
