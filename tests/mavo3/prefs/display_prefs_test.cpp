// The colour palette and the browser path.
#include "mavo3/prefs/display_prefs.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/testing/server_fixture.h"

namespace mavo::prefs {
namespace {

TEST(DisplayPrefs, PaletteAndFocus) {
    const auto& p = ColorPalette();
    // The ids run from 1087 to 1102 and the last index is 15, which is where white is found.
    EXPECT_EQ(p.front().id, 1087);
    EXPECT_EQ(p.back().id, 1102);
    EXPECT_EQ(p[9].color, (Rgb{255, 0, 0}));
    EXPECT_EQ(p[8].color, (Rgb{192, 192, 192}));
    EXPECT_EQ(PaletteFocusFor({255, 0, 0}), 9);
    EXPECT_EQ(PaletteFocusFor({255, 255, 255}), 15);
    // The focus is an index into the palette, and a colour that is not in it falls back to the
    // first entry.
    EXPECT_EQ(PaletteFocusFor({1, 2, 3}), 0);
}

TEST(DisplayPrefs, BrowserPathWrittenAtOnce) {
    mavo::testing::TempDir dir;
    Profile p(dir.File("MAVO3.INI"));
    EXPECT_EQ(BrowserPath(p), "");
    ASSERT_TRUE(SetBrowserPath(p, "/usr/bin/firefox"));
    // A new profile on the same path sees the value, so setting it needs no separate save.
    EXPECT_EQ(BrowserPath(Profile(dir.File("MAVO3.INI"))), "/usr/bin/firefox");
}

}  // namespace
}  // namespace mavo::prefs
