// The record of an outbox send, so that a send cut off by the death of the
// program neither repeats nor loses a message.
//
// Before a message goes to the server its outbox position and fingerprint
// are recorded; once the server has taken it, that is recorded too, and
// again once its saved copy is filed; only then is it removed from the
// outbox. Each record is one line appended and
// flushed to the disk before the step it guards; a line cut short by a crash
// fails its check and is ignored. Replaying the journal gives the messages
// that were taken but are still in the outbox (to be removed, not resent,
// after filing the saved copy a crash kept from being filed)
// and the messages whose delivery is unknown (kept, and held back from the
// next sends until the user decides).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

namespace mavo::compose {

// A stored message's length and 64-bit FNV-1a hash of its text.
struct MessageKey {
    uint64_t length = 0;
    uint64_t hash = 0;
    bool operator==(const MessageKey&) const = default;
};
MessageKey KeyOf(std::string_view storedText);

struct JournalState {
    struct Accepted {
        int32_t position = -1;  // outbox position when it was sent
        MessageKey key;
        std::string messageId;
        bool copied = false;  // its saved copy was filed
    };
    struct Held {
        MessageKey key;
        std::string messageId;
    };
    std::vector<Accepted> toDelete;  // taken by the server, still in the outbox
    std::vector<Held> held;          // delivery unknown
};

class SendJournal {
  public:
    // `path` is a program path; the file exists only while it has records.
    explicit SendJournal(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    bool Exists() const;
    // Replays the records (an unreadable or missing file is an empty state).
    JournalState Load() const;

    // Records, in the order a send writes them.
    bool Sending(int32_t position, const MessageKey& key, std::string_view messageId);
    bool Accepted(int32_t position);
    // The saved copy of an accepted message is filed.
    bool Copied(int32_t position);
    bool Refused(int32_t position);
    bool Deleted(int32_t position);
    bool Hold(const MessageKey& key, std::string_view messageId);
    bool Release(const MessageKey& key);

    // Replaces the file by one that holds only `held` (atomically), or
    // removes it when `held` is empty.
    bool Compact(const std::vector<JournalState::Held>& held);

  private:
    bool Append(std::string record, bool sync);

    std::string path_;
    UniqueFd fd_;
};

}  // namespace mavo::compose
