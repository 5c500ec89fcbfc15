// The folder search of the main window: its remembered settings and
// positions (FolderSearchState), what one report of the search dialog makes
// of them, and the three search steps: the next folder holding a message
// with the text, the next message of the open folder with it, and the next
// occurrence in the shown message's body. Texts are Shift_JIS.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavo {

struct FolderSearchState {
    enum Method : int16_t { kFolder = 0, kMail = 1, kText = 2 };

    bool dialogOpen = false;
    bool matchCase = false;
    bool downward = true;
    std::string text;
    int16_t folderHit = -1;
    int16_t folderPosition = -1;
    int16_t messageHit = -1;
    int16_t shownMessage = -1;
    int16_t method = kFolder;
    int16_t messageCount = 0;
    int16_t folderCount = 0;
    int16_t matchStart = 0, matchLine = 0, matchEnd = 0;

    void ResetPositions();
    // The dialog was created: open, positions reset.
    void Opened();
};

// A report of the dialog: find next with its fields, or closing.
struct FolderSearchReport {
    bool closing = false;
    int16_t method = FolderSearchState::kFolder;
    std::string text;
    bool matchCase = false;
    bool downward = true;
};

// What the main window looks like when a report arrives.
struct FolderSearchView {
    int folderCount = 0;      // folder pane entries
    int selectedFolder = -1;  // folder pane selection
    int messageCount = 0;     // messages of the open folder
    int caretMessage = -1;    // MessageAt(caret) of the mail list
};

enum class FolderSearchStep { None, FindFolder, FindMail, FindText };

// Applies a report to the state; returns the step to post.
FolderSearchStep ApplyReport(FolderSearchState& s, const FolderSearchReport& r,
                             const FolderSearchView& view);

// MSG_FIND_FOLDER: `searchFolder(p)` searches folder pane position p (the
// open store for the selected one) and says whether a message holds the
// text. Returns the folder found (folder hit set, message hit -1) or -1
// (folder hit -1: the next step starts at the top).
int FindFolderStep(FolderSearchState& s, int folderCount,
                   const std::function<bool(int position)>& searchFolder);

// MSG_FIND_MAIL: `search(first)` is the open store's Search from message
// `first`. Returns the message found (message hit) or -1 (message hit -1).
int32_t FindMailStep(FolderSearchState& s, const std::function<int32_t(int32_t first)>& search);

// Characters of a body line that are searched.
inline constexpr size_t kSearchedLineBytes = 256;

struct TextHit {
    int line = 0;
    size_t start = 0;  // byte offsets within the line
    size_t end = 0;
};
// MSG_FIND_TEXT over the body lines: the next hit in the direction of the
// state, which then points at it; nothing when there is none. Only
// occurrences starting at a character (never inside a double-byte one)
// count, and only within the first kSearchedLineBytes of a line.
std::optional<TextHit> FindTextStep(FolderSearchState& s, const std::vector<std::string>& lines);

}  // namespace mavo
