// UTF-8 well-formedness for the mail text module: the platform core's one
// check (platform/utf8.h), under the names this module has always used.
#pragma once

#include "platform/utf8.h"

namespace mailtext {

using mavo::AppendUtf8;
using mavo::HasNonAscii;
using mavo::IsValidUtf8;
using mavo::SanitizeUtf8;
using mavo::Utf8Checker;
using mavo::Utf8SequenceLength;

}  // namespace mailtext
