// The answer to "UIDL": one line "n uid" per message (RFC 1939). It decides
// which messages a fetch may leave alone because they were taken before, so
// it is trusted only when it names every message 1..n of the maildrop
// exactly once, each under an id of 1 to 70 bytes 0x21..0x7E that no other
// message has. A listing that breaks any of this is not used at all: the
// fetch then runs as with a server that has no UIDL.
//
// The check looks at the whole listing before anything is fetched or
// deleted, so it holds however the messages are fetched afterwards.
// Memory follows the lines that arrived, never the count the server claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mailnet {

// A unique id as RFC 1939 allows it: 1 to 70 bytes 0x21..0x7E.
bool IsValidUid(std::string_view uid);

class UidlListing {
  public:
    // Takes one line of the listing (CR LF and the final "." left out).
    // `whole` is false when the line was longer than was read of it.
    void Add(std::string_view line, bool whole = true);
    // Whether the lines taken list messages 1..n as described above. Once
    // it is true, Id(i) gives the id of message i.
    bool Trusted(int32_t n);
    // The id of message i (1-based) of a trusted listing, else "".
    std::string_view Id(int32_t i) const;
    size_t Lines() const { return entries_.size(); }

  private:
    struct Entry {
        uint32_t number;
        uint32_t size;
        size_t at;  // in ids_
    };
    std::string_view IdOf(const Entry& e) const { return {ids_.data() + e.at, e.size}; }

    std::string ids_;  // the ids, one after another
    std::vector<Entry> entries_;
    bool wellFormed_ = true;
    bool trusted_ = false;
};

}  // namespace mailnet
