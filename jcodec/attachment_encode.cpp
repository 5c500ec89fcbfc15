// MIME_FILEENCODE: files to the encoded-attachments file, a name line, the
// base64 lines of 72 characters and an empty line per file.
#include <string>
#include <string_view>

#include "jcodec/base64.h"
#include "jcodec/export.h"
#include "jcodec/file_messages.h"
#include "jcodec/file_work.h"
#include "jcodec/jcodec.h"
#include "platform/file.h"

namespace jcodec::internal {
namespace {

constexpr size_t kLineChars = 72;

// The name and extension of a path, without its directories.
std::string_view BaseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Appends the base64 lines of one chunk; every chunk ends its last line.
void AppendLines(const uint8_t* bytes, size_t count, std::string& text) {
    char chars[Base64EncodedSize(kChunkSize)];
    size_t n = Base64Encode(bytes, count, chars);
    for (size_t at = 0; at < n; at += kLineChars) {
        size_t k = n - at < kLineChars ? n - at : kLineChars;
        text.append(chars + at, k);
        text += '\n';
    }
}

bool EncodeFiles(MAVO_HWND owner, std::string_view list, const char* outPath) {
    mavo::File output;
    if (!output.Open(outPath, mavo::File::kWriteText)) {
        ShowFileMessage(owner, FileMessage::kOpenFailed);
        return false;
    }
    WorkBuffer buffer;
    if (!buffer.Obtain()) {
        ShowFileMessage(owner, FileMessage::kNoMemory);
        return false;
    }
    std::string text;
    for (;;) {
        size_t comma = list.find(',');
        std::string_view path = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);

        mavo::File input;
        if (!input.Open(path, mavo::File::kReadBinary)) {
            ShowFileMessage(owner, FileMessage::kOpenFailed);
            return false;  // the output keeps the files encoded so far
        }
        text.assign(BaseName(path));
        text += '\n';
        output.Write(text);
        size_t count;
        while ((count = input.Read(buffer.Data(), kChunkSize)) > 0) {
            text.clear();
            AppendLines(buffer.Data(), count, text);
            output.Write(text);
        }
        output.Write("\n");
        if (input.HasError() || output.HasError()) {
            ShowFileMessage(owner, FileMessage::kIoFailed);
            return false;
        }
        if (list.empty())
            break;
    }
    if (!output.Close()) {
        ShowFileMessage(owner, FileMessage::kIoFailed);
        return false;
    }
    return true;
}

}  // namespace
}  // namespace jcodec::internal

extern "C" JCODEC_EXPORT int16_t MIME_FILEENCODE(MAVO_HWND owner, const char* paths,
                                                 const char* out) {
    using namespace jcodec::internal;
    try {
        return EncodeFiles(owner, paths ? paths : "", out ? out : "") ? 1 : 0;
    } catch (const std::bad_alloc&) {
        ShowFileMessage(owner, FileMessage::kNoMemory);
    } catch (...) {
        ShowFileMessage(owner, FileMessage::kIoFailed);
    }
    return 0;
}
