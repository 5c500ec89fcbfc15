// The staff directory held in memory: its lines, each at most 255 bytes (a
// longer line of the file counts as several lines, as the file is read 255
// bytes at a time), in one buffer where every line ends in a line feed.
//
// The file is outside input. NUL bytes read as blanks so that columns stay in
// place; the copy is bounded in bytes and in lines, and a file beyond either
// bound is refused whole rather than cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mavo::directory {

class DirectoryText {
  public:
    static constexpr size_t kMaxBytes = size_t{512} << 20;
    static constexpr size_t kMaxLines = size_t{8} << 20;

    enum class LoadResult { kOk, kOpenFailed, kReadFailed, kTooLarge };

    // Reads a file (program path), replacing what was held. The text keeps
    // what it held when the load fails.
    LoadResult Load(std::string_view path);
    // Takes the text of a file from memory (the same rules as Load).
    LoadResult Assign(std::string_view fileBytes);

    size_t LineCount() const { return starts_.size(); }
    std::string_view Line(size_t i) const;
    // Every line followed by '\n'.
    std::string_view Buffer() const { return data_; }
    // The line holding byte `offset` of Buffer().
    size_t LineAt(size_t offset) const;
    size_t LineStart(size_t i) const { return starts_[i]; }

  private:
    // Splits raw text pieces into lines; false when a bound is passed.
    class Builder;

    std::string data_;
    std::vector<uint32_t> starts_;
};

}  // namespace mavo::directory
