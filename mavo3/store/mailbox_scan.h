// Fast scans over the stored bytes of a mailbox: large block reads that end
// at line boundaries, and searches for terminator lines (".") in them.
//
// A terminator line is a line that reads as exactly "." in text mode: ".",
// CR LF or LF, or a "." that ends the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mavo::store {

// Reads [from, to) of `fd` in blocks of whole lines (the last block may end
// without a line feed at `to`). Each block is handed to `fn` with its file
// offset and whether it starts a line; `fn` returns false to stop. A line
// longer than kMaxLineBlock comes in pieces of that size, so memory stays
// bounded; only the first piece of such a line starts a line. Returns false
// on a read error.
constexpr size_t kMaxLineBlock = 8 << 20;
bool ForEachLineBlock(
    int fd, int64_t from, int64_t to,
    const std::function<bool(int64_t offset, std::string_view block, bool lineStart)>& fn,
    size_t blockSize = 1 << 20);

// When a terminator line starts at `s` in `block` (s is a line start), the
// offset in `block` just after it; else 0. `atEnd` says the block ends at the
// end of the file.
size_t TerminatorEndAt(std::string_view block, size_t s, bool atEnd);

// The offset in `block` just after its first terminator line, `block`
// starting a line; 0 when it holds none. `atEnd` as above.
size_t FirstTerminatorEnd(std::string_view block, bool atEnd);
// The same for a block that starts a line only when `lineStart`.
size_t FirstTerminatorEnd(std::string_view block, bool lineStart, bool atEnd);

// The offset just after the first terminator line at or after `from` (a line
// start), or -1 when there is none before `size`. `error` is set on a read error.
int64_t FindMessageEnd(int fd, int64_t from, int64_t size, bool* error);

// Every terminated message from `from` on: the start offset of each is added
// to `starts`; `end` becomes the offset just after the last terminator (from
// when there is none). False on a read error.
bool ScanMessages(int fd, int64_t from, int64_t size, std::vector<int64_t>& starts, int64_t& end);

}  // namespace mavo::store
