// The body editor lays text out with plain glyph lookup rather than OpenType
// shaping. These tests hold it to the layout a shaped font gives: the same
// display lines and the same line widths at every window width, for the
// kinds of text a Japanese mail body holds, and the setting surviving a
// font change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>
#include <utility>
#include <vector>

#include "compose_window_fixture.h"
#include "mavo3/compose/compose_body_edit.h"
#include "platform/qt/column_font.h"

namespace mavo::compose {
namespace {

using testing::App;
using testing::Q;

// The compose window's default body font.
QFont BodyFont() {
    return qt::ColumnFontTenths(Q("ＭＳ ゴシック"), 100);
}

// A body editor shown at `width` pixels with `text`.
std::unique_ptr<ComposeBodyEdit> Edit(const QString& text, int width) {
    auto e = std::make_unique<ComposeBodyEdit>();
    e->setFont(BodyFont());
    e->resize(width, 300);
    e->show();
    e->setPlainText(text);
    QApplication::processEvents();
    return e;
}

// Every display line's start, length and laid-out width.
struct Layout {
    std::vector<std::pair<int, int>> lines;
    std::vector<qreal> widths;
};
Layout LayoutOf(const ComposeBodyEdit& e) {
    Layout out;
    for (const ComposeBodyEdit::Line& l : e.DisplayLines())
        out.lines.emplace_back(l.start, l.length);
    for (QTextBlock b = e.document()->firstBlock(); b.isValid(); b = b.next())
        for (int k = 0; k < b.layout()->lineCount(); ++k)
            out.widths.push_back(b.layout()->lineAt(k).naturalTextWidth());
    return out;
}

TEST(ComposeBodyEdit, ShapingNeitherMovesWrapPointsNorChangesWidths) {
    App();
    const QString text =
        Q("本日の会議では、来期の予算案とMavo3の出荷日程について話し合いました。ｶﾀｶﾅの表記も確認し"
          "ます。"
          "「括弧」（丸括弧）、句読点。ー長音ーッ小さいっ。\n"
          "plain English words, with commas; and a verylongunbreakableidentifier_without_spaces "
          "followed by fi fl ffi ligature pairs and AV To Wa kerning pairs.\n"
          "ﾊﾝｶｸ ｶﾀｶﾅ｡｢ｶｷﾞｶｯｺ｣ﾃﾞｽ､ﾊﾞﾋﾟﾌﾟ ﾍﾟﾎﾟ\n"
          "全角　空白と\tタブ\tを含む行、記号①②③と■□◆、ギリシャαβγ、ロシアабв。\n"
          "\n"
          "末尾に空白がある行   \n"
          "http://example.jp/path?query=値&x=1 mail@example.jp 12,345円 3.14");
    for (int width : {96, 150, 211, 290, 333, 420, 560, 777}) {
        SCOPED_TRACE(width);
        std::unique_ptr<ComposeBodyEdit> plain = Edit(text, width);
        // The same editor with the shaped font put back under its document.
        std::unique_ptr<ComposeBodyEdit> shaped = Edit(QString(), width);
        ASSERT_TRUE(plain->font().styleStrategy() & QFont::PreferNoShaping);
        QFont f = BodyFont();
        f.setStyleStrategy(QFont::PreferDefault);
        shaped->document()->setDefaultFont(f);
        shaped->setPlainText(text);
        QApplication::processEvents();

        const Layout a = LayoutOf(*plain);
        const Layout b = LayoutOf(*shaped);
        ASSERT_FALSE(shaped->document()->defaultFont().styleStrategy() & QFont::PreferNoShaping);
        EXPECT_GT(a.lines.size(), 8u);
        EXPECT_EQ(a.lines, b.lines);
        EXPECT_EQ(a.widths, b.widths);
    }
}

TEST(ComposeBodyEdit, KeepsPlainGlyphLookupAcrossFontChangesAndTheSameFace) {
    App();
    ComposeBodyEdit e;
    EXPECT_TRUE(e.font().styleStrategy() & QFont::PreferNoShaping);
    const QFont chosen = qt::ColumnFontTenths(Q("ＭＳ ゴシック"), 140);
    e.setFont(chosen);
    EXPECT_TRUE(e.font().styleStrategy() & QFont::PreferNoShaping);
    EXPECT_TRUE(e.document()->defaultFont().styleStrategy() & QFont::PreferNoShaping);
    EXPECT_EQ(QFontInfo(e.font()).family(), QFontInfo(chosen).family());
    EXPECT_EQ(e.font().pointSizeF(), chosen.pointSizeF());
    EXPECT_TRUE(qt::IsColumnFont(e.font()));
}

}  // namespace
}  // namespace mavo::compose
