// Destinations for the fuzz targets: exactly the room the C ABI promises to
// need, followed by guard bytes that must stay untouched.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace jcodec::fuzz {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "jcodec fuzz: %s\n", what);
    std::abort();
}

class Guarded {
  public:
    static constexpr size_t kGuard = 32;
    static constexpr char kFill = '\x5A';
    explicit Guarded(size_t room) : room_(room), bytes_(room + kGuard, kFill) {}
    char* Data() { return bytes_.data(); }
    // The C string written, after checking the guard and the terminator.
    std::string Result(const char* what) const {
        for (size_t i = room_; i < bytes_.size(); ++i) {
            if (bytes_[i] != kFill)
                Fail(what);
        }
        size_t n = 0;
        while (n < room_ && bytes_[n] != '\0')
            ++n;
        if (n == room_)
            Fail(what);  // no terminator inside the room
        return std::string(bytes_.data(), n);
    }

  private:
    size_t room_;
    std::vector<char> bytes_;
};

}  // namespace jcodec::fuzz
