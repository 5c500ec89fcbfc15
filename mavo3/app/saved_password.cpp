/*
 * Reads, stores and removes the saved password across a list of vaults, with the old UserPass
 * profile entry as the last source. Read takes the first vault that has a password, so Save leaves
 * it in one vault at most and empties the rest.
 */
#include "mavo3/app/saved_password.h"
#include "platform/hex.h"

namespace mavo {
namespace {

constexpr char kSection[] = "UserPass";
constexpr uint8_t kLegacyMask = 0x5A;

}  // namespace

uint8_t LegacyPasswordByte(uint8_t b) {
    return b ^ kLegacyMask;
}

// Example: passSize 2 and "3b" give 0x3B, and 0x3B ^ 0x5A is 0x61, so the result is "a". A size of
// 3 with the same text gives nothing.
std::optional<std::string> DecodeLegacyPassword(int passSize, std::string_view password) {
    if (password.empty() || passSize < 0 || static_cast<size_t>(passSize) != password.size() ||
        password.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(password.size() / 2);
    for (size_t i = 0; i < password.size(); i += 2) {
        const int hi = HexDigitValue(password[i]), lo = HexDigitValue(password[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        const uint8_t b = LegacyPasswordByte(static_cast<uint8_t>(hi * 16 + lo));
        if (b == 0)
            break;  // the old string ended here
        out += static_cast<char>(b);
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

std::optional<std::string> SavedPassword::Read() {
    for (PasswordVault* v : vaults_) {
        PasswordVault::Lookup r = v->Load();
        if (r.status == PasswordVault::Status::Ok && !r.password.empty())
            return r.password;
    }
    return DecodeLegacyPassword(profile_.GetInt(kSection, "PassSize", 0),
                                profile_.GetString(kSection, "Password", ""));
}

bool SavedPassword::Save(std::string_view password) {
    bool stored = false;
    for (PasswordVault* v : vaults_) {
        if (!stored && v->Store(password) == PasswordVault::Status::Ok) {
            stored = true;
        } else {
            // A vault whose Store failed is emptied too; otherwise an older password left there
            // could be found first by Read.
            v->Remove();
        }
    }
    ClearProfileEntry();
    return stored;
}

void SavedPassword::Remove() {
    for (PasswordVault* v : vaults_)
        v->Remove();
    ClearProfileEntry();
}

void SavedPassword::ClearProfileEntry() {
    // Without this Read would fall back to the old entry when the vaults hold nothing.
    Profile::Batch batch(profile_);
    profile_.WriteInt(kSection, "PassSize", 0);
    profile_.WriteString(kSection, "Password", "");
}

}  // namespace mavo
