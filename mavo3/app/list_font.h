// Fonts of the windows: the Japanese fixed-pitch face that stands in for
// "ＭＳ ゴシック", and the two list fonts of the folder and mail list panes.
#pragma once

#include <QFont>
#include <QString>

namespace mavo {

// Maps "ＭＳ ゴシック" (and its half-width spellings) to an installed Japanese
// fixed-pitch font, so that every font built from the settings finds glyphs
// for kanji and half-width katakana. Returns the family used ("" when none of
// the known fonts is installed).
QString MapJapaneseFonts();

// Puts an installed Japanese face after the desktop's own in the program's
// fonts, so that kanji and kana come from it before any face the desktop's
// language would choose: a Chinese face draws many kanji in other forms,
// and a desktop that is not set to Japanese prefers one where it is
// installed. Returns the face added ("" when none of the known ones is
// installed).
QString PreferJapaneseGlyphs();

// The face the settings name for the program's fixed-pitch text.
QString DefaultJapaneseFace();

// A list font: the system's title font with the face replaced by
// "ＭＳ ゴシック" and the character height set in pixels (12 small, 14 large).
struct ListFont {
    int pixelHeight = 12;
    QFont font;
    // The height of a pane row: the font's pixel height plus 1.
    int RowHeight() const { return pixelHeight + 1; }
};
ListFont MakeListFont(int pixelHeight);
inline constexpr int kSmallListFontPixels = 12;
inline constexpr int kLargeListFontPixels = 14;

// A font from a face name and a size in tenths of a point (body, print and
// compose fonts of the settings).
QFont FontFromSetting(const QString& face, int sizeTenths);

}  // namespace mavo
