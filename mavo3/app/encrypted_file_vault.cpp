/*
 * Keeps one password in a file, sealed with AES-256-GCM under a random key that has a file of its
 * own. Store reads the key, or makes one when ReadKey gives none, and writes magic, nonce, tag and
 * ciphertext. Load takes the same layout apart and hands the password out only after the tag has
 * verified. Both must agree on the sizes, the field order and the additional data, or existing
 * files stop opening.
 */
#include <errno.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "mavo3/app/password_vault.h"
#include "platform/fd_io.h"
#include "platform/profile.h"
#include "platform/unique_fd.h"

namespace mavo {
namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr char kMagic[] = "MVPW\x01";  // 5 bytes: name and format version
// Given apart from the array, whose sizeof is 6 because of the closing null.
constexpr size_t kMagicSize = 5;
// Goes into the tag but not into the file. Changing this text makes files sealed earlier fail to
// verify.
constexpr char kAad[] = "mavo3 saved password";

// A byte string wiped when it goes.
struct Secret {
    std::string bytes;
    ~Secret() {
        if (!bytes.empty())
            OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

struct CipherCtx {
    // Can be null when allocation fails; Load and Store test it first in their chains, and
    // EVP_CIPHER_CTX_free accepts null.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

std::string Parent(const std::string& path) {
    // "a/b/c" gives "a/b", and a bare name gives ".".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Creates every missing folder of `dir` with mode 0700.
bool MakeDirs(const std::string& dir) {
    if (dir.empty())
        return false;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Works upwards to the nearest folder that exists and creates on the way back: with only
    // "/h/x" present, "/h/x/y/z" makes "y" and then "z". Folders already there keep their mode.
    const std::string parent = Parent(dir);
    if (parent != dir && parent != "." && !MakeDirs(parent))
        return false;
    // EEXIST covers a folder that another process made between the stat and this call.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReadWhole(const std::string& path, std::string& out, struct stat* st) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid())
        return false;
    out.clear();
    // The check uses the open descriptor, so the type, owner and mode in `st` belong to the very
    // file that is read, even if the path is replaced meanwhile.
    return ::fstat(fd.Get(), st) == 0 && S_ISREG(st->st_mode) && ReadAllFd(fd.Get(), out);
}

// Writes a new file beside `path` with mode 0600 and renames it into place.
bool WritePrivateAtomic(const std::string& path, std::string_view data) {
    if (!MakeDirs(Parent(path)))
        return false;
    // A temporary file in the same folder is on the same file system, which rename needs to
    // replace the target in one step.
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // The data is synced before the rename, so that after a crash the final name does not stand
    // for half-written contents.
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAllFd(fd, data.data(), data.size()) && SyncFd(fd);
    // close comes first in the expression so that it runs even after a failed write; its own error
    // counts as a failure too.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename lasts once the folder that holds the name is on disk.
    return SyncDirectoryOf(path);
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // An unset, empty or relative value gives the fallback: "data" is ignored, "/data" is used.
    return v && *v == '/' ? std::string(v) : fallback;
}

}  // namespace

std::string EncryptedFileVault::DefaultKeyPath() {
    const char* home = std::getenv("HOME");
    const std::string base =
        EnvOr("XDG_DATA_HOME", std::string(home ? home : "") + "/.local/share");
    return base + "/mavo3/password.key";
}

std::string EncryptedFileVault::DefaultDataPath() {
    return ProfileDirectory() + "/password.dat";
}

// Gives nothing when the file is missing, belongs to another user, is open to group or others, or
// is not 32 bytes long. Mode 0640 is refused because 0640 & 077 is 040; mode 0600 leaves 0 and
// passes.
std::optional<std::string> EncryptedFileVault::ReadKey() const {
    Secret key;
    struct stat st {};
    if (!ReadWhole(keyPath_, key.bytes, &st))
        return std::nullopt;
    // Only a key of our own that nobody else can read is trusted.
    if (st.st_uid != ::getuid() || (st.st_mode & 077) != 0 || key.bytes.size() != kKeySize)
        return std::nullopt;
    return std::string(key.bytes);
}

// Replaces any key file at the path, after which data sealed under the former key no longer opens.
// The key is returned only once it has been written, so nothing is sealed with a key that was not
// stored.
std::optional<std::string> EncryptedFileVault::CreateKey() const {
    Secret key;
    key.bytes.resize(kKeySize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.bytes.data()), kKeySize) != 1)
        return std::nullopt;
    if (!WritePrivateAtomic(keyPath_, key.bytes))
        return std::nullopt;
    return std::string(key.bytes);
}

PasswordVault::Lookup EncryptedFileVault::Load() {
    // Each early return below hands this back as constructed; the status becomes Ok only at the
    // end.
    Lookup result;
    std::string sealed;
    struct stat st {};
    if (!ReadWhole(dataPath_, sealed, &st))
        return result;
    // The least length is 5 + 12 + 16 = 33 bytes, the size for an empty password. The test keeps
    // the offsets below inside the data and ctLen from going negative.
    if (sealed.size() < kMagicSize + kNonceSize + kTagSize ||
        std::memcmp(sealed.data(), kMagic, kMagicSize) != 0)
        return result;
    std::optional<std::string> keyOpt = ReadKey();
    if (!keyOpt)
        return result;
    Secret key{std::move(*keyOpt)};

    // The nonce starts at offset 5, the tag at 17 and the ciphertext at 33. A file of 41 bytes
    // therefore holds an 8-byte password.
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + kMagicSize);
    const auto* tag = nonce + kNonceSize;
    const auto* ct = tag + kTagSize;
    const int ctLen = static_cast<int>(sealed.size() - kMagicSize - kNonceSize - kTagSize);

