/*
 * Keeps the password in the desktop's Secret Service through libsecret. Load, Store and Remove
 * find the item by the same schema and the same "profile" attribute, the profile's path, so each
 * profile has its own password. The calls are synchronous and block the calling thread until the
 * service answers.
 */
#include <libsecret/secret.h>

#include "mavo3/app/password_vault.h"

namespace mavo {
namespace {

// The entry with the null name ends the attribute list.
const SecretSchema* Schema() {
    static const SecretSchema schema = {"org.mavo3.SavedPassword",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// GLib wants the error pointer to be null before a call; the destructor frees a reported error on
// every return path.
struct Error {
    GError* e = nullptr;
    ~Error() {
        if (e)
            g_error_free(e);
    }
};

}  // namespace

PasswordVault::Lookup SecretServiceVault::Load() {
    Lookup result;
    Error err;
    gchar* pw = secret_password_lookup_sync(Schema(), nullptr, &err.e, "profile",
                                            profilePath_.c_str(), nullptr);
    if (err.e) {
        result.status = Status::Unavailable;
        return result;
    }
    // A null password without an error means that no item matched; the result then keeps its
    // initial status.
    if (pw) {
        result.status = Status::Ok;
        result.password = pw;
        secret_password_free(pw);
    }
    return result;
}

PasswordVault::Status SecretServiceVault::Store(std::string_view password) {
    Error err;
    // The copy supplies the terminating null that the C call needs and a string_view does not
    // promise.
    const std::string pw(password);
    const std::string label = "Mavo3 password (" + profilePath_ + ")";
    const gboolean ok =
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), pw.c_str(),
                                   nullptr, &err.e, "profile", profilePath_.c_str(), nullptr);
    return ok && !err.e ? Status::Ok : Status::Unavailable;
}

PasswordVault::Status SecretServiceVault::Remove() {
    Error err;
    secret_password_clear_sync(Schema(), nullptr, &err.e, "profile", profilePath_.c_str(), nullptr);
    // The call's own result is not used: it is also false when there was nothing to remove, which
    // counts as Ok here.
    return err.e ? Status::Unavailable : Status::Ok;
}

}  // namespace mavo
