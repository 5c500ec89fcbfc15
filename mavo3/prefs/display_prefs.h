// Display preferences without a window: the 16 colours of the colour dialog
// ("色の設定"), the browser program kept in [Browser], and the split-style
// notice.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rgb.h"

namespace mavo {
class Profile;
}

namespace mavo::prefs {

// A palette button: its control id and colour.
struct PaletteColor {
    int id;
    Rgb color;
};
// The buttons 1087 to 1102 in order.
const std::array<PaletteColor, 16>& ColorPalette();
// The place in the palette of a colour; 0 (the first button gets the focus)
// for a colour that is none of the 16, which stays as it is until another is
// picked.
int PaletteFocusFor(Rgb color);

// [Browser] Path: read whenever needed, written as soon as it is confirmed.
std::string BrowserPath(const Profile& profile);
bool SetBrowserPath(Profile& profile, std::string_view path);

}  // namespace mavo::prefs
