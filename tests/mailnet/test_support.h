// Small helpers shared by the MAILNET tests.
#pragma once

#include <cstdint>
#include <string>

#include "mailnet/mailnet.h"
#include "platform/encoding.h"

namespace mailnet::testing {

// A window handle that owns message boxes in the tests.
inline MAVO_HWND TestOwner() {
    return reinterpret_cast<MAVO_HWND>(uintptr_t{0x4d41});
}

// A message text as the program shows it (Shift_JIS).
inline std::string Msg(const char* utf8) {
    return mavo::Utf8ToSjis(utf8);
}

// A slot for the duration of a test.
class Slot {
  public:
    Slot(const char* user, const char* pass, const char* host = "127.0.0.1")
        : slot_(INITSOCKCTRL(user, pass, host)) {}
    ~Slot() {
        if (slot_ >= 0)
            ENDSOCKCTRL(slot_);
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    int16_t operator*() const { return slot_; }

  private:
    int16_t slot_;
};

// Sets the time-out for a scope and restores the default.
class TimeoutScope {
  public:
    explicit TimeoutScope(int32_t ms) { SETSOCKTIMEOUT(ms); }
    ~TimeoutScope() { SETSOCKTIMEOUT(60000); }
};

}  // namespace mailnet::testing
