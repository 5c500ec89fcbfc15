// One IMAP response as it came off the wire, and the values in it.
//
// The reader (imap_reader.h) collects a response's lines with the literals
// they announce; Parse() turns it into a tag, a kind and a list of values:
// atoms, strings (quoted or literal), NIL and parenthesised lists. Lists nest
// at most kMaxDepth deep: a deeper response is refused, never followed by
// recursion without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mailnet {

inline constexpr int kImapMaxDepth = 16;

struct ImapValue {
    enum class Kind : uint8_t {
        kAtom,    // an atom or a number, also "\Seen", "BODY[]" and "[" ... "]" codes
        kString,  // a quoted string or a literal kept in memory
        kNil,
        kList,  // ( ... )
        kBody,  // a literal that went to the body sink instead of memory
    };
    Kind kind = Kind::kAtom;
    std::string text;
    std::vector<ImapValue> items;

    bool IsAtom(std::string_view upper) const;  // an atom equal to `upper`, ignoring case
    // The atom as an unsigned number, when it is all digits and fits.
    std::optional<uint64_t> Number() const;
};

// The bytes of a response: its lines without their CR LF, joined by "\n",
// and the literal each line but the last announced at its end, in order.
// A literal that went to a body sink is an empty string with its index in
// `streamed`.
struct ImapRawResponse {
    std::string text;
    std::vector<std::string> literals;
    std::vector<size_t> streamed;
    size_t bytes = 0;  // everything received for it, literals included
};

struct ImapResponse {
    enum class Kind : uint8_t {
        kUntagged,      // "* ..."
        kTagged,        // "<tag> OK|NO|BAD ..."
        kContinuation,  // "+ ..."
    };
    Kind kind = Kind::kUntagged;
    std::string tag;
    // Untagged "* 12 FETCH (...)": number 12, name "FETCH". Untagged
    // "* OK [...] text" and tagged responses: name "OK", "NO", "BAD", "BYE"
    // or "PREAUTH". Other untagged responses: their first atom, upper-cased.
    std::optional<uint64_t> number;
    std::string name;
    // The response code of an OK/NO/BAD/BYE/PREAUTH ("UIDVALIDITY",
    // "COPYUID", ...), upper-cased, and its arguments as atoms.
    std::string code;
    std::vector<ImapValue> codeArgs;
    // The values after the name (FETCH: one list), or the human-readable
    // text of an OK/NO/BAD/BYE and of a continuation.
    std::vector<ImapValue> values;
    std::string text;

    bool IsStatus() const {
        return name == "OK" || name == "NO" || name == "BAD" || name == "BYE" || name == "PREAUTH";
    }
};

// Parses a response; false when it is out of form (or nests too deep).
bool ParseImapResponse(const ImapRawResponse& raw, ImapResponse& out);

// The FETCH attributes of a "* n FETCH (...)" response, by name.
struct ImapFetch {
    uint64_t sequence = 0;
    std::optional<uint32_t> uid;
    std::optional<uint64_t> modseq;
    std::optional<uint64_t> size;    // RFC822.SIZE
    bool hasFlags = false;           // a FLAGS item was present
    std::vector<std::string> flags;  // as sent ("\Seen", "$Forwarded", ...)
    bool hasBody = false;            // BODY[] went to the body sink
};
// False when the items are out of form (a UID that is no number, ...).
bool ReadFetch(const ImapResponse& r, ImapFetch& out);

// The text of a value as a command would send it back: an atom as it is, a
// string quoted (or "" for NIL); for folder names and flags.
std::string ImapText(const ImapValue& v);

// Case-insensitive ASCII comparison.
bool ImapEqualNoCase(std::string_view a, std::string_view b);

}  // namespace mailnet
