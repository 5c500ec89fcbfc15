// The initialisation-file service: sections of "key=value" lines in a
// Shift_JIS text file with CR LF line ends.
//
// Section and key names match without regard to ASCII case (double-byte
// characters compared as they are); the first match wins. Lines that a write
// does not touch are kept byte for byte. A missing file reads as empty. Every
// write replaces the file atomically (temporary file in the same directory,
// flush, fsync, rename); inside a Batch the file is written once, when the
// batch ends.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mavo {

class Profile {
  public:
    // `path` is a file-system path (UTF-8).
    explicit Profile(std::string path);

    const std::string& Path() const { return path_; }

    // The value of key in section, or `def` when either is missing. At most
    // `size - 1` bytes are returned, as a buffer of `size` bytes would hold;
    // size 0 means no limit. Blanks around the value are dropped, and one pair
    // of matching quotes around the whole value.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                          size_t size = 0) const;
    // The integer value: optional blanks, optional sign, leading decimal
    // digits (0 when there are none); `def` when the key is missing.
    int GetInt(std::string_view section, std::string_view key, int def) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    // The keys of a section in file order (first occurrence of each).
    std::vector<std::string> Keys(std::string_view section) const;

    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, long value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // Groups writes: the file is written once when the outermost batch ends.
    class Batch {
      public:
        explicit Batch(Profile& p);
        ~Batch();
        // Writes now; returns whether the file was written.
        bool Commit();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        Profile& p_;
        bool done_ = false;
    };

    // Re-reads the file if it changed on disk since it was last read.
    void Refresh() const;

  private:
    void Load() const;
    bool Save();
    void Touch();
    int FindSection(std::string_view section) const;      // index of "[...]" line or -1
    int SectionEnd(int header) const;                     // index after the last line
    int FindKey(int header, std::string_view key) const;  // index of the key line or -1

    std::string path_;
    // The file's lines without their line ends, as read.
    mutable std::vector<std::string> lines_;
    mutable bool endsWithNewline_ = true;
    mutable bool loaded_ = false;
    // What the file looked like when it was read, to notice outside changes.
    struct Signature {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = -1;
        int64_t mtimeNs = 0;
        bool operator==(const Signature&) const = default;
    };
    Signature CurrentSignature() const;
    mutable Signature sig_;
    int batchDepth_ = 0;
    bool dirty_ = false;
    bool lastSaveOk_ = true;
};

// "$XDG_CONFIG_HOME/mavo3", or "~/.config/mavo3". Not created here.
std::string ProfileDirectory();
// ProfileDirectory()/name, creating the directory when asked.
std::string ProfilePath(std::string_view name, bool create = false);

}  // namespace mavo
