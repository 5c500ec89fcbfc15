#include "mavo3/app/key_hook.h"

#include <QApplication>

#include "mavo3/app/main_frame.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "platform/qt/window_handle.h"
#include "platform/ui.h"

namespace mavo {
namespace {

bool IsComposeEditCommand(unsigned id) {
    switch (id) {
        case 57632:
        case 57634:
        case 57635:
        case 57637:
        case 57642:
        case 57643:
            return true;
        default:
            return false;
    }
}

bool FocusInside(QWidget* area) {
    QWidget* f = QApplication::focusWidget();
    return area && f && (f == area || area->isAncestorOf(f));
}

}  // namespace

std::optional<VirtualKey> ToVirtualKey(int k, Qt::KeyboardModifiers m) {
    VirtualKey v;
    if (m & Qt::ShiftModifier)
        v.mods |= kShift;
    if (m & Qt::AltModifier)
        v.mods |= kAlt;
    if (m & Qt::ControlModifier)
        v.mods |= kCtrl;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        v.vk = static_cast<uint8_t>('A' + (k - Qt::Key_A));
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        v.vk = static_cast<uint8_t>('0' + (k - Qt::Key_0));
    else if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        v.vk = static_cast<uint8_t>(0x70 + (k - Qt::Key_F1));
    else {
        switch (k) {
            case Qt::Key_Left:
                v.vk = 0x25;
                break;
            case Qt::Key_Up:
                v.vk = 0x26;
                break;
            case Qt::Key_Right:
                v.vk = 0x27;
                break;
            case Qt::Key_Down:
                v.vk = 0x28;
                break;
            case Qt::Key_Space:
                v.vk = 0x20;
                break;
            case Qt::Key_Delete:
                v.vk = 0x2E;
                break;
            case Qt::Key_Insert:
                v.vk = 0x2D;
                break;
            case Qt::Key_Home:
                v.vk = 0x24;
                break;
            case Qt::Key_End:
                v.vk = 0x23;
                break;
            case Qt::Key_PageUp:
                v.vk = 0x21;
                break;
            case Qt::Key_PageDown:
                v.vk = 0x22;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                v.vk = 0x0D;
                break;
            case Qt::Key_Escape:
                v.vk = 0x1B;
                break;
            case Qt::Key_Tab:
                v.vk = 0x09;
                break;
            case Qt::Key_Backspace:
                v.vk = 0x08;
                break;
            default:
                return std::nullopt;
        }
    }
    return v;
}

KeyTranslator::KeyTranslator() {
    qApp->installEventFilter(this);
}

void KeyTranslator::SetMainTable(QWidget* window, QWidget* body, KeyLookup lookup) {
    main_ = {window, body, std::move(lookup)};
}

void KeyTranslator::SetComposeTable(QWidget* window, QWidget* text, KeyLookup lookup) {
    compose_ = {window, text, std::move(lookup)};
}

bool KeyTranslator::TryTable(const Table& t, VirtualKey key, bool compose) {
    if (!t.lookup || !t.window || !t.window->isActiveWindow())
        return false;
    const unsigned id = t.lookup(key);
    if (id == 0)
        return false;
    const bool editKey = compose ? IsComposeEditCommand(id) : id == cmd::kCopy;
    if (editKey && !FocusInside(t.textArea))
        return false;
    PostToWindow(qt::HandleOf(t.window.data()), kCommandMessage, id, 0);
    return true;
}

bool KeyTranslator::Translate(const QKeyEvent& e) {
    std::optional<VirtualKey> key = ToVirtualKey(e.key(), e.modifiers());
    if (!key)
        return false;
    return TryTable(main_, *key, false) || TryTable(compose_, *key, true);
}

bool KeyTranslator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key press passes the filter once per receiver it is offered to; take
    // it where it is first delivered (the focus widget, else the window).
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (w != (focus ? focus : w->window()))
        return false;
    return Translate(*static_cast<QKeyEvent*>(event));
}

}  // namespace mavo
