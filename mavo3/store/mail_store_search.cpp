// Searching a MailStore's messages for a text.
#include <string.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "mavo3/store/block_messages.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/mailbox_scan.h"
#include "mavo3/store/message_text.h"
#include "mavo3/store/text_case.h"
#include "platform/fd_io.h"

namespace mavo::store {

namespace {

// Blocks as large as the windows the messages are read in.
constexpr size_t kSearchBlock = 4 << 20;

std::string ByteLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = LowerAscii(c);
    }
    return out;
}

// Whether byte `pos` of `line` starts a character (is not the second byte
// of a double-byte character).
bool AtCharStart(std::string_view line, size_t pos) {
    size_t i = 0;
    while (i < pos)
        i += (IsSjisLead(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) ? 2 : 1;
    return i == pos;
}

// The first occurrence of `needle` in `hay` that starts a character of `line`
// (the same bytes as `hay`, before any case folding).
size_t FindAligned(std::string_view line, std::string_view hay, std::string_view needle) {
    for (size_t at = hay.find(needle); at != std::string_view::npos;
         at = hay.find(needle, at + 1)) {
        if (AtCharStart(line, at))
            return at;
    }
    return std::string_view::npos;
}

template <class Searcher>
size_t Find(std::string_view hay, size_t at, const Searcher& searcher) {
    const auto found = std::search(hay.begin() + static_cast<ptrdiff_t>(at), hay.end(), searcher);
    return found == hay.end() ? std::string_view::npos : static_cast<size_t>(found - hay.begin());
}

// The byte of a lower-cased needle that has no case and is least common in
// mail text (high bytes, then punctuation, then digits; never a blank), or
// npos when every byte is a letter or a blank.
size_t AnchorOf(std::string_view needle) {
    size_t best = std::string_view::npos;
    int bestScore = 0;
    for (size_t i = 0; i < needle.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(needle[i]);
        int score = 0;
        if (c >= 0x80)
            score = 3;
        else if (c >= '0' && c <= '9')
            score = 1;
        else if (c > ' ' && !(c >= 'a' && c <= 'z'))
            score = 2;
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// The first place at or after `at` where `block`, folded to lower case,
// holds `needle` (lower case), found through the caseless byte `anchor`.
size_t FindFolded(std::string_view block, size_t at, std::string_view needle, size_t anchor) {
    const char key = needle[anchor];
    size_t from = at + anchor;
    while (from < block.size()) {
        const void* p = memchr(block.data() + from, key, block.size() - from);
        if (!p)
            return std::string_view::npos;
        const size_t hit = static_cast<size_t>(static_cast<const char*>(p) - block.data());
        const size_t start = hit - anchor;
        if (start + needle.size() <= block.size()) {
            size_t k = 0;
            while (k < needle.size() && LowerAscii(block[start + k]) == needle[k])
                ++k;
            if (k == needle.size())
                return start;
        }
        from = hit + 1;
    }
    return std::string_view::npos;
}

}  // namespace

int32_t MailStore::Search(int32_t first, std::string_view text, bool matchCase) {
    if (!IsOpen() || first < 0 || first >= Count() || text.empty()) {
        return SearchStored(first, text, matchCase, nullptr);
    }
    // Mail read by its MIME structure holds text that its stored bytes do
    // not show: encoded header words and text parts, UTF-8.
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        const int32_t stored = SearchStored(first, text, matchCase, nullptr);
        return SearchMimeText(*this, first, stored < 0 ? Count() : stored, text, matchCase, stored);
    }
    MimeTextSearch mime(text, matchCase);
    return SearchStored(first, text, matchCase, &mime);
}

int32_t MailStore::SearchStored(int32_t first, std::string_view text, bool matchCase,
                                MimeTextSearch* mime) {
    if (!IsOpen() || first < 0 || first >= Count()) {
        return -1;
    }
    if (text.empty()) {
        return first;
    }
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        // Line by line, as the lines read (a text with a line end can only
        // match at the end of a line).
        std::string needle = matchCase ? std::string(text) : SjisLower(text);
        GoToMessage(first);
        int32_t current = first;
        std::string line;
        while (ReadLine(line)) {
            if (line == ".\n" && ++current >= Count()) {
                return -1;
            }
            std::string hay = matchCase ? line : SjisLower(line);
            if (FindAligned(line, hay, needle) != std::string_view::npos) {
                return current;
            }
        }
        return -1;
    }

    std::optional<BlockMessages> cut;
    if (mime) {
        cut.emplace(*this, first);
    }
    const BlockMessages::Found mimeFound = [&](int32_t m, std::string_view stored) {
        return mime->Matches(Offset(m), stored);
    };
    int64_t from = Offset(first);
    int64_t to = MessageEnd(Count() - 1);
    if (to <= from) {
        return cut ? cut->Finish(Count(), mimeFound) : -1;
    }
    std::string needle = matchCase ? std::string(text) : ByteLower(text);
    std::string exact = matchCase ? std::string() : SjisLower(text);
    std::string lowered;
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    const size_t anchor = matchCase ? std::string::npos : AnchorOf(needle);
    // The message of the first match in a block, Count() for a match after
    // the last message, -1 for none.
    auto storedHit = [&](int64_t off, std::string_view block, bool lineStart) -> int32_t {
        std::string_view hay = block;
        if (!matchCase && anchor == std::string::npos) {
            // Branch-free, so that the compiler folds whole vectors.
            lowered.resize(block.size());
            const unsigned char* in = reinterpret_cast<const unsigned char*>(block.data());
            char* out = lowered.data();
            for (size_t k = 0; k < block.size(); ++k) {
                const unsigned char c = in[k];
                out[k] =
                    static_cast<char>(c | (static_cast<unsigned char>(c - 'A') < 26u ? 0x20 : 0));
            }
            hay = lowered;
        }
        size_t at = 0;
        while (at < hay.size()) {
            size_t pos = matchCase || anchor == std::string::npos
                             ? Find(hay, at, searcher)
                             : FindFolded(block, at, needle, anchor);
            if (pos == std::string::npos) {
                return -1;
            }
            const void* nl = pos ? memrchr(block.data(), '\n', pos) : nullptr;
            size_t ls =
                nl ? static_cast<size_t>(static_cast<const char*>(nl) - block.data()) + 1 : 0;
            // A match from the second byte of a double-byte character is
            // no match.
            if (!AtCharStart(block.substr(ls), pos - ls)) {
                at = pos + 1;
                continue;
            }
            if (!matchCase) {
                // A letter that is the second byte of a double-byte character
                // keeps its case: check the candidate on the line itself.
                const void* le = memchr(block.data() + pos, '\n', block.size() - pos);
                size_t lineEnd =
                    le ? static_cast<size_t>(static_cast<const char*>(le) - block.data())
                       : block.size();
                std::string lineLower = SjisLower(block.substr(ls, lineEnd - ls));
                if (lineLower.compare(pos - ls, exact.size(), exact) != 0) {
                    at = pos + 1;
                    continue;
                }
            }
            int64_t abs = off + static_cast<int64_t>(pos);
            auto it = std::upper_bound(entries_.begin() + first, entries_.end(), abs,
                                       [](int64_t v, IndexEntry e) { return v < EntryOffset(e); });
            int32_t m = static_cast<int32_t>(it - entries_.begin()) - 1;
            if (m < first) {
                m = first;
            }
            bool atEnd = off + static_cast<int64_t>(block.size()) >= mailboxSize_;
            if ((lineStart || ls > 0) && TerminatorEndAt(block, ls, atEnd)) {
                ++m;  // a terminator line is read as a line of the next message
            }
            return m;
        }
        return -1;
    };
    int32_t result = -1;
    bool mimeFirst = false;
    bool ok = ForEachLineBlock(
        mailbox_.Get(), from, to,
        [&](int64_t off, std::string_view block, bool lineStart) {
            const int32_t hit = storedHit(off, block, lineStart);
            if (cut) {
                // Messages before the match that read otherwise by their MIME
                // structure are looked at first.
                const bool atEnd = off + static_cast<int64_t>(block.size()) >= mailboxSize_;
                const int32_t m = cut->Feed(off, block, lineStart, atEnd, hit >= 0 ? hit : Count(),
                                            MimeTextSearch::MayMatchIn(block), mimeFound);
                if (m >= 0) {
                    result = m;
                    mimeFirst = true;
                    return false;
                }
            }
            if (hit >= 0) {
                result = hit < Count() ? hit : -1;
                return false;
            }
            return true;
        },
        kSearchBlock);
    if (!ok) {
        Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
        return -1;
    }
    if (cut && !mimeFirst) {
        const int32_t m = cut->Finish(result >= 0 ? result : Count(), mimeFound);
        if (m >= 0) {
            return m;
        }
    }
    return result;
}

}  // namespace mavo::store
