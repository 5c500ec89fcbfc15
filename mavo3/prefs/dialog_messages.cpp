#include "mavo3/prefs/dialog_messages.h"

#include <QString>
#include <QWidget>

#include "mavo3/res/strings.h"
#include "platform/ui.h"

namespace mavo::prefs {

MessageFn DefaultMessages() {
    return [](std::string_view text, unsigned type) {
        return ShowMessageBox(nullptr, text, "Mavo3", type);
    };
}

std::string MessageText(unsigned id, std::string_view arg) {
    std::string s = res::String(id);
    size_t at = s.find("%1");
    if (at != std::string::npos) {
        s.replace(at, 2, arg);
    }
    return s;
}

void NameControl(QWidget* w, const QString& label) {
    QString name = label;
    name.remove(QLatin1Char('&'));
    w->setAccessibleName(name);
}

}  // namespace mavo::prefs
