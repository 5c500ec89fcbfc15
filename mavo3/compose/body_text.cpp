/*
 * Turns a text file into short lines for the editor, and display lines back into a file.
 * ReadBodyPieces gathers chunks in a pending buffer and takes one piece at a time off its front,
 * counting each against the limit.
 */
#include "mavo3/compose/body_text.h"

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/text_form.h"

namespace mavo::compose {

// Walks whole characters from the start, because a trail byte cannot be told from a single byte by
// itself. With "a" and a double-byte character, limit 2 gives 1: the second step would end at 3.
size_t SjisCut(std::string_view s, size_t limit) {
    if (s.size() <= limit)
        return s.size();
    size_t i = 0;
    while (i < limit) {
        const size_t step = IsSjisLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

std::string LoadedBody::Text() const {
    std::string out;
    out.reserve(Bytes());
    for (const std::string& l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

size_t LoadedBody::Bytes() const {
    size_t n = 0;
    for (const std::string& l : lines)
        n += l.size() + 2;
    return n;
}

LoadedBody ReadBodyPieces(File& file, size_t limit, bool utf8) {
    LoadedBody body;
    file.ClearError();
    file.Seek(0);
    std::string pending;  // bytes read but not yet taken into a piece
    bool atEnd = false;
    size_t total = 0;
    char chunk[4096];
    while (true) {
        // Enough bytes for one piece, or the end of the file.
        while (!atEnd && pending.find('\n') == std::string::npos &&
               (utf8 ? LimitLength(pending) : pending.size()) < kLoadPieceLimit) {
            const size_t n = file.Read(chunk, sizeof chunk);
            if (n == 0)
                atEnd = true;
            else
                pending.append(chunk, n);
        }
        if (pending.empty())
            break;
        size_t take = pending.find('\n');
        const bool lineEnd = take != std::string::npos &&
                             (utf8 ? LimitLength(std::string_view(pending).substr(0, take))
                                   : take) < kLoadPieceLimit;
        if (!lineEnd) {
            take = utf8 ? LimitCut(pending, kLoadPieceLimit) : SjisCut(pending, kLoadPieceLimit);
            // At least one byte must go, or the erase below would remove nothing and the loop
            // would not end.
            if (take == 0)
                take = 1;  // a byte no character starts with
        }
        std::string piece = pending.substr(0, take);
        const size_t length = utf8 ? LimitLength(piece) : piece.size();
        if (total + length + 2 > limit) {
            body.cut = true;
            break;
        }
        total += length + 2;
        body.lines.push_back(std::move(piece));
        // Only a piece that ended at a line feed drops one more byte. A line of exactly 255 bytes
        // is cut by the limit instead, and its line feed then makes an empty line.
        pending.erase(0, lineEnd ? take + 1 : take);
    }
    return body;
}

bool WriteDisplayLines(File& out, const std::vector<std::string>& lines) {
    bool ok = true;
    if (lines.empty())
        ok = out.Write("\n");
    for (const std::string& l : lines) {
        // The write stands before `ok`, so later lines are still written after a failure and the
        // failure is remembered.
        ok = out.Write(l) && ok;
        ok = out.Write("\n") && ok;
    }
    return out.Flush() && ok;
}

}  // namespace mavo::compose
