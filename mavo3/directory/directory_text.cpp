/*
 * Turns a file or a byte string into one buffer of lines plus a table of line starts, within fixed
 * bounds. Load and Assign both feed a Builder piece by piece and move its result into the object
 * after everything has succeeded, so a failure leaves the earlier text in place. In the buffer
 * every line, including the last, ends in one line feed. Line and LineAt rely on that to find a
 * line's end and to map an offset back to its line.
 */
#include "mavo3/directory/directory_text.h"

#include <algorithm>
#include <memory>

#include "mavo3/directory/search_definition.h"
#include "platform/file.h"

namespace mavo::directory {

class DirectoryText::Builder {
  public:
    // The extra byte is for the line feed that Finish adds when the file does not end in one.
    explicit Builder(size_t sizeHint) { data_.reserve(std::min(sizeHint + 1, kMaxBytes)); }

    // Adds bytes of the file (line ends already LF). False when a bound is passed.
    bool Add(std::string_view bytes) {
        // The state of the current line is kept between calls, so a line may be spread over
        // several blocks.
        for (char c : bytes) {
            if (c == '\n') {
                if (!EndLine())
                    return false;
                continue;
            }
            // An overlong line is split, the rest becoming a line of its own. The split waits for
            // a further byte, so a line of exactly kMaxLineBytes followed by a line feed gives no
            // empty line after it.
            if (lineLength_ == kMaxLineBytes && !EndLine())
                return false;
            if (!open_) {
                if (starts_.size() >= kMaxLines || data_.size() >= kMaxBytes)
                    return false;
                starts_.push_back(static_cast<uint32_t>(data_.size()));
                open_ = true;
            }
            data_.push_back(c == '\0' ? ' ' : c);
            ++lineLength_;
        }
        return true;
    }

    // Closes a last line that has no line feed; after a final line feed nothing is open and no
    // empty line is added.
    bool Finish() { return !open_ || EndLine(); }

    std::string data_;
    std::vector<uint32_t> starts_;

  private:
    bool EndLine() {
        if (!open_) {
            // An empty line of the file.
            if (starts_.size() >= kMaxLines || data_.size() >= kMaxBytes)
                return false;
            starts_.push_back(static_cast<uint32_t>(data_.size()));
        }
        // Bytes within a line are added without a size test, so the bound is enforced here when
        // the line is closed.
        if (data_.size() >= kMaxBytes)
            return false;
        data_.push_back('\n');
        open_ = false;
        lineLength_ = 0;
        return true;
    }

    bool open_ = false;
    size_t lineLength_ = 0;
};

DirectoryText::LoadResult DirectoryText::Load(std::string_view path) {
    File f;
    if (!f.Open(path, File::kReadText))
        return LoadResult::kOpenFailed;
    const int64_t size = f.Size();
    if (size < 0)
        return LoadResult::kReadFailed;
    // CR LF pairs shrink to LF, so a file a little above the bound may still fit;
    // one far above it is refused before anything is read.
    if (static_cast<uint64_t>(size) > 2 * static_cast<uint64_t>(kMaxBytes))
        return LoadResult::kTooLarge;
    Builder b(static_cast<size_t>(size));
    auto buf = std::make_unique<char[]>(1 << 20);
    for (;;) {
        size_t n = f.Read(buf.get(), 1 << 20);
        if (n == 0)
            break;
        if (!b.Add(std::string_view(buf.get(), n)))
            return LoadResult::kTooLarge;
    }
    // Read gives 0 at the end of the file and on an error alike, so the two are told apart after
    // the loop.
    if (f.HasError())
        return LoadResult::kReadFailed;
    if (!b.Finish())
        return LoadResult::kTooLarge;
    data_ = std::move(b.data_);
    starts_ = std::move(b.starts_);
    return LoadResult::kOk;
}

DirectoryText::LoadResult DirectoryText::Assign(std::string_view fileBytes) {
    Builder b(fileBytes.size());
    // The same line ends as a file read in text mode.
    std::string piece;
    for (size_t i = 0; i < fileBytes.size(); ++i) {
        // Looks ahead in the whole input rather than in the piece, so a pair is recognised across
        // a piece boundary. A lone carriage return is kept.
        if (fileBytes[i] == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
            continue;
        piece += fileBytes[i];
        if (piece.size() >= 4096) {
            if (!b.Add(piece))
                return LoadResult::kTooLarge;
            piece.clear();
        }
    }
    if (!b.Add(piece) || !b.Finish())
        return LoadResult::kTooLarge;
    data_ = std::move(b.data_);
    starts_ = std::move(b.starts_);
    return LoadResult::kOk;
}

std::string_view DirectoryText::Line(size_t i) const {
    const size_t start = starts_[i];
    const size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : data_.size() - 1;
    return std::string_view(data_).substr(start, end - start);
}

size_t DirectoryText::LineAt(size_t offset) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<size_t>(it - starts_.begin()) - 1;
}

}  // namespace mavo::directory
