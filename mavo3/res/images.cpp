// The compiled-in images: toolbar buttons, folder icons and the program icon.
#include "mavo3/res/images.h"

#include <QFile>

namespace mavo::res {

bool ImagesPresent() {
    return QFile::exists(":/mavo3/icons/mavo3.svg");
}

QString ToolbarImagePath(unsigned id) {
    return QString(":/mavo3/toolbar/%1.svg").arg(id);
}

bool ToolbarImageLoads(unsigned id, const QSize& size) {
    const QString path = ToolbarImagePath(id);
    return QFile::exists(path) && !QIcon(path).pixmap(size).isNull();
}

QIcon ToolbarIcon(unsigned id) {
    const QString path = ToolbarImagePath(id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace mavo::res
