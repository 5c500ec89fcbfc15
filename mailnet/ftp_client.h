// FTP retrieval of one text file, converted to Shift_JIS.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace mailnet {

// Fetches `remote` in active mode and stores it at `local` (a program path)
// as Shift_JIS text with CR LF line ends. 0, or -1 after telling the owner.
int16_t FtpTextFile(int16_t slot, MAVO_HWND owner, const char* remote, const char* local);

}  // namespace mailnet
