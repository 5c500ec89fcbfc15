/*
 * Reads and writes the synchronisation state as text: a magic line, "key value" lines in fixed
 * order, one line per message and a closing ".". LoadFolderState takes the lines in the order
 * SaveFolderState writes them, so a change to one needs the same change in the other. The loader
 * fills a local state and hands it over only when the whole file is in form. FileIdentity supplies
 * the kind of value kept as mailboxId, by which a replaced mailbox can be recognised.
 */
#include "mavo3/store/imap_folder_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>

#include "platform/encoding.h"
#include "platform/file.h"

namespace mavo::store {
namespace {

constexpr char kMagic[] = "MAVO-IMAP-STATE 1";

// Accepts a number only if it fills the whole of `s` and fits T; "12x", an empty string and an
// overflowing value all fail.
template <typename T>
bool Number(std::string_view s, T& out) {
    if (s.empty())
        return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The next blank-separated word of `line`.
std::string_view Word(std::string_view& line) {
    size_t sp = line.find(' ');
    std::string_view w = line.substr(0, sp);
    line = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    return w;
}

// The rest of a "key value" line after "key ".
bool Value(std::string_view line, std::string_view key, std::string_view& out) {
    // The blank after the key is part of the match, so "folders x" is not taken for "folder". The
    // value runs to the end of the line and may itself contain blanks.
    if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key ||
        line[key.size()] != ' ')
        return false;
    out = line.substr(key.size() + 1);
    return true;
}

}  // namespace

// The messages are in mailbox order, which need not be UID order, so all of them are looked at.
uint32_t ImapFolderState::MaxUid() const {
    uint32_t m = 0;
    for (const SyncedMessage& s : messages)
        m = std::max(m, s.uid);
    return m;
}

std::string FolderStatePath(const HomeLayout& layout, std::string_view folder) {
    return layout.IndexDir() + "/" + std::string(folder) + ".SYN";
}

bool LoadFolderState(std::string_view path, ImapFolderState& out) {
    out = ImapFolderState{};
    std::string data;
    if (!ReadFile(path, data))
        return false;
    std::string_view rest(data);
    auto next = [&](std::string_view& line) {
        if (rest.empty())
            return false;
        size_t lf = rest.find('\n');
        if (lf == std::string_view::npos)
            return false;  // a line cut off: the file is not whole
        line = rest.substr(0, lf);
        rest.remove_prefix(lf + 1);
        return true;
    };
    std::string_view line, v;
    ImapFolderState s;
    if (!next(line) || line != kMagic)
        return false;
    if (!next(line) || !Value(line, "account", v))
        return false;
    s.account = std::string(v);
    if (!next(line) || !Value(line, "folder", v))
        return false;
    s.serverFolder = std::string(v);
    if (!next(line) || !Value(line, "validity", v) || !Number(v, s.uidValidity))
        return false;
    if (!next(line) || !Value(line, "modseq", v) || !Number(v, s.highestModseq))
        return false;
    if (!next(line) || !Value(line, "uidnext", v) || !Number(v, s.uidNext))
        return false;
    // Word cuts the first number off `v`, and || evaluates from left to right, so the second test
    // sees only what is left: "77 4096" gives identity 77 and size 4096.
    if (!next(line) || !Value(line, "mailbox", v) || !Number(Word(v), s.mailboxId) ||
        !Number(v, s.mailboxSize))
        return false;
    size_t count = 0;
    if (!next(line) || !Value(line, "messages", v) || !Number(v, count))
        return false;
    // The count comes from the file, so the memory reserved on its word is capped at 1048576
    // entries. A larger true count still loads, since the vector grows as lines are read.
    s.messages.reserve(std::min<size_t>(count, 1 << 20));
    for (size_t k = 0; k < count; ++k) {
        if (!next(line))
            return false;
        SyncedMessage m;
        std::string_view f = line;
        // The four fields are taken off `f` in the order they are written, so these tests cannot
        // be rearranged. What is left is empty or the word "uploaded".
        if (!Number(Word(f), m.uid) || !Number(Word(f), m.flags) || !Number(Word(f), m.offset) ||
            !Fingerprint::Parse(Word(f), m.print))
            return false;
        m.uploaded = f == "uploaded";
        s.messages.push_back(m);
    }
    // The end line must follow exactly `count` message lines; a wrong count fails either here or
    // in the loop.
    if (!next(line) || line != ".")
        return false;
    out = std::move(s);
    return true;
}

bool SaveFolderState(std::string_view path, const ImapFolderState& s) {
    std::string text = std::string(kMagic) + "\naccount " + s.account + "\nfolder " +
                       s.serverFolder + "\nvalidity " + std::to_string(s.uidValidity) +
                       "\nmodseq " + std::to_string(s.highestModseq) + "\nuidnext " +
                       std::to_string(s.uidNext) + "\nmailbox " + std::to_string(s.mailboxId) +
                       " " + std::to_string(s.mailboxSize) + "\nmessages " +
                       std::to_string(s.messages.size()) + "\n";
    text.reserve(text.size() + s.messages.size() * 48);
    for (const SyncedMessage& m : s.messages) {
        text += std::to_string(m.uid);
        text += ' ';
        text += std::to_string(m.flags);
        text += ' ';
        text += std::to_string(m.offset);
        text += ' ';
        text += m.print.Text();
        if (m.uploaded)
            text += " uploaded";
        text += '\n';
    }
    text += ".\n";
    return WriteFileAtomic(path, text);
}

uint64_t FileIdentity(std::string_view path) {
    struct stat st;
    if (::stat(ToFsName(path).c_str(), &st) != 0)
        return 0;
    // The device number is moved up 40 bits so that equal inode numbers on different devices
    // normally give different values.
    return (static_cast<uint64_t>(st.st_dev) << 40) ^ static_cast<uint64_t>(st.st_ino);
}

}  // namespace mavo::store
