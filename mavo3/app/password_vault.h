// Protected places for the saved password of the Connect dialog. Nothing
// here writes the password readable or in a reversible form that the program
// alone could undo.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mavo {

class PasswordVault {
  public:
    enum class Status { Ok, NotFound, Unavailable };
    struct Lookup {
        Status status = Status::NotFound;
        std::string password;
    };
    virtual ~PasswordVault() = default;
    virtual Lookup Load() = 0;
    // Ok on success, Unavailable when this vault cannot be used now.
    virtual Status Store(std::string_view password) = 0;
    // Ok when nothing is held afterwards.
    virtual Status Remove() = 0;
};

// The desktop's Secret Service (libsecret). One item per profile file,
// labelled and found by the profile's path.
class SecretServiceVault : public PasswordVault {
  public:
    explicit SecretServiceVault(std::string profilePath) : profilePath_(std::move(profilePath)) {}
    Lookup Load() override;
    Status Store(std::string_view password) override;
    Status Remove() override;

  private:
    std::string profilePath_;
};

// An AES-256-GCM sealed file under a random per-user key. The key file is
// created with mode 0600 in a directory of its own outside the profile; a key
// file that others could read is never used.
class EncryptedFileVault : public PasswordVault {
  public:
    EncryptedFileVault(std::string keyPath, std::string dataPath)
        : keyPath_(std::move(keyPath)), dataPath_(std::move(dataPath)) {}
    Lookup Load() override;
    Status Store(std::string_view password) override;
    Status Remove() override;

    // Default places: $XDG_DATA_HOME/mavo3/password.key (key) and
    // <profile directory>/password.dat (sealed password).
    static std::string DefaultKeyPath();
    static std::string DefaultDataPath();

  private:
    std::optional<std::string> ReadKey() const;
    std::optional<std::string> CreateKey() const;

    std::string keyPath_;
    std::string dataPath_;
};

}  // namespace mavo
