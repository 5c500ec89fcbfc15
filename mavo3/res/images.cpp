// The compiled-in images: toolbar buttons, folder icons and the program icon.
#include "mavo3/res/images.h"

#include <QFile>

namespace mavo::res {

bool ImagesPresent() {
    return QFile::exists(":/mavo3/icons/mavo3.svg");
}

}  // namespace mavo::res
