/*
 * Finds where messages end by searching large blocks of the file for terminator lines.
 * ForEachLineBlock reads the file and cuts blocks after a line feed, so a line as short as a
 * terminator is not split between two of them. EachTerminator reports the end of each terminator
 * line within a block, and its callers add the block's file offset where they need a place in the
 * file. The scan has to begin at a line start, because the first block is handed on as one.
 */
#include "mavo3/store/mailbox_scan.h"

#include <string.h>

#include <algorithm>

#include "platform/fd_io.h"

namespace mavo::store {

bool ForEachLineBlock(int fd, int64_t from, int64_t to,
                      const std::function<bool(int64_t, std::string_view, bool)>& fn,
                      size_t blockSize) {
    std::string buf;
    int64_t off = from;
    size_t want = blockSize;
    bool lineStart = true;
    while (off < to) {
        size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), to - off));
        buf.resize(n);
        size_t got;
        if (!PreadFull(fd, buf.data(), n, off, got)) {
            return false;
        }
        if (got == 0) {
            return true;  // the file is shorter than expected
        }
        size_t use = got;
        bool last = off + static_cast<int64_t>(got) >= to || got < n;
        bool piece = false;
        if (!last) {
            // Bytes after the last line feed wait for the next block: with 100 bytes read and the
            // last line feed at 89, use is 90, and the next read starts 90 bytes further on, at
            // the line that was cut.
            const void* nl = memrchr(buf.data(), '\n', got);
            if (nl) {
                use = static_cast<size_t>(static_cast<const char*>(nl) - buf.data()) + 1;
            } else if (want < kMaxLineBlock) {
                // off does not move, so the same bytes are read again in a larger block: from 1
                // MiB the tries grow to 2, 4 and 8 MiB.
                want = std::min(want * 2, kMaxLineBlock);  // a long line: read more at once
                continue;
            } else {
                piece = true;  // a line longer than the largest block: hand it on in pieces
            }
        }
        if (!fn(off, std::string_view(buf.data(), use), lineStart)) {
            return true;
        }
        // After a piece the next block goes on inside the same line, so a dot at its start must
        // not pass for a terminator line.
        lineStart = !piece;
        off += static_cast<int64_t>(use);
        if (!piece) {
            want = blockSize;
        }
        if (got < n) {
            break;
        }
    }
    return true;
}

// 0 can stand for "none" because a real end is at least s + 1. At s = 0, ".\n" gives 2, ".\r\n"
// gives 3 and ".." gives 0.
size_t TerminatorEndAt(std::string_view b, size_t s, bool atEnd) {
    if (s >= b.size() || b[s] != '.') {
        return 0;
    }
    // More bytes may follow the block's last dot in the file, so it counts only when the block
    // ends the file.
    if (s + 1 == b.size()) {
        return atEnd ? s + 1 : 0;
    }
    if (b[s + 1] == '\n') {
        return s + 2;
    }
    if (b[s + 1] == '\r' && s + 2 < b.size() && b[s + 2] == '\n') {
        return s + 3;
    }
    return 0;
}

namespace {

// Calls fn(end offset in block) for every terminator line in a block that
// starts at a line start; stops when fn returns false.
template <typename Fn>
bool EachTerminator(std::string_view b, bool lineStart, bool atEnd, Fn&& fn) {
    if (size_t e = lineStart ? TerminatorEndAt(b, 0, atEnd) : 0) {
        if (!fn(e)) {
            return false;
        }
    }
    // A "." that follows a line feed: searched by the dot, which is the
    // rarer byte and never the second byte of a double-byte character.
    size_t at = 1;
    while (at < b.size()) {
        const void* hit = memchr(b.data() + at, '.', b.size() - at);
        if (!hit) {
            break;
        }
        size_t s = static_cast<size_t>(static_cast<const char*>(hit) - b.data());
        // The search starts at 1, so s - 1 is a valid index. In "Hi.\n.\n" the dot at 2 follows a
        // letter and is passed over; the dot at 4 follows a line feed and gives the end 6.
        if (b[s - 1] == '\n') {
            if (size_t e = TerminatorEndAt(b, s, atEnd)) {
                if (!fn(e)) {
                    return false;
                }
            }
        }
        at = s + 1;
    }
    return true;
}

}  // namespace

size_t FirstTerminatorEnd(std::string_view block, bool atEnd) {
    return FirstTerminatorEnd(block, true, atEnd);
}

size_t FirstTerminatorEnd(std::string_view block, bool lineStart, bool atEnd) {
    size_t found = 0;
    EachTerminator(block, lineStart, atEnd, [&](size_t e) {
        found = e;
        return false;
    });
    return found;
}

int64_t FindMessageEnd(int fd, int64_t from, int64_t size, bool* error) {
    int64_t found = -1;
    bool ok = ForEachLineBlock(
        fd, from, size,
        [&](int64_t off, std::string_view b, bool lineStart) {
            bool atEnd = off + static_cast<int64_t>(b.size()) >= size;
            EachTerminator(b, lineStart, atEnd, [&](size_t e) {
                found = off + static_cast<int64_t>(e);
                return false;
            });
            return found < 0;
        },
        64 * 1024);
    // The result is -1 both when no terminator was found and when a read failed before one; error
    // tells the two apart.
    if (error) {
        *error = !ok;
    }
    return found;
}

bool ScanMessages(int fd, int64_t from, int64_t size, std::vector<int64_t>& starts, int64_t& end) {
    int64_t start = from;
    end = from;
    return ForEachLineBlock(fd, from, size, [&](int64_t off, std::string_view b, bool lineStart) {
        bool atEnd = off + static_cast<int64_t>(b.size()) >= size;
        EachTerminator(b, lineStart, atEnd, [&](size_t e) {
            // A start is recorded only once its terminator is found. The lines "a", ".", "b", ".",
            // "c", each with a line feed, add the starts 0 and 4 and leave end at 8, so the
            // unterminated "c" is not listed.
            starts.push_back(start);
            start = off + static_cast<int64_t>(e);
            end = start;
            return true;
        });
        return true;
    });
}

}  // namespace mavo::store
