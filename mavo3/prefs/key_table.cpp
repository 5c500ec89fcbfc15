/*
 * Keeps one window's shortcuts as an ordered list of entries, turns key presses into commands and
 * formats shortcuts for menus and the customization dialog. A table starts as a copy of its
 * defaults; Load lays the stored hex text over them, Assign and SetDefaults change them, and Save
 * writes them back if dirty_ is set. Translate goes through Find and then holds back edit commands
 * when the focus is outside the text area. Position matters, since the stored text has no marks
 * between entries.
 */
#include "mavo3/prefs/key_table.h"

#include <array>

#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "platform/encoding.h"
#include "platform/hex.h"
#include "platform/profile.h"

namespace mavo::prefs {

namespace {

namespace ccmd = compose::cmd;

// The key is a char so that letters can be written as such; the virtual-key codes used below are
// under 0x80 and pass through unchanged.
constexpr KeyEntry E(char key, uint8_t mods, unsigned command) {
    return {static_cast<uint8_t>(key), mods, static_cast<uint16_t>(command)};
}

// The order is part of the stored format. An entry added at the end keeps its default when an
// older, shorter value is loaded, while one inserted earlier would have the stored bytes of
// another entry laid over it.
const std::vector<KeyEntry> kMainDefaults = {
    E('R', kCtrl, cmd::kReply),
    E('F', kCtrl, cmd::kForward),
    E('D', kCtrl, cmd::kDeleteMail),
    E('P', kAlt, cmd::kPrint),
    E(vk::kSpace, kCtrl, cmd::kPageDown),
    E(vk::kSpace, kShift | kCtrl, cmd::kPageUp),
    E('N', kCtrl, cmd::kNextMail),
    E('P', kCtrl, cmd::kPrevMail),
    E('C', kCtrl, cmd::kCopy),
    E('H', kCtrl, cmd::kReceive),
    E('S', kCtrl | kAlt, cmd::kSendOutbox),
    E('S', kCtrl, cmd::kDbSearch),
    E('F', kAlt, cmd::kFolderSearch),
    E(vk::kF1, 0, cmd::kHelp),
};

// Keys may repeat those of the main table with another meaning, as each KeyTable searches only its
// own entries: Ctrl+D is kDeleteMail there and kClear here.
const std::vector<KeyEntry> kComposeDefaults = {
    E('O', kCtrl, ccmd::kOpenFile),   E('S', kCtrl | kAlt, ccmd::kSend),
    E('Z', kCtrl, ccmd::kUndo),       E('X', kCtrl, ccmd::kCut),
    E('C', kCtrl, ccmd::kCopy),       E('V', kCtrl, ccmd::kPaste),
    E('D', kCtrl, ccmd::kClear),      E('A', kCtrl, ccmd::kSelectAll),
    E('I', kCtrl, ccmd::kLineCopy),   E('Y', kCtrl, ccmd::kLineDelete),
    E('L', kCtrl, ccmd::kDeleteLeft), E('R', kCtrl, ccmd::kDeleteRight),
    E('F', kCtrl, ccmd::kFind),       E('P', kCtrl, ccmd::kSearchUp),
    E('N', kCtrl, ccmd::kSearchDown), E('T', kCtrl, ccmd::kToTop),
    E('B', kCtrl, ccmd::kToEnd),      E('W', kCtrl, ccmd::kSelectionToFind),
    E(vk::kF1, 0, cmd::kHelp),
};

struct Named {
    uint8_t key;
    const char* utf8;
};
// The order here is the order in the dialog's key list. The size must match the number of rows, as
// a spare element would hold key 0 and a null name.
constexpr std::array<Named, 23> kNamedKeys = {{
    {0x70, "F1"},
    {0x71, "F2"},
    {0x72, "F3"},
    {0x73, "F4"},
    {0x74, "F5"},
    {0x75, "F6"},
    {0x76, "F7"},
    {0x77, "F8"},
    {0x78, "F9"},
    {0x79, "F10"},
    {0x7A, "F11"},
    {0x7B, "F12"},
    {vk::kLeft, "←"},
    {vk::kRight, "→"},
    {vk::kUp, "↑"},
    {vk::kDown, "↓"},
    {vk::kSpace, "Space"},
    {vk::kDelete, "Del"},
    {vk::kInsert, "Ins"},
    {vk::kHome, "Home"},
    {vk::kEnd, "End"},
    {vk::kPageUp, "PageUp"},
    {vk::kPageDown, "PageDown"},
}};

}  // namespace

std::string KeyName(uint8_t key) {
    for (const Named& n : kNamedKeys) {
        if (n.key == key) {
            return Utf8ToSjis(n.utf8);
        }
    }
    // Letters are stored as their upper-case character codes, so 0x41 gives "A".
    return std::string(1, static_cast<char>(key));
}

std::string ShortcutText(KeyStroke k) {
    std::string s;
    // The order of the text is fixed and differs from that of the bits: 'S' with mods 6 gives
    // "Ctrl+Alt+S".
    if (k.mods & kShift) {
        s += "Shift+";
    }
    if (k.mods & kCtrl) {
        s += "Ctrl+";
    }
    if (k.mods & kAlt) {
        s += "Alt+";
    }
    return s + KeyName(k.key);
}

std::vector<KeyChoice> KeyChoices(uint8_t mods) {
    std::vector<KeyChoice> out;
    for (const Named& n : kNamedKeys) {
        out.push_back({n.key, Utf8ToSjis(n.utf8)});
    }
    // Shift alone does not add the letters, since Shift with a letter is ordinary typing. The list
    // has 23 keys without Ctrl or Alt and 49 with either.
    if (mods & (kCtrl | kAlt)) {
        for (char c = 'A'; c <= 'Z'; ++c) {
            out.push_back({static_cast<uint8_t>(c), std::string(1, c)});
        }
    }
    return out;
}

KeyTable::KeyTable(KeyWindow window) : window_(window), entries_(Defaults(window)) {}

const std::vector<KeyEntry>& KeyTable::Defaults(KeyWindow window) {
    return window == KeyWindow::Main ? kMainDefaults : kComposeDefaults;
}

std::string_view KeyTable::ProfileKey() const {
    return window_ == KeyWindow::Main ? "Code" : "SendCode";
}

void KeyTable::SetDefaults() {
    entries_ = Defaults(window_);
    dirty_ = true;
}

void KeyTable::Load(const Profile& profile) {
    // The defaults go in first because the stored value may cover only the start of the table.
    entries_ = Defaults(window_);
    dirty_ = false;
    std::string value = profile.GetString(kKeySection, ProfileKey(), "");
    if (value.empty()) {
        // Marked dirty so that the next Save writes the defaults out.
        dirty_ = true;
        return;
    }
    Decode(value);
}

bool KeyTable::Save(Profile& profile) {
    // An unchanged table counts as saved, and the profile is not touched.
    if (!dirty_) {
        return true;
    }
    if (!profile.WriteString(kKeySection, ProfileKey(), Encode())) {
        return false;
    }
    dirty_ = false;
    return true;
}

std::string KeyTable::Encode() const {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    s.reserve(entries_.size() * 8);
    for (const KeyEntry& e : entries_) {
        // Key 0x52 with mods 4 and command 0x1234 becomes "52043412". Splitting the command by
        // hand keeps the text independent of the machine's byte order.
        const uint8_t bytes[4] = {e.key, e.mods, static_cast<uint8_t>(e.command & 0xFF),
                                  static_cast<uint8_t>(e.command >> 8)};
        for (uint8_t b : bytes) {
            s += kHex[b >> 4];
            s += kHex[b & 0x0F];
        }
    }
    return s;
}

void KeyTable::Decode(std::string_view hex) {
    const size_t bytes = entries_.size() * 4;
    // n counts bytes, each taking two digits, so a single digit left at the end is ignored. The
    // table never grows, and extra text is dropped.
    for (size_t n = 0; n < bytes && 2 * n + 1 < hex.size(); ++n) {
        int hi = HexDigitValue(hex[2 * n]);
        int lo = HexDigitValue(hex[2 * n + 1]);
        if (hi < 0 || lo < 0) {
            // Bytes taken before the bad pair stay in the table, and the rest keeps what it had.
            return;
        }
        auto b = static_cast<uint8_t>(hi << 4 | lo);
        // Four bytes to an entry: byte 9 is the modifiers (9 % 4 = 1) of entry 2 (9 / 4).
        KeyEntry& e = entries_[n / 4];
        switch (n % 4) {
            case 0:
                e.key = b;
                break;
            case 1:
                e.mods = b;
                break;
            case 2:
                // Each half of the command is replaced by itself: 0x1234 with low byte 0x78
                // becomes 0x1278, and a high byte of 0x56 then makes it 0x5678.
                e.command = static_cast<uint16_t>((e.command & 0xFF00) | b);
                break;
            default:
                e.command = static_cast<uint16_t>((e.command & 0x00FF) | (b << 8));
                break;
        }
    }
}

int KeyTable::Find(KeyStroke k) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const KeyEntry& e = entries_[i];
        // Modifiers must match exactly, so Ctrl+Shift+R does not trigger an entry for Ctrl+R.
        // Entries with command 0 are passed over and cannot hide a later one with the same key.
        if (e.key == k.key && e.command != 0 && e.mods == k.mods) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool KeyTable::IsTextAreaCommand(KeyWindow window, unsigned command) {
    if (window == KeyWindow::Main) {
        return command == cmd::kCopy;
    }
    switch (command) {
        case ccmd::kUndo:
        case ccmd::kCut:
        case ccmd::kCopy:
        case ccmd::kPaste:
        case ccmd::kClear:
        case ccmd::kSelectAll:
            return true;
        default:
            return false;
    }
}

unsigned KeyTable::Translate(KeyStroke k, bool focusInTextArea) const {
    int i = Find(k);
    if (i < 0) {
        return 0;
    }
    unsigned command = Entry(i).command;
    // Returning 0 leaves the key to the focused control, so Ctrl+C outside the text area can still
    // do that control's own copy.
    if (!focusInTextArea && IsTextAreaCommand(window_, command)) {
        return 0;
    }
    return command;
}

AssignResult KeyTable::Assign(int entry, uint8_t key, uint8_t mods) {
    if (entry < 0 || entry >= Size()) {
        return AssignResult::kNoCommand;
    }
    if (key == 0) {
        return AssignResult::kNoKey;
    }
    // Other bits are dropped before comparing and storing, because Find needs an exact match.
    mods &= kModifierMask;
    for (int i = 0; i < Size(); ++i) {
        // The entry itself is left out, so giving it the shortcut it already has succeeds. Giving
        // the kReply entry Ctrl+F while kForward holds it returns kConflict and changes nothing.
        if (i != entry && Entry(i).key == key && Entry(i).mods == mods) {
            return AssignResult::kConflict;
        }
    }
    entries_[static_cast<size_t>(entry)].key = key;
    entries_[static_cast<size_t>(entry)].mods = mods;
    dirty_ = true;
    return AssignResult::kAssigned;
}

std::string KeyTable::Shortcut(int i) const {
    // `i` must be a valid index, as Entry does no range check; ShowCurrent in the dialog tests its
    // row first.
    return ShortcutText({Entry(i).key, Entry(i).mods});
}

int KeyTable::EntryOf(unsigned command) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Command 0 marks an entry that does nothing, so it is never reported as found.
        if (entries_[i].command == command && command != 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string KeyTable::Description(int i) const {
    // The command number is also the id of its text. Without a line feed, find returns npos and
    // substr keeps the whole text.
    const std::string& s = res::String(Entry(i).command);
    return s.substr(0, s.find('\n'));
}

std::string KeyTable::MenuItemText(std::string_view text, unsigned command) const {
    int i = EntryOf(command);
    if (i < 0) {
        return std::string(text);
    }
    // Cutting at the first tab removes an earlier shortcut, so relabelling can be repeated:
    // "Reply\tCtrl+R" becomes "Reply\tAlt+R" instead of gaining a second one.
    return std::string(text.substr(0, text.find('\t'))) + "\t" + Shortcut(i);
}

}  // namespace mavo::prefs
