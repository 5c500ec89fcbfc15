// The key-translation hook: every key press (plain or with Alt) is offered
// first to the main window's key table while the main window is active, then
// to the compose window's while it exists and is active. A key found in a
// table becomes that table's command, posted to its window, and goes no
// further; the table leaves the edit keys to the focused control outside the
// window's text area (prefs::KeyTable::Translate).
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "mavo3/prefs/key_table.h"

namespace mavo {

class KeyTranslator : public QObject {
  public:
    KeyTranslator();

    // The window a table serves, its text area and the table (owned by the
    // caller, living as long as the window). Passing no table removes it.
    void SetMainTable(QWidget* window, QWidget* body, const prefs::KeyTable* table);
    void SetComposeTable(QWidget* window, QWidget* text, const prefs::KeyTable* table);

    // The translation of one key press: true when it was consumed.
    bool Translate(const QKeyEvent& e);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Table {
        QPointer<QWidget> window;
        QPointer<QWidget> textArea;
        const prefs::KeyTable* table = nullptr;
    };
    static bool TryTable(const Table& t, prefs::KeyStroke key);

    Table main_, compose_;
};

}  // namespace mavo
