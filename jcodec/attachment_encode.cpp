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

// 72 characters hold 54 bytes. Files were encoded in chunks of 5400 bytes,
// each ending its last line; since a chunk is exactly 100 lines, only a
// file's last line is ever short, and the whole file is encoded line by line.
constexpr size_t kLineBytes = 54;
constexpr size_t kLineText = 74;  // 72 characters, CR LF
// Encoded text is written out in blocks of this many lines.
constexpr size_t kBlockLines = 3000;

// The name and extension of a path, without its directories.
std::string_view BaseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Input is read in blocks of whole lines.
constexpr size_t kReadBytes = kBlockLines * kLineBytes;

// Writes the base64 lines of `data`; the lines end in CR LF, as the lines of
// the text file the attachments file is.
bool WriteLines(const uint8_t* data, size_t size, char* block, mavo::File& output) {
    size_t at = 0;
    char* o = block;
    while (at < size) {
        size_t k = size - at < kLineBytes ? size - at : kLineBytes;
        o += Base64Encode(data + at, k, o);
        o[0] = '\r';
        o[1] = '\n';
        o += 2;
        at += k;
    }
    return output.Write(block, static_cast<size_t>(o - block));
}

// Encodes one input file. The file is the user's and another program may be
// rewriting it, so it is read, never mapped: a file cut short under a
// mapping would end the process.
bool EncodeFile(mavo::File& input, uint8_t* bytes, char* block, mavo::File& output) {
    size_t count;
    while ((count = input.Read(bytes, kReadBytes)) > 0) {
        if (!WriteLines(bytes, count, block, output))
            return false;
        if (count < kReadBytes)
            break;  // the end (or a failure, told by the file)
    }
    return !input.HasError();
}

bool EncodeFiles(MAVO_HWND owner, std::string_view list, const char* outPath) {
    mavo::File output;
    if (!output.Open(outPath, mavo::File::kWriteBinary)) {
        ShowFileMessage(owner, FileMessage::kOpenFailed);
        return false;
    }
    WorkBuffer buffer;
    if (!buffer.Obtain(kReadBytes + kBlockLines * kLineText)) {
        ShowFileMessage(owner, FileMessage::kNoMemory);
        return false;
    }
    uint8_t* bytes = buffer.Data();
    char* block = reinterpret_cast<char*>(buffer.Data() + kReadBytes);
    for (;;) {
        size_t comma = list.find(',');
        std::string_view path = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);

        mavo::File input;
        if (!input.Open(path, mavo::File::kReadBinary)) {
            ShowFileMessage(owner, FileMessage::kOpenFailed);
            return false;  // the output keeps the files encoded so far
        }
        std::string name(BaseName(path));
        name += "\r\n";
        bool ok =
            output.Write(name) && EncodeFile(input, bytes, block, output) && output.Write("\r\n");
        if (!ok) {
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
    return RunFileFunction(owner,
                           [&] { return EncodeFiles(owner, paths ? paths : "", out ? out : ""); });
}
