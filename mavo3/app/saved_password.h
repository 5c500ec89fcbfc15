// The saved password of the Connect dialog: kept in a protected vault, never
// in the profile. Profiles of earlier versions may still hold one in section
// UserPass; it is read when no vault holds a password, and every confirmed
// Connect dialog rewrites that section with PassSize 0 and an empty Password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/app/password_vault.h"
#include "platform/profile.h"

namespace mavo {

// The fixed one-byte transformation of old profiles; its own inverse.
uint8_t LegacyPasswordByte(uint8_t b);
// Decodes an old UserPass entry: `password` is two lowercase hexadecimal
// digits per transformed byte and `passSize` the length of `password`.
// Nothing when the entry is empty, its length differs or a digit is invalid.
std::optional<std::string> DecodeLegacyPassword(int passSize, std::string_view password);

class SavedPassword {
  public:
    // Vaults in order of preference (the first usable one stores).
    SavedPassword(Profile& profile, std::vector<PasswordVault*> vaults)
        : profile_(profile), vaults_(std::move(vaults)) {}

    // The password held, if any.
    std::optional<std::string> Read();
    // Keeps `password` in the first usable vault and drops it from the others;
    // then clears the old profile entry. False when no vault could keep it.
    bool Save(std::string_view password);
    // Drops any saved password and clears the old profile entry.
    void Remove();

  private:
    void ClearProfileEntry();

    Profile& profile_;
    std::vector<PasswordVault*> vaults_;
};

}  // namespace mavo
