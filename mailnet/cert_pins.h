// The certificates the user chose to trust: one line per host and port,
// "<host> <port> <SHA-256 fingerprint>", in a file rewritten atomically.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mailnet {

class CertPins {
  public:
    // Reads the file at `path` (a program path); a missing file holds no pins.
    explicit CertPins(std::string path);

    // The fingerprint trusted for the host (compared without case) and port.
    std::optional<std::string> Find(std::string_view host, uint16_t port) const;
    // Trusts `fingerprint` for the host and port, replacing an earlier pin,
    // and rewrites the file; false when it could not be written.
    bool Add(std::string_view host, uint16_t port, std::string_view fingerprint);

  private:
    std::string path_;
    std::string text_;
};

}  // namespace mailnet
