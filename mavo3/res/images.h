// The images compiled into the program (Qt resources under ":/mavo3/"):
// "toolbar/<command id>.svg" for the toolbar buttons (drawn for 32 x 30 and
// sharp at 16 x 15), "icons/folder_{small,large}_{closed,open}.svg" for the
// folder pane, "icons/mavo3.svg" for the program and
// "icons/post_{initial,nomail,newmail}.svg" for the notification window.
#pragma once

namespace mavo::res {

bool ImagesPresent();

}  // namespace mavo::res