    CipherCtx c;
    Secret plain;
    plain.bytes.resize(static_cast<size_t>(ctLen) + 16);
    int len = 0, total = 0;
    bool ok =
        c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key.bytes.data()), nonce) == 1 &&
        EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad),
                          sizeof kAad - 1) == 1;
    // The call before this one, with a null output, only fed in the additional data and set len to
    // its size. This one overwrites len with the number of plaintext bytes.
    ok = ok && EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.bytes.data()), &len,
                                 ct, ctLen) == 1;
    total = len;
    // The expected tag has to be set before the final call, which is where it is compared.
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize,
                                   const_cast<unsigned char*>(tag)) == 1;
    ok = ok && EVP_DecryptFinal_ex(
                   c.ctx, reinterpret_cast<unsigned char*>(plain.bytes.data()) + total, &len) == 1;
    if (!ok)
        return result;  // altered, or sealed under another key
    total += len;
    result.status = Status::Ok;
    result.password.assign(plain.bytes.data(), static_cast<size_t>(total));
    return result;
}

PasswordVault::Status EncryptedFileVault::Store(std::string_view password) {
    // A key that is missing or refused by ReadKey is replaced by a new one; the password file is
    // rewritten below under whichever key results.
    std::optional<std::string> keyOpt = ReadKey();
    if (!keyOpt)
        keyOpt = CreateKey();
    if (!keyOpt)
        return Status::Unavailable;
    Secret key{std::move(*keyOpt)};

    // Drawn anew for each store, because GCM must not use the same nonce twice with one key.
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return Status::Unavailable;
    CipherCtx c;
    std::string ct(password.size() + 16, '\0');
    unsigned char tag[kTagSize];
    int len = 0, total = 0;
    bool ok =
        c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key.bytes.data()), nonce) == 1 &&
        EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad),
                          sizeof kAad - 1) == 1;
    ok = ok && EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(ct.data()), &len,
                                 reinterpret_cast<const unsigned char*>(password.data()),
                                 static_cast<int>(password.size())) == 1;
    total = len;
    ok = ok &&
         EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(ct.data()) + total, &len) == 1;
    total += len;
    // The tag exists only after the final call, so it is fetched here and placed in front of the
    // ciphertext below.
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    if (!ok)
        return Status::Unavailable;

    // The explicit length leaves out the closing null. The order of the parts has to match the
    // offsets in Load.
    std::string sealed(kMagic, kMagicSize);
    sealed.append(reinterpret_cast<const char*>(nonce), kNonceSize);
    sealed.append(reinterpret_cast<const char*>(tag), kTagSize);
    sealed.append(ct.data(), static_cast<size_t>(total));
    return WritePrivateAtomic(dataPath_, sealed) ? Status::Ok : Status::Unavailable;
}

// A file that is already missing counts as success. The key file is left in place, and a later
// Store uses it again.
PasswordVault::Status EncryptedFileVault::Remove() {
    if (::unlink(dataPath_.c_str()) == 0 || errno == ENOENT)
        return Status::Ok;
    return Status::Unavailable;
}

}  // namespace mavo
