// The key-translation hook: every key press (plain or with Alt) is offered
// first to the main window's key table while the main window is active, then
// to the compose window's while it exists and is active. A key found in a
// table becomes that table's command, posted to its window, and goes no
// further; except the edit keys the focused control keeps (copy in the main
// window outside the body, the edit commands in the compose window outside
// its text).
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

namespace mavo {

// Modifier bits of a key table entry.
enum KeyModifier : uint8_t { kShift = 1, kAlt = 2, kCtrl = 4 };

struct VirtualKey {
    uint8_t vk = 0;    // the desktop's virtual-key code (letters upper case)
    uint8_t mods = 0;  // KeyModifier bits
    bool operator==(const VirtualKey&) const = default;
};
// The virtual key of a Qt key event; nothing for keys without one.
std::optional<VirtualKey> ToVirtualKey(int qtKey, Qt::KeyboardModifiers mods);

// A key table's lookup: the command bound to the key (0: none).
using KeyLookup = std::function<unsigned(VirtualKey)>;

class KeyTranslator : public QObject {
  public:
    KeyTranslator();

    // The window a table serves, the text area outside which its edit keys
    // stay with the focused control, and the table. Passing no lookup removes it.
    void SetMainTable(QWidget* window, QWidget* body, KeyLookup lookup);
    void SetComposeTable(QWidget* window, QWidget* text, KeyLookup lookup);

    // The translation of one key press: true when it was consumed.
    bool Translate(const QKeyEvent& e);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Table {
        QPointer<QWidget> window;
        QPointer<QWidget> textArea;
        KeyLookup lookup;
    };
    bool TryTable(const Table& t, VirtualKey key, bool compose);

    Table main_, compose_;
};

}  // namespace mavo
