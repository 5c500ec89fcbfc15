/*
 * Turns reports of the search dialog into the next search step and carries a search on from its
 * last hit. ApplyReport stores the dialog's fields, resets the positions that a changed text,
 * folder or message has made stale, and names the step to run. The matching Find function then
 * starts beside the hit held in FolderSearchState and writes the new one back. ApplyReport has to
 * run first, or a step would go on from positions of another search.
 */
#include "mavo3/reader/folder_search.h"

#include "mavo3/store/text_case.h"
#include "platform/encoding.h"

namespace mavo {

void FolderSearchState::ResetPositions() {
    folderHit = messageHit = folderPosition = shownMessage = -1;
    messageCount = folderCount = 0;
    matchStart = matchLine = matchEnd = 0;
}

void FolderSearchState::Opened() {
    dialogOpen = true;
    ResetPositions();
}

namespace {

int16_t Clamp16(long v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// The byte offsets of the characters of `line` (and its length at the end).
std::vector<size_t> CharStarts(std::string_view line) {
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < line.size()) {
        starts.push_back(i);
        // A lead byte with nothing after it counts as a character of one byte, so the walk stays
        // inside the line.
        i += (IsSjisLead(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) ? 2 : 1;
    }
    starts.push_back(line.size());
    return starts;
}

// The first `limit` bytes of `line`, not cutting a double-byte character.
std::string_view Searched(std::string_view line, size_t limit) {
    if (line.size() <= limit)
        return line;
    size_t i = 0;
    while (i < limit) {
        const size_t step =
            (IsSjisLead(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) ? 2 : 1;
        // With a limit of 256, a double-byte character at offset 255 would end at 257; it is left
        // out and 255 bytes are searched.
        if (i + step > limit)
            break;
        i += step;
    }
    return line.substr(0, i);
}

bool Occurs(std::string_view hay, size_t at, std::string_view t) {
    return hay.compare(at, t.size(), t) == 0;
}

}  // namespace

FolderSearchStep ApplyReport(FolderSearchState& s, const FolderSearchReport& r,
                             const FolderSearchView& view) {
    if (r.closing) {
        s.dialogOpen = false;
        return FolderSearchStep::None;
    }
    s.method = r.method;
    if (r.text != s.text) {
        s.ResetPositions();
        s.text = r.text;
    }
    if (r.matchCase != s.matchCase) {
        s.ResetPositions();
        s.matchCase = r.matchCase;
    }
    s.downward = r.downward;
    if (s.method == FolderSearchState::kFolder) {
        if (view.folderCount != s.folderCount) {
            s.ResetPositions();
            s.folderCount = Clamp16(view.folderCount);
        }
        return FolderSearchStep::FindFolder;
    }
    // A message hit means nothing in another folder or after the message count changed; -1 makes
    // FindMailStep start again at message 0.
    if (view.selectedFolder != s.folderPosition) {
        s.messageHit = s.shownMessage = -1;
        s.folderPosition = Clamp16(view.selectedFolder);
    }
    if (view.messageCount != s.messageCount) {
        s.messageHit = s.shownMessage = -1;
        s.messageCount = Clamp16(view.messageCount);
    }
    if (s.method == FolderSearchState::kText) {
        if (view.caretMessage != s.shownMessage) {
            s.matchStart = s.matchLine = s.matchEnd = 0;
            s.shownMessage = Clamp16(view.caretMessage);
        }
        return FolderSearchStep::FindText;
    }
    return FolderSearchStep::FindMail;
}

int FindFolderStep(FolderSearchState& s, int folderCount,
                   const std::function<bool(int position)>& searchFolder) {
    // After a hit at position 4 the next call tries 5 first; a folderHit of -1 starts at 0.
    for (int p = s.folderHit + 1; p < folderCount; ++p) {
        if (searchFolder(p)) {
            s.folderHit = Clamp16(p);
            s.messageHit = -1;
            return p;
        }
    }
    s.folderHit = -1;
    return -1;
}

int32_t FindMailStep(FolderSearchState& s, const std::function<int32_t(int32_t first)>& search) {
    const int32_t m = search(s.messageHit + 1);
    s.messageHit = m < 0 ? -1 : Clamp16(m);
    return m < 0 ? -1 : m;
}

std::optional<TextHit> FindTextStep(FolderSearchState& s, const std::vector<std::string>& lines) {
    if (lines.empty() || s.text.empty())
        return std::nullopt;
    const std::string t = s.matchCase ? s.text : store::SjisLower(s.text);
    auto prepared = [&](size_t i) {
        std::string_view raw = Searched(lines[i], kSearchedLineBytes);
        return s.matchCase ? std::string(raw) : store::SjisLower(raw);
    };
    // Without matchCase the offsets come from the lowered copy but are returned for the original
    // line, so lowering must not move any byte.
    auto found = [&](int line, size_t at) {
        s.matchLine = Clamp16(line);
        s.matchStart = Clamp16(static_cast<long>(at));
        s.matchEnd = Clamp16(static_cast<long>(at + t.size()));
        return TextHit{line, at, at + t.size()};
    };
    const int count = static_cast<int>(lines.size());
    if (s.downward) {
        for (int line = std::max<int>(0, s.matchLine); line < count; ++line) {
            const std::string hay = prepared(line);
            // Only the line of the last hit is entered part way. In "abcabc" the text "abc" hits 0
            // to 3; the next call starts at 3 and hits 3 to 6.
            const size_t from = line == s.matchLine ? static_cast<size_t>(s.matchEnd) : 0;
            // A trail byte can equal an ASCII one (0x5C is both a backslash and the second byte of
            // some kanji), so only character starts are tried.
            for (size_t at : CharStarts(hay)) {
                if (at >= from && at + t.size() <= hay.size() && Occurs(hay, at, t))
                    return found(line, at);
            }
        }
        return std::nullopt;
    }
    for (int line = std::min<int>(s.matchLine, count - 1); line >= 0; --line) {
        const std::string hay = prepared(line);
        const size_t before = line == s.matchLine ? static_cast<size_t>(s.matchStart) : hay.size();
        const std::vector<size_t> starts = CharStarts(hay);
        for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
            // Going up, a hit must end at or before the start of the last one, so the two never
            // overlap.
            if (*it + t.size() <= before && Occurs(hay, *it, t))
                return found(line, *it);
        }
    }
    // The state still holds the last hit, so a search in the other direction goes on from there.
    return std::nullopt;
}

}  // namespace mavo
