// UU_FILEDECODE: the first uuencoded section of a text back to its file.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "jcodec/byte_scan.h"
#include "jcodec/export.h"
#include "jcodec/file_messages.h"
#include "jcodec/file_work.h"
#include "jcodec/jcodec.h"
#include "jcodec/text_pieces.h"
#include "jcodec/uu_groups.h"
#include "platform/file.h"

namespace jcodec::internal {
namespace {

// Lines are read in pieces of up to 80 characters and worked on as 79.
constexpr size_t kPieceChars = 80;
constexpr size_t kLineChars = 79;
// The largest count a 79-character line can carry: 1 + 4 * 19 characters.
constexpr unsigned kMaxCount = 57;
// Decoded bytes are written out in blocks of this size.
constexpr size_t kOutBlock = 256 * 1024;

// Space and "`" both stand for 0.
inline unsigned UuValue(char c) {
    return (static_cast<unsigned char>(c) - 0x20u) & 0x3Fu;
}

inline bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A line as the decoder sees it: up to its first NUL (the line is a C
// string), "~" read as "^", the line end and all after it as spaces, 79
// characters in all, with room behind them for the group decoder.
struct NormalLine {
    char chars[kLineChars + kUuGroupSlack];
    explicit NormalLine(const TextPieces::Piece& piece) {
        std::memset(chars, ' ', sizeof chars);
        size_t k = piece.length < kLineChars ? piece.length : kLineChars;
        const void* nul = std::memchr(piece.data, '\0', k);
        if (nul != nullptr)
            k = static_cast<size_t>(static_cast<const char*>(nul) - piece.data);
        for (size_t i = 0; i < k; ++i)
            chars[i] = piece.data[i] == '~' ? '^' : piece.data[i];
    }
};

class SectionDecoder {
  public:
    enum class Result { kData, kEnd, kBroken };

    explicit SectionDecoder(mavo::File& out) : out_(out), block_(kOutBlock + 64 + kUuGroupSlack) {}

    // Decodes one piece of the section.
    Result Line(const TextPieces::Piece& piece, const char* end) {
        // Lines in the usual form are read where they stand: every group
        // character is on the line, none of its characters is "~" or NUL,
        // and the group decoder may read ahead inside the file.
        if (piece.length > 0) {
            unsigned count = UuValue(piece.data[0]);
            size_t need = 2 + 4 * ((count + 2) / 3);  // count, groups, checksum place
            if (count <= kMaxCount && piece.length + 1 >= need &&
                piece.data + need + kUuGroupSlack <= end && !piece.marked)
                return Decode(piece.data, piece.length);
        }
        NormalLine line(piece);
        return Decode(line.chars, kLineChars);
    }

    // Decodes the lines in the usual form from the text's position on.
    // False when a checksum failed on one of them.
    bool UsualLines(TextPieces& text) {
        const char* end = text.Position() + text.Remaining();
        for (;;) {
            uint8_t* out = block_.data() + filled_;
            bool broken = false;
            size_t used = DecodeUsualUuLines(text.Position(), end, out, block_.data() + kOutBlock,
                                             checking_, broken);
            text.Advance(used);
            filled_ = static_cast<size_t>(out - block_.data());
            if (broken)
                return false;
            if (filled_ >= kOutBlock) {
                if (!Flush())
                    return false;
                continue;
            }
            return true;
        }
    }

    bool Flush() {
        bool ok = out_.Write(block_.data(), filled_);
        filled_ = 0;
        return ok;
    }

  private:
    // `line` holds `length` characters; any after them read as spaces.
    Result Decode(const char* line, size_t length) {
        unsigned count = UuValue(line[0]);
        if (count == 0)
            return Result::kEnd;
        // A count that promises more than a 79-character line holds cannot be
        // decoded from it: the data is broken.
        if (count > kMaxCount)
            return Result::kBroken;
        size_t groups = (count + 2) / 3;
        uint8_t* bytes = block_.data() + filled_;
        DecodeUuGroups(line + 1, groups, bytes);
        size_t place = 1 + 4 * groups;
        char mark = place < length ? line[place] : ' ';
        // From the first line with a checksum character on, every line is
        // checked; a line without one then reads as 0. The sum takes in the
        // unwritten bytes of the final group too.
        if (!IsWhite(mark))
            checking_ = true;
        filled_ += count;
        if (checking_) {
            unsigned sum = 0;
            for (size_t i = 0; i < 3 * groups; ++i)
                sum += bytes[i];
            if (UuValue(mark) != sum % 64)
                return Result::kBroken;
        }
        if (filled_ >= kOutBlock && !Flush())
            return Result::kBroken;
        return Result::kData;
    }

    mavo::File& out_;
    std::vector<uint8_t> block_;
    size_t filled_ = 0;
    bool checking_ = false;
};

bool DecodeFile(MAVO_HWND owner, const char* inPath, const char* outPath) {
    mavo::File input;
    mavo::File output;
    if (!input.Open(inPath, mavo::File::kReadBinary) ||
        !output.Open(outPath, mavo::File::kWriteBinary)) {
        ShowFileMessage(owner, FileMessage::kOpenFailed);
        return false;
    }
    TextPieces text('~', '\0');
    if (!text.Load(input)) {
        ShowFileMessage(owner, FileMessage::kIoFailed);
        return false;
    }
    const char* end = text.Position() + text.Remaining();
    TextPieces::Piece piece{};
    bool begun = false;
    while (!begun && text.Next(kPieceChars, piece))
        begun = piece.length >= 6 && std::memcmp(piece.data, "begin ", 6) == 0;
    if (!begun) {
        ShowFileMessage(owner, FileMessage::kNoBeginLine);
        return false;  // the output stays, empty
    }
    // A begin line longer than a piece (a long file name) is skipped whole,
    // so that its rest is not taken for data.
    while (!piece.lineFeed && text.Next(kPieceChars, piece)) {
    }
    SectionDecoder section(output);
    SectionDecoder::Result result = SectionDecoder::Result::kBroken;
    for (;;) {
        if (!section.UsualLines(text))
            break;  // a checksum failed
        if (!text.Next(kPieceChars, piece))
            break;
        result = section.Line(piece, end);
        if (result != SectionDecoder::Result::kData)
            break;
    }
    bool flushed = section.Flush();
    if (!output.Close() || !flushed) {
        ShowFileMessage(owner, FileMessage::kIoFailed);
        return false;
    }
    if (result != SectionDecoder::Result::kEnd) {
        ShowFileMessage(owner, FileMessage::kDecodeFailed);
        return false;  // the output keeps the bytes decoded so far
    }
    return true;
}

}  // namespace
}  // namespace jcodec::internal

extern "C" JCODEC_EXPORT int16_t UU_FILEDECODE(MAVO_HWND owner, const char* in, const char* out) {
    using namespace jcodec::internal;
    return RunFileFunction(owner, [&] { return DecodeFile(owner, in ? in : "", out ? out : ""); });
}
