// The warnings of the attachment file functions, shown in an OK box with the
// exclamation icon and no caption of its own, owned by the caller's window.
#pragma once

#include <string>

#include "platform/types.h"

namespace jcodec::internal {

enum class FileMessage {
    kOpenFailed,    // an input cannot be opened or the output created
    kNoMemory,      // the working buffer cannot be obtained
    kNoBeginLine,   // no uuencoded section
    kDecodeFailed,  // uuencoded data broken (checksum, or cut off)
    kIoFailed,      // reading or writing failed after the files were opened
};

// The text, in Shift_JIS.
const std::string& FileMessageText(FileMessage message);
void ShowFileMessage(MAVO_HWND owner, FileMessage message);

}  // namespace jcodec::internal
