// HTML parts as text.
#include "jcodec/mailtext/html_text.h"

#include <gtest/gtest.h>

namespace mailtext {
namespace {

// HTML fragments go through HtmlToText and the plain text is compared exactly. Inline tags vanish
// without a trace, div and br end a line, and paragraphs, lists and pre are set off by a blank
// line. Ordinary white space collapses outside pre, while &nbsp; survives as a space of its own.
TEST(HtmlText, Cases) {
    struct {
        const char* name;
        const char* html;
        // Non-empty text ends in one newline even if the HTML has none. Entities that are unknown
        // or lack their semicolon stay as typed; the numbers 0, D800 and 110000, which name no
        // usable character, become U+FFFD.
        const char* want;
    } cases[] = {
        {"tags removed, space collapsed", "<b>Hello</b>   <i>world</i>\n", "Hello world\n"},
        {"paragraphs", "<p>one</p><p>two</p>", "one\n\ntwo\n"},
        {"br", "a<br>b<br/><br>c", "a\nb\n\nc\n"},
        {"div lines", "<div>a</div><div>b</div>", "a\nb\n"},
        {"script style head dropped",
         "<html><head><title>T</title><style>p{x:1}</style></head><body>"
         "<script>if (a < b) x();</script>text</body></html>",
         "text\n"},
        {"comment", "a<!-- <p>hidden</p> -->b", "ab\n"},
        {"entities", "&lt;a&gt; &amp; &quot;q&quot; &#39; &#x1F600; &#26085; &copy;",
         "<a> & \"q\" ' 😀 日 ©\n"},
        {"unknown entity kept", "&bogus; &amp", "&bogus; &amp\n"},
        {"bad numbers", "&#0; &#x110000; &#xD800;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD\n"},
        {"nbsp does not collapse", "a&nbsp;&nbsp;b", "a  b\n"},
        {"list", "<ul><li>one</li><li>two</li></ul>after", "・one\n・two\n\nafter\n"},
        {"table", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc\n"},
        {"pre keeps spaces", "<pre>a  b\n  c</pre>d", "a  b\n  c\n\nd\n"},
        {"attribute with >", "<a title=\"x>y\" href='z'>link</a>", "link\n"},
        {"lone <", "1 < 2 and 3 <4", "1 < 2 and 3 <4\n"},
        {"unclosed script", "a<script>b", "a\n"},
        {"japanese", "<p>こんにちは、<b>世界</b></p>", "こんにちは、世界\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlToText(c.html), c.want) << c.name;
}

}  // namespace
}  // namespace mailtext
