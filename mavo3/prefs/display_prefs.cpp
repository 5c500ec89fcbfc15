/*
 * Holds the fixed colour palette with its lookup, and reads and writes the browser path in the
 * profile. The path is not cached, so each call goes to the profile.
 */
#include "mavo3/prefs/display_prefs.h"

#include "platform/profile.h"

namespace mavo::prefs {

const std::array<PaletteColor, 16>& ColorPalette() {
    static const std::array<PaletteColor, 16> palette = {{
        {1087, {0, 0, 0}},
        {1088, {128, 0, 0}},
        {1089, {0, 128, 0}},
        {1090, {128, 128, 0}},
        {1091, {0, 0, 128}},
        {1092, {128, 0, 128}},
        {1093, {0, 128, 128}},
        {1094, {128, 128, 128}},
        {1095, {192, 192, 192}},
        {1096, {255, 0, 0}},
        {1097, {0, 255, 0}},
        {1098, {255, 255, 0}},
        {1099, {0, 0, 255}},
        {1100, {255, 0, 255}},
        {1101, {0, 255, 255}},
        {1102, {255, 255, 255}},
    }};
    return palette;
}

// The result is always a valid index: {128, 128, 0} gives 3, while {1, 2, 3} gives 0, the same as
// black. Callers that must tell these apart compare the colour again.
int PaletteFocusFor(Rgb color) {
    const auto& p = ColorPalette();
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].color == color) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

std::string BrowserPath(const Profile& profile) {
    return profile.GetString("Browser", "Path", "");
}

bool SetBrowserPath(Profile& profile, std::string_view path) {
    // The result of the write is passed on, so the caller can notice a failure.
    return profile.WriteString("Browser", "Path", path);
}

}  // namespace mavo::prefs
