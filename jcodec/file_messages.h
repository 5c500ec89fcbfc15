// The warnings of the attachment file functions, shown in an OK box with the
// exclamation icon and no caption of its own, owned by the caller's window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/export_guard.h"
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

// Runs a file function for its C export: 1 when `body` succeeds, else 0. An
// allocation failure shows the out-of-memory warning and any other exception
// the read/write one, so nothing escapes into the C caller.
template <typename Body>
int16_t RunFileFunction(MAVO_HWND owner, Body body) {
    return mavo::GuardExport<int16_t>(
        0, [&] { return static_cast<int16_t>(body() ? 1 : 0); },
        [&](mavo::ExportFault fault) {
            ShowFileMessage(owner, fault == mavo::ExportFault::kNoMemory ? FileMessage::kNoMemory
                                                                         : FileMessage::kIoFailed);
        });
}

}  // namespace jcodec::internal
