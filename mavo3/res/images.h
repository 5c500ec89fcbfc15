// The images compiled into the program (Qt resources under ":/mavo3/"):
// "toolbar/<command id>.svg" for the toolbar buttons (drawn for 32 x 30 and
// sharp at 16 x 15), "icons/folder_{small,large}_{closed,open}.svg" for the
// folder pane and "icons/mavo3.svg" for the program.
#pragma once

namespace mavo::res {

bool ImagesPresent();

}  // namespace mavo::res
