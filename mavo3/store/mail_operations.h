// The operations of the "ﾒｰﾙ" menu on stored messages: deleting to the trash,
// emptying it, moving to another folder, and writing a body to a file.
//
// A move (and a delete to the trash) copies the messages to the target first
// and removes them from the source afterwards: a process that dies in
// between leaves a message in both folders, never in neither.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/store/home_layout.h"

namespace mavo::store {

class MailStore;

enum class MoveTarget {
    Ok,
    Empty,       // 206
    TooLong,     // 171 with kMaxFolderNameBytes
    Outbox,      // 207
    OpenFolder,  // 208
    BadName,     // a name that cannot be a file in "FORDER" (BadNameText)
};
// Checks a typed target folder name against the folder on display. With
// `layout`, a longer name is no TooLong when it is a folder that exists (the
// folders of an IMAP account's server folders are named longer).
MoveTarget CheckMoveTarget(std::string_view target, std::string_view openFolder,
                           const HomeLayout* layout = nullptr);

// Moves the messages (in the order given) to `target`, which is created when
// missing: one append to the target, then one rewrite of the source.
bool MoveMessages(MailStore& store, const std::vector<int32_t>& messages, std::string_view target);
// Moves the messages to "ごみ箱"; in the trash itself they are removed.
bool DeleteToTrash(MailStore& store, const std::vector<int32_t>& messages);
// Empties "ごみ箱" through a store of its own (the caller closes its own
// store on the trash first).
bool EmptyTrash(const HomeLayout& layout);

// The list position to select after the line at `position` went from a
// list that now holds `remaining` lines: the same place, or the line before
// it when the removed line was the last one.
int PositionAfterRemoval(int position, int remaining);

// What Append writes in front of the body.
inline constexpr std::string_view kAppendSeparator = "\n--- New Append Message ----------\n\n";
// Writes the body of message i (stored lines, one "." taken from lines that
// begin with "..") to `path`, replacing the file, or after its end when
// `append` (the file must exist then). False with `openFailed` set when the
// file cannot be opened.
bool WriteBodyToFile(MailStore& store, int32_t i, std::string_view path, bool append,
                     bool* openFailed = nullptr);

// The candidates offered to the address book: the reply address, then when
// it is not empty the To and Cc addresses, joined by ",". Empty when the
// message has no reply address.
std::string AddressCandidates(MailStore& store, int32_t m);

}  // namespace mavo::store
