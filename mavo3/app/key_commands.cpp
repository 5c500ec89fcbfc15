/*
 * Connects the key tables to the windows they serve. Installing a table hands the window, its text
 * area and the table to the key translator, then walks the menu bar and rewrites the text of the
 * items whose command has an entry. Customizing runs the dialog on the live table, relabels the
 * menus through a callback and afterwards saves the table to the profile. The compose window gets
 * this as a handler registered on it, the main window as a plain function.
 */
#include "mavo3/app/key_commands.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <functional>

#include "mavo3/app/key_hook.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/compose/compose_window.h"
#include "mavo3/prefs/key_customize_dialog.h"
#include "mavo3/res/command_ids.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

// The command of a menu item: the main window keeps it as a property, the
// compose window as the action's name.
unsigned CommandOf(const QAction* a) {
    const QVariant id = a->property("commandId");
    if (id.isValid())
        return id.toUInt();
    bool ok = false;
    // A name that is not a decimal number gives 0, which LabelMenu takes as an item without a
    // command.
    const unsigned n = a->objectName().toUInt(&ok);
    return ok ? n : 0;
}

void LabelMenu(QMenu* menu, const prefs::KeyTable& table) {
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            LabelMenu(a->menu(), table);
            continue;
        }
        const unsigned id = CommandOf(a);
        if (id == 0 || table.EntryOf(id) < 0)
            continue;
        // Toolbar buttons show the item's text without the shortcut.
        const QString button = a->iconText();
        a->setText(qt::ToQ(table.MenuItemText(qt::FromQ(a->text()), id)));
        // While no icon text is set, Qt derives it from the item's text, so the new label can
        // change it.
        if (a->iconText() != button)
            a->setIconText(button);
    }
}

}  // namespace

void LabelMenus(QMenuBar* bar, const prefs::KeyTable& table) {
    if (!bar)
        return;
    for (QAction* top : bar->actions())
        if (top->menu())
            LabelMenu(top->menu(), table);
}

void InstallMainKeys(MavoApp& app, MainFrame& frame) {
    app.Keys()->SetMainTable(&frame, frame.Panes().Body(), &app.MainKeys());
    LabelMenus(frame.menuBar(), app.MainKeys());
}

void InstallComposeKeys(MavoApp& app, compose::CMavoSend& window) {
    app.Keys()->SetComposeTable(&window, window.Body(), &app.ComposeKeys());
    LabelMenus(window.menuBar(), app.ComposeKeys());
    // The handler and the dialog's callback hold a guarded pointer, so a window destroyed in the
    // meantime is skipped.
    QPointer<compose::CMavoSend> w(&window);
    window.SetHandler(cmd::kKeyCustomize, [&app, w] {
        if (!w)
            return;
        prefs::KeyCustomizeDialog::Run(w, app.ComposeKeys(), [&app, w] {
            if (w)
                LabelMenus(w->menuBar(), app.ComposeKeys());
        });
        app.ComposeKeys().Save(app.ProfileFile());
    });
}

void RunMainKeyCustomize(MavoApp& app, MainFrame& frame) {
    prefs::KeyCustomizeDialog::Run(&frame, app.MainKeys(),
                                   [&app, &frame] { LabelMenus(frame.menuBar(), app.MainKeys()); });
    app.MainKeys().Save(app.ProfileFile());
}

}  // namespace mavo
