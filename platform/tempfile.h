// Uniquely named temporary files, created atomically (mkstemp) in $TMPDIR
// (default /tmp) with a short prefix such as "mavo", "idx", "mail" or "ftp".
#pragma once

#include <string>
#include <string_view>

namespace mavo {

// The directory temporary files go to.
std::string TempDirectory();

// Creates an empty file; returns its path (file-system form), or "" on failure.
// The caller owns the file.
std::string CreateTempFileName(std::string_view prefix);

// A temporary file that is deleted with the object.
class TempFile {
  public:
    TempFile() = default;
    explicit TempFile(std::string_view prefix) { Create(prefix); }
    ~TempFile() { Remove(); }
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Removes any earlier file and creates a new one.
    bool Create(std::string_view prefix);
    const std::string& Path() const { return path_; }
    bool Valid() const { return !path_.empty(); }
    // Deletes the file now.
    void Remove();
    // Gives up ownership: the file is kept.
    std::string Release();

  private:
    std::string path_;
};

}  // namespace mavo
