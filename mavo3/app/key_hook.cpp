/*
 * Filters the application's key presses and turns those found in a key table into command
 * messages. A press is taken at its first receiver, converted to a key stroke and tried against
 * the main table, then the compose table. When a table claims it, the filter returns true and Qt
 * delivers the press no further.
 */
#include "mavo3/app/key_hook.h"

#include <QApplication>

#include "mavo3/prefs/qt_key.h"
#include "mavo3/res/private_messages.h"
#include "platform/qt/window_handle.h"
#include "platform/ui.h"

namespace mavo {
namespace {

bool FocusInside(QWidget* area) {
    QWidget* f = QApplication::focusWidget();
    return area && f && (f == area || area->isAncestorOf(f));
}

}  // namespace

KeyTranslator::KeyTranslator() {
    qApp->installEventFilter(this);
}

void KeyTranslator::SetMainTable(QWidget* window, QWidget* body, const prefs::KeyTable* table) {
    main_ = {window, body, table};
}

void KeyTranslator::SetComposeTable(QWidget* window, QWidget* text, const prefs::KeyTable* table) {
    compose_ = {window, text, table};
}

bool KeyTranslator::TryTable(const Table& t, prefs::KeyStroke key) {
    if (!t.table || !t.window || !t.window->isActiveWindow())
        return false;
    // Where the focus is decides what the table may claim, so it is looked up afresh for each
    // press. An id of 0 means the key is not taken and the next table gets its turn.
    const unsigned id = t.table->Translate(key, FocusInside(t.textArea));
    if (id == 0)
        return false;
    PostToWindow(qt::HandleOf(t.window.data()), kCommandMessage, id, 0);
    return true;
}

bool KeyTranslator::Translate(const QKeyEvent& e) {
    const std::optional<prefs::KeyStroke> key = prefs::ToKeyStroke(e.key(), e.modifiers());
    if (!key)
        return false;
    // The second table is tried only when the first declines, so one press gives at most one
    // command.
    return TryTable(main_, *key) || TryTable(compose_, *key);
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
