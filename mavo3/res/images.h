// The images compiled into the program (Qt resources under ":/mavo3/"):
// "toolbar/<command id>.svg" for the toolbar buttons of the main and the
// compose window (drawn for 32 x 30 and sharp at 16 x 15; the two windows'
// toolbar commands are distinct), "icons/folder_{small,large}_{closed,open}.svg"
// for the folder pane, "icons/mavo3.svg" for the program and
// "icons/post_{initial,nomail,newmail}.svg" for the notification window.
#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

namespace mavo::res {

bool ImagesPresent();

// The resource path of command `id`'s toolbar image.
QString ToolbarImagePath(unsigned id);
// Whether that image exists and draws at `size`.
bool ToolbarImageLoads(unsigned id, const QSize& size);
// The button image of command `id` (a null icon when there is none).
QIcon ToolbarIcon(unsigned id);

}  // namespace mavo::res
