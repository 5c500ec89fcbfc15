// The MIME structure and the text a reader sees, on the written corpus.
#include "jcodec/mailtext/mime_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "corpus.h"
#include "jcodec/mailtext/part_text.h"

namespace mailtext {
namespace {

std::string Shown(std::string_view m, TextOrigin origin = TextOrigin::kReceived) {
    return BodyText(m, WalkMime(m), origin);
}

TEST(MimeWalk, SinglePartBodies) {
    struct {
        const char* name;
        const char* message;
        TextOrigin origin;
        const char* want;
    } cases[] = {
        {"utf-8 base64", corpus::kUtf8Base64Plain, TextOrigin::kReceived, "日本語の本文😀\n"},
        {"utf-8 qp soft breaks", corpus::kQpPlain, TextOrigin::kReceived,
         "こんにちは、長い行です。\na=b\n"},
        {"html only", corpus::kHtmlOnly, TextOrigin::kReceived, "日本語\n\nA & B\n"},
        {"euc kana as received", corpus::kEucKana, TextOrigin::kReceived, "日本 ｱｲ\n"},
        {"jis kana as received", corpus::kJisKana, TextOrigin::kReceived, "日本ｱｲ\n"},
        {"undeclared utf-8 stored", corpus::kUndeclaredUtf8, TextOrigin::kStored,
         "宣言のない本文です\n"},
        // Stored legacy text is Shift_JIS whatever it declares.
        {"stored euc part", "Content-Type: text/plain; charset=euc-jp\n\n\x93\xfa\xb1\n",
         TextOrigin::kStored, "日ｱ\n"},
    };
    for (const auto& c : cases) {
        MimeLayout l = WalkMime(c.message);
        ASSERT_EQ(l.parts.size(), 1u) << c.name;
        EXPECT_EQ(l.shown, 0) << c.name;
        EXPECT_EQ(Shown(c.message, c.origin), c.want) << c.name;
    }
}

TEST(MimeWalk, AlternativeShowsPlainText) {
    std::string_view m = corpus::kAlternative;
    MimeLayout l = WalkMime(m);
    ASSERT_EQ(l.parts.size(), 2u);
    EXPECT_EQ(l.parts[0].role, PartRole::kBody);
    EXPECT_EQ(l.parts[1].role, PartRole::kAlternative);
    EXPECT_EQ(l.parts[0].container, "alternative");
    EXPECT_EQ(m.substr(l.parts[0].bodyBegin, l.parts[0].bodyEnd - l.parts[0].bodyBegin),
              "プレーン");
    EXPECT_EQ(m.substr(l.parts[0].headerBegin, 13), "Content-Type:");
    EXPECT_EQ(Shown(m), "プレーン\n");
    EXPECT_EQ(PartText(m, l.parts[1], TextOrigin::kReceived), "ハイパー\n");
}

TEST(MimeWalk, AlternativeWithoutPlainShowsHtml) {
    std::string m =
        "Content-Type: multipart/alternative; boundary=x\n\n"
        "--x\nContent-Type: text/calendar\n\nBEGIN\n"
        "--x\nContent-Type: text/html\n\n<div>a</div><div>b</div>\n--x--\n";
    MimeLayout l = WalkMime(m);
    ASSERT_EQ(l.parts.size(), 2u);
    EXPECT_EQ(l.parts[0].role, PartRole::kAttachment);
    EXPECT_EQ(l.shown, 1);
    EXPECT_EQ(Shown(m), "a\nb\n");
}

TEST(MimeWalk, MixedAroundAlternativeKeepsAttachments) {
    std::string_view m = corpus::kMixedAroundAlternative;
    MimeLayout l = WalkMime(m);
    ASSERT_EQ(l.parts.size(), 4u);
    EXPECT_EQ(l.parts[0].contentType, "text/plain");
    EXPECT_EQ(l.parts[0].role, PartRole::kBody);
    EXPECT_EQ(l.parts[0].depth, 2);
    EXPECT_EQ(l.parts[1].contentType, "text/html");
    EXPECT_EQ(l.parts[1].role, PartRole::kAlternative);
    EXPECT_EQ(l.parts[1].depth, 3);
    EXPECT_EQ(l.parts[2].fileName, "logo.png");
    EXPECT_EQ(l.parts[2].role, PartRole::kAttachment);
    EXPECT_EQ(l.parts[2].container, "related");
    EXPECT_EQ(l.parts[3].fileName, "資料.pdf");
    EXPECT_EQ(l.parts[3].role, PartRole::kAttachment);
    EXPECT_EQ(l.parts[3].encoding, TransferEncoding::kBase64);
    EXPECT_EQ(m.substr(l.parts[3].bodyBegin, l.parts[3].bodyEnd - l.parts[3].bodyBegin),
              "JVBERi0xLjQK");
    EXPECT_EQ(Shown(m), "本文\n");
}

TEST(MimeWalk, FaultyStructures) {
    // No boundary, or a boundary that never appears: everything is text.
    for (const char* m : {"Content-Type: multipart/mixed\n\nbody\n",
                          "Content-Type: multipart/mixed; boundary=zz\n\nbody\n"}) {
        MimeLayout l = WalkMime(m);
        ASSERT_EQ(l.parts.size(), 1u) << m;
        EXPECT_EQ(l.parts[0].role, PartRole::kBody);
        EXPECT_EQ(Shown(m), "body\n");
    }
    // No close delimiter: the last part runs to the end.
    std::string open = "Content-Type: multipart/mixed; boundary=q\n\n--q\n\nlast\n";
    EXPECT_EQ(Shown(open), "last\n");
    // A delimiter and nothing after it, or only the close delimiter.
    for (const char* m : {"Content-Type: multipart/alternative; boundary=c\n\n--c\n",
                          "Content-Type: multipart/mixed; boundary=c\n\n--c--\n"}) {
        MimeLayout l = WalkMime(m);
        ASSERT_EQ(l.parts.size(), 1u) << m;
        EXPECT_EQ(l.parts[0].role, PartRole::kBody) << m;
    }
    // No header at all.
    EXPECT_EQ(WalkMime("").parts.size(), 1u);
    // Nesting beyond the bound ends as one attachment, not as a deep recursion.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" +
                std::to_string(i) + "\n";
    deep += "\ntext\n";
    MimeLayout l = WalkMime(deep);
    ASSERT_EQ(l.parts.size(), 1u);
    EXPECT_EQ(l.parts[0].depth, kMaxMimeDepth);
}

TEST(MimeWalk, DotStuffedStoredText) {
    std::string m = "Content-Type: text/plain; charset=utf-8\n\n..dot\nline\n";
    EXPECT_EQ(BodyText(m, WalkMime(m), TextOrigin::kStored, true), ".dot\nline\n");
}

}  // namespace
}  // namespace mailtext
