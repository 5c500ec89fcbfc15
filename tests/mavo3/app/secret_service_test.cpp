// The saved password in a real Secret Service (gnome-keyring on a private
// session bus, started by run_with_keyring.sh).
#include <gtest/gtest.h>

#include <cstdlib>

#include "mavo3/app/saved_password.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

TEST(SecretService, KeepsFindsAndDropsThePasswordOfOneProfile) {
    if (!std::getenv("MAVO_KEYRING"))
        GTEST_SKIP() << "no private keyring running";
    testing::TempDir dir;
    Profile profile(dir.File("MAVO3.INI"));
    SecretServiceVault service(dir.File("MAVO3.INI"));
    SecretServiceVault other(dir.File("OTHER.INI"));
    EncryptedFileVault file(dir.File("key/password.key"), dir.File("password.dat"));
    SavedPassword saved(profile, {&service, &file});

    ASSERT_TRUE(saved.Save("kagi-123"));
    EXPECT_EQ(service.Load().status, PasswordVault::Status::Ok);
    EXPECT_EQ(service.Load().password, "kagi-123");
    EXPECT_EQ(other.Load().status, PasswordVault::Status::NotFound);
    // The service holds it: no file copy is made.
    EXPECT_FALSE(FileExists(dir.File("password.dat")));
    EXPECT_EQ(saved.Read(), "kagi-123");
    EXPECT_EQ(profile.GetInt("UserPass", "PassSize", -1), 0);

    saved.Remove();
    EXPECT_EQ(service.Load().status, PasswordVault::Status::NotFound);
    EXPECT_EQ(saved.Read(), std::nullopt);
}

}  // namespace
}  // namespace mavo
