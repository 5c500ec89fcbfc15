// The messages of an open folder cut out of the line blocks of one pass over
// its bytes (ForEachLineBlock from the offset of a message on), so that a
// pass that looks at the bytes can look at each message's text as well
// without reading the mailbox again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mavo::store {

class MailStore;

class BlockMessages {
  public:
    // Called with a message and its text as MessageText gives it; true
    // stops the pass at that message.
    using Found = std::function<bool(int32_t m, std::string_view text)>;

    // The pass starts at the offset of message `first`.
    BlockMessages(MailStore& store, int32_t first);

    // Hands on, in order, the messages below `below` whose text ends in
    // `block` (at file offset `off`; `lineStart` as ForEachLineBlock gives
    // it, `atEnd` when the block ends the file). Without `mayBeFound` the
    // messages that lie wholly in the block are passed over unasked.
    // Returns the message where `found` stopped, else -1.
    int32_t Feed(int64_t off, std::string_view block, bool lineStart, bool atEnd, int32_t below,
                 bool mayBeFound, const Found& found);

    // After the pass (whole or stopped): the messages below `below` not
    // handed on yet, read from the store. -1 when none stopped it (or on a
    // read failure, which the store's LastError tells).
    int32_t Finish(int32_t below, const Found& found);

  private:
    MailStore& store_;
    int32_t next_;
    std::string carry_;  // the start of message next_, which ends in a later block
    bool lost_ = false;  // the blocks no longer follow the messages
};

}  // namespace mavo::store
