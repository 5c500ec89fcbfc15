// The keyboard shortcut tables of the main window and the compose window:
// a fixed list of entries, each serving one command for good while its key
// and modifiers may change; stored in the profile section [Key] as hex text.
//
// Keys are the desktop's virtual-key codes (letters are their upper-case
// character codes), as the profile stores them; the window layer maps its
// own key events onto them (see qt_key.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mavo {
class Profile;
}

namespace mavo::prefs {

// Modifier bits of an entry.
enum KeyModifier : uint8_t { kShift = 1, kAlt = 2, kCtrl = 4 };
constexpr uint8_t kModifierMask = kShift | kAlt | kCtrl;

// Virtual-key codes of the keys that have names, and a few more the windows
// pass on.
namespace vk {
constexpr uint8_t kBack = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kPageUp = 0x21;
constexpr uint8_t kPageDown = 0x22;
constexpr uint8_t kEnd = 0x23;
constexpr uint8_t kHome = 0x24;
constexpr uint8_t kLeft = 0x25;
constexpr uint8_t kUp = 0x26;
constexpr uint8_t kRight = 0x27;
constexpr uint8_t kDown = 0x28;
constexpr uint8_t kInsert = 0x2D;
constexpr uint8_t kDelete = 0x2E;
constexpr uint8_t kF1 = 0x70;  // F1 to F12: 0x70 to 0x7B
constexpr uint8_t kF12 = 0x7B;
}  // namespace vk

// A key with the modifiers held.
struct KeyStroke {
    uint8_t key = 0;
    uint8_t mods = 0;
    bool operator==(const KeyStroke&) const = default;
};

// One entry, 4 bytes in the profile: key, modifiers, command (low byte first).
struct KeyEntry {
    uint8_t key = 0;
    uint8_t mods = 0;
    uint16_t command = 0;  // 0: the entry does nothing
    bool operator==(const KeyEntry&) const = default;
};

// The window a table serves.
enum class KeyWindow { Main, Compose };

// The name of a key: "F1".."F12", "←", "→", "↑", "↓", "Space", "Del", "Ins",
// "Home", "End", "PageUp", "PageDown" (Shift_JIS), else its character.
std::string KeyName(uint8_t key);
// The shortcut text: "Shift", "Ctrl", "Alt" as held, then the key's name,
// joined by "+".
std::string ShortcutText(KeyStroke k);

// A key offered by the key customization dialog.
struct KeyChoice {
    uint8_t key;
    std::string name;
};
// Its key list: the named keys in their order, then, with Ctrl or Alt among
// `mods`, the letters "A" to "Z".
std::vector<KeyChoice> KeyChoices(uint8_t mods);

// Outcome of an assignment in the key customization dialog (what the user
// is told of a refusal: AssignMessage in prefs_messages.h).
enum class AssignResult {
    kAssigned,
    kNoCommand,  // no command chosen
    kNoKey,      // no base key chosen
    kConflict,   // another command has the shortcut
};

class KeyTable {
  public:
    // The defaults of the window's table; not dirty.
    explicit KeyTable(KeyWindow window);

    KeyWindow Window() const { return window_; }
    // The key of [Key] the table is stored under: "Code" or "SendCode".
    std::string_view ProfileKey() const;
    int Size() const { return static_cast<int>(entries_.size()); }
    const KeyEntry& Entry(int i) const { return entries_[static_cast<size_t>(i)]; }
    const std::vector<KeyEntry>& Entries() const { return entries_; }
    static const std::vector<KeyEntry>& Defaults(KeyWindow window);
    bool Dirty() const { return dirty_; }

    // The whole table back to its defaults; dirty.
    void SetDefaults();

    // LoadKeys: the defaults, then the stored value over them byte by byte
    // from the start, as far as it goes and the table holds. An empty or
    // missing value keeps the defaults and makes the table dirty.
    void Load(const Profile& profile);
    // SaveKeys: writes the table when dirty, then clears the flag. False when
    // the profile could not be written (the table stays dirty).
    bool Save(Profile& profile);
    // The stored form: two lower-case hex digits per byte, entries in order.
    std::string Encode() const;
    // Takes bytes from `hex` over the table from its start; stops at the end
    // of the table, of the text, or at a pair that is not two hex digits.
    void Decode(std::string_view hex);

    // The entry a key press turns into: the first with that key, a command
    // and exactly those modifiers; -1 when none.
    int Find(KeyStroke k) const;
    // TranslateKey: the command to post for a key press, or 0 to let the key
    // go to the focused control. The edit commands (copy in the main window;
    // undo, cut, copy, paste, clear and select-all in the compose window)
    // act only while the focus is in the window's text area.
    unsigned Translate(KeyStroke k, bool focusInTextArea) const;
    static bool IsTextAreaCommand(KeyWindow window, unsigned command);

    // Key customization: gives entry `entry` (-1: none selected) the key
    // `key` (0: none selected) with `mods`. Refused when another entry has
    // that key and those modifiers already.
    AssignResult Assign(int entry, uint8_t key, uint8_t mods);

    // The shortcut text of entry i.
    std::string Shortcut(int i) const;
    // The entry serving `command`, -1 when the table has none.
    int EntryOf(unsigned command) const;
    // The description shown in the dialog: the command's string-table text up
    // to its first line feed.
    std::string Description(int i) const;
    // LabelMenus for one menu item: for a command in the table, the item
    // text before its first tab, a tab and the shortcut text; other items
    // keep their text.
    std::string MenuItemText(std::string_view text, unsigned command) const;

  private:
    KeyWindow window_;
    std::vector<KeyEntry> entries_;
    bool dirty_ = false;
};

inline constexpr std::string_view kKeySection = "Key";

}  // namespace mavo::prefs
