// MIME_FILEDECODE: base64 lines back to the file they were made from.
#include <string>
#include <string_view>
#include <vector>

#include "jcodec/base64.h"
#include "jcodec/export.h"
#include "jcodec/file_messages.h"
#include "jcodec/file_work.h"
#include "jcodec/jcodec.h"
#include "jcodec/text_pieces.h"
#include "platform/file.h"

namespace jcodec::internal {
namespace {

// Longer lines are read, and decoded, in pieces of this many characters.
constexpr size_t kPieceChars = 126;
// Decoded bytes are written out once this many have gathered.
constexpr size_t kOutBlock = 256 * 1024;

bool DecodeFile(MAVO_HWND owner, const char* inPath, const char* outPath) {
    mavo::File input;
    mavo::File output;
    if (!input.Open(inPath, mavo::File::kReadBinary) ||
        !output.Open(outPath, mavo::File::kWriteBinary)) {
        ShowFileMessage(owner, FileMessage::kOpenFailed);
        return false;
    }
    WorkBuffer buffer;
    if (!buffer.Obtain(kOutBlock + Base64DecodedSize(kPieceChars))) {
        ShowFileMessage(owner, FileMessage::kNoMemory);
        return false;
    }
    TextPieces text;
    if (!text.Load(input)) {
        ShowFileMessage(owner, FileMessage::kIoFailed);
        return false;
    }
    uint8_t* bytes = buffer.Data();
    size_t filled = 0;
    bool written = true;
    TextPieces::Piece piece{};
    while (text.Next(kPieceChars, piece)) {
        std::string_view line = CStringPrefix(piece.data, piece.length);
        if (line.empty())
            continue;
        // Every line is decoded as a whole: characters from its first "="
        // on count as 0, and only the bytes its other characters carry are
        // kept.
        size_t live = Base64DecodeText(line.data(), line.size(), bytes + filled);
        filled += live * 6 / 8;
        if (filled >= kOutBlock) {
            written &= output.Write(bytes, filled);
            filled = 0;
        }
    }
    written &= output.Write(bytes, filled);
    if (!output.Close() || !written) {
        ShowFileMessage(owner, FileMessage::kIoFailed);
        return false;
    }
    return true;
}

}  // namespace
}  // namespace jcodec::internal

extern "C" JCODEC_EXPORT int16_t MIME_FILEDECODE(MAVO_HWND owner, const char* in, const char* out) {
    using namespace jcodec::internal;
    return RunFileFunction(owner, [&] { return DecodeFile(owner, in ? in : "", out ? out : ""); });
}
