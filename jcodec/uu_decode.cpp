// UU_FILEDECODE: the first uuencoded section of a text back to its file.
#include <string>
#include <string_view>

#include "jcodec/export.h"
#include "jcodec/file_messages.h"
#include "jcodec/file_work.h"
#include "jcodec/jcodec.h"
#include "platform/file.h"

namespace jcodec::internal {
namespace {

// Lines are read in pieces of up to 80 characters and worked on as 79.
constexpr size_t kPieceChars = 80;
constexpr size_t kLineChars = 79;

// Space and "`" both stand for 0.
inline unsigned UuValue(char c) {
    return (static_cast<unsigned char>(c) - 0x20u) & 0x3Fu;
}

inline bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The line as the decoder sees it: "~" read as "^", the line end and all
// after it as spaces, 79 characters in all.
void Normalise(const std::string& piece, char (&line)[kLineChars]) {
    std::string_view text = LineOfPiece(piece);
    size_t k = 0;
    for (; k < text.size() && k < kLineChars; ++k)
        line[k] = text[k] == '~' ? '^' : text[k];
    for (; k < kLineChars; ++k)
        line[k] = ' ';
}

enum class LineResult { kData, kEnd, kBroken };

// Decodes one line of the section, writing its bytes to `out`.
LineResult DecodeLine(const char (&line)[kLineChars], bool& checking, mavo::File& out) {
    unsigned count = UuValue(line[0]);
    if (count == 0)
        return LineResult::kEnd;
    size_t groups = (count + 2) / 3;
    // A count that promises more characters than the line holds cannot be
    // decoded from it: the data is broken.
    if (1 + 4 * groups > kLineChars)
        return LineResult::kBroken;
    uint8_t bytes[3 * ((63 + 2) / 3)];
    unsigned sum = 0;
    for (size_t g = 0; g < groups; ++g) {
        const char* c = line + 1 + 4 * g;
        unsigned c1 = UuValue(c[0]), c2 = UuValue(c[1]), c3 = UuValue(c[2]), c4 = UuValue(c[3]);
        uint8_t* b = bytes + 3 * g;
        b[0] = static_cast<uint8_t>((c1 << 2) | (c2 >> 4));
        b[1] = static_cast<uint8_t>((c2 << 4) | (c3 >> 2));
        b[2] = static_cast<uint8_t>((c3 << 6) | c4);
        sum += b[0] + b[1] + b[2];
    }
    out.Write(bytes, count);
    // From the first line with a checksum character on, every line is
    // checked; a line without one then reads as 0.
    char mark = line[1 + 4 * groups];
    if (!IsWhite(mark))
        checking = true;
    if (checking && UuValue(mark) != sum % 64)
        return LineResult::kBroken;
    return LineResult::kData;
}

bool DecodeFile(MAVO_HWND owner, const char* inPath, const char* outPath) {
    mavo::File input;
    mavo::File output;
    if (!input.Open(inPath, mavo::File::kReadText) ||
        !output.Open(outPath, mavo::File::kWriteBinary)) {
        ShowFileMessage(owner, FileMessage::kOpenFailed);
        return false;
    }
    std::string piece;
    bool begun = false;
    while (!begun) {
        piece.clear();
        if (!input.ReadPiece(piece, kPieceChars))
            break;
        begun = piece.compare(0, 6, "begin ") == 0;
    }
    // A begin line longer than a piece (a long file name) is skipped whole,
    // so that its rest is not taken for data.
    while (begun && !piece.empty() && piece.back() != '\n') {
        piece.clear();
        if (!input.ReadPiece(piece, kPieceChars))
            break;
    }
    if (!begun) {
        ShowFileMessage(owner,
                        input.HasError() ? FileMessage::kIoFailed : FileMessage::kNoBeginLine);
        return false;  // the output stays, empty
    }
    bool checking = false;
    LineResult result = LineResult::kBroken;
    for (;;) {
        piece.clear();
        if (!input.ReadPiece(piece, kPieceChars))
            break;  // the input ended inside the section
        char line[kLineChars];
        Normalise(piece, line);
        result = DecodeLine(line, checking, output);
        if (result != LineResult::kData)
            break;
    }
    bool readFailed = input.HasError();
    bool writeFailed = !output.Close();
    if (readFailed || writeFailed) {
        ShowFileMessage(owner, FileMessage::kIoFailed);
        return false;
    }
    if (result != LineResult::kEnd) {
        ShowFileMessage(owner, FileMessage::kDecodeFailed);
        return false;  // the output keeps the bytes decoded so far
    }
    return true;
}

}  // namespace
}  // namespace jcodec::internal

extern "C" JCODEC_EXPORT int16_t UU_FILEDECODE(MAVO_HWND owner, const char* in, const char* out) {
    using namespace jcodec::internal;
    try {
        return DecodeFile(owner, in ? in : "", out ? out : "") ? 1 : 0;
    } catch (const std::bad_alloc&) {
        ShowFileMessage(owner, FileMessage::kNoMemory);
    } catch (...) {
        ShowFileMessage(owner, FileMessage::kIoFailed);
    }
    return 0;
}
