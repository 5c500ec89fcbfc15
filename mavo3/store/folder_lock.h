// The advisory lock that every writer of a folder holds while it changes the
// folder's mailbox and index: flock(2) on the mailbox file. Readers take it
// shared while they read the index, so they never see half of a change.
//
// A delete replaces the mailbox by a new file, so a lock taken on a mailbox
// that is no longer the one under its name is worth nothing: after taking the
// lock, the holder checks that the name still leads to the locked file
// (SameFile) and, when it does not, opens the name again and locks anew.
#pragma once

#include <string>

namespace mavo::store {

class FolderLock {
  public:
    enum class Mode { Shared, Exclusive };
    // How long Lock waits for another holder before it gives up.
    static constexpr int kWaitMs = 30000;

    FolderLock() = default;
    ~FolderLock() { Unlock(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Locks `fd` (which the caller keeps open), waiting up to `waitMs`. False
    // when the wait ran out (errno EWOULDBLOCK) or flock failed.
    bool Lock(int fd, Mode mode, int waitMs = kWaitMs);
    // Releases the lock (nothing when none is held).
    void Unlock();
    bool Held() const { return fd_ >= 0; }

    // Releases the lock when it goes out of scope.
    class Scope {
      public:
        explicit Scope(FolderLock& lock) : lock_(lock) {}
        ~Scope() { lock_.Unlock(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        FolderLock& lock_;
    };

  private:
    int fd_ = -1;
};

// True when `fd` is the file that `fsPath` names now.
bool SameFile(int fd, const std::string& fsPath);

}  // namespace mavo::store
