// The MIME structure and the text a reader sees, on the written corpus.
#include "jcodec/mailtext/mime_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "corpus.h"
#include "jcodec/mailtext/part_text.h"
#include "jcodec/mailtext/type_names.h"

namespace mailtext {
namespace {

// Messages are split by WalkMime into a flat list of parts, and BodyText then builds from that
// list the text a reader sees. The layout holds offsets into the message, so both calls have to be
// given the same text, as this helper does. The tests check the role, depth, file name and byte
// range of parts as well as the final text. Broken or very deep structures still have to yield at
// least one part.
std::string Shown(std::string_view m, TextOrigin origin = TextOrigin::kReceived) {
    return BodyText(m, WalkMime(m), origin);
}

TEST(MimeWalk, SinglePartBodies) {
    struct {
        const char* name;
        const char* message;
        // Decides how the bytes are read. In the last row 93 FA B1 is taken as Shift_JIS, giving 日
        // and the half-width ｱ, although the header says euc-jp.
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
        // ASSERT rather than EXPECT, since the checks after it make sense only for a single part.
        ASSERT_EQ(l.parts.size(), 1u) << c.name;
        // An index into parts, not a count or a flag.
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
    // The line break before a delimiter belongs to the delimiter, so the range stops right after
    // the last character. The newline in the shown text below is added by BodyText.
    EXPECT_EQ(m.substr(l.parts[0].bodyBegin, l.parts[0].bodyEnd - l.parts[0].bodyBegin),
              "プレーン");
    EXPECT_EQ(m.substr(l.parts[0].headerBegin, 13), "Content-Type:");
    EXPECT_EQ(Shown(m), "プレーン\n");
    // The version that is not shown can still be read on its own through PartText, which turns its
    // HTML into text.
    EXPECT_EQ(PartText(m, l.parts[1], TextOrigin::kReceived), "ハイパー\n");
}

// With no plain version the HTML part becomes the shown one. The calendar part comes first but is
// not readable text, so it is listed as an attachment and the shown index is 1.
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
    // Depth counts the multiparts around a part: mixed and alternative make 2 here, and the HTML
    // version sits one level further in.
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
    // The range holds the text as transferred, here base64 for "%PDF-1.4" and a newline. Whoever
    // wants the file's bytes has to decode it by the part's encoding.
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
    // The blank line straight after the delimiter means an empty part header, so the part is read
    // as plain text.
    EXPECT_EQ(Shown(open), "last\n");
    // A delimiter and nothing after it, or only the close delimiter.
    for (const char* m : {"Content-Type: multipart/alternative; boundary=c\n\n--c\n",
                          "Content-Type: multipart/mixed; boundary=c\n\n--c--\n"}) {
        // Even with no content between delimiters the list has one body part, so code that looks
        // at the first part finds one.
        MimeLayout l = WalkMime(m);
        ASSERT_EQ(l.parts.size(), 1u) << m;
        EXPECT_EQ(l.parts[0].role, PartRole::kBody) << m;
    }
    // No header at all.
    EXPECT_EQ(WalkMime("").parts.size(), 1u);
    // Nesting beyond the bound ends as one attachment, not as a deep recursion.
    std::string deep;
    // Each round opens a multipart inside the previous one. The 40 rounds have to stay above
    // kMaxMimeDepth, or the bound is never reached and the last check fails.
    for (int i = 0; i < 40; ++i)
        deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" +
                std::to_string(i) + "\n";
    deep += "\ntext\n";
    MimeLayout l = WalkMime(deep);
    ASSERT_EQ(l.parts.size(), 1u);
    EXPECT_EQ(l.parts[0].depth, kMaxMimeDepth);
}

// Each row is placed after a plain text part, so its role is judged as that of a second part. A
// disposition, a name or uuencoding turns even text/plain into an attachment; without these a
// second text is still body.
TEST(MimeWalk, EveryLeafThatIsNotTheTextIsAFile) {
    const std::string head = "Content-Type: multipart/mixed; boundary=b\n\n";
    struct {
        const char* name;
        std::string part;  // header lines and body of the one part after a text part
        PartRole role;
        TransferEncoding encoding;
        // A name in the disposition is preferred to one in the type, and encoded names come out as
        // UTF-8. With neither, the name is made from the type, and application/octet-stream gives
        // an empty string.
        const char* fileName;  // as PartFileName gives it
    } cases[] = {
        {"photo in base64", "Content-Type: image/jpeg\nContent-Transfer-Encoding: base64\n\n/9j/",
         PartRole::kAttachment, TransferEncoding::kBase64, "image.jpg"},
        {"name only in the disposition",
         "Content-Type: application/octet-stream\n"
         "Content-Disposition: attachment; filename=report.lzh\n\nabc",
         PartRole::kAttachment, TransferEncoding::kIdentity, "report.lzh"},
        {"RFC 2231 name wins over the type's",
         "Content-Type: application/pdf; name=old.pdf\n"
         "Content-Disposition: attachment; filename*=UTF-8''%E8%B3%87%E6%96%99.pdf\n"
         "Content-Transfer-Encoding: quoted-printable\n\n%PDF",
         PartRole::kAttachment, TransferEncoding::kQuotedPrintable, "資料.pdf"},
        {"RFC 2047 name",
         "Content-Type: image/bmp; name=\"=?ISO-2022-JP?B?GyRCMCEbKEI=?=.bmp\"\n\nBM",
         PartRole::kAttachment, TransferEncoding::kIdentity, "亜.bmp"},
        {"text with a disposition",
         "Content-Type: text/plain\nContent-Disposition: attachment\n\nx", PartRole::kAttachment,
         TransferEncoding::kIdentity, "text.txt"},
        {"text with a name", "Content-Type: text/plain; name=memo.txt\n\nx", PartRole::kAttachment,
         TransferEncoding::kIdentity, "memo.txt"},
        {"uuencoded text",
         "Content-Type: text/plain\nContent-Transfer-Encoding: x-uuencode\n\n"
         "begin 644 a\n`\nend",
         PartRole::kAttachment, TransferEncoding::kUuencode, "text.txt"},
        {"octet stream names nothing", "Content-Type: application/octet-stream\n\nx",
         PartRole::kAttachment, TransferEncoding::kIdentity, ""},
        {"a second text is text", "Content-Type: text/plain\n\nmore", PartRole::kBody,
         TransferEncoding::kIdentity, "text.txt"},
    };
    for (const auto& c : cases) {
        // The first part has an empty header and so counts as plain text. The newline added after
        // the row's part belongs to the closing delimiter, not to the body.
        const std::string m = head + "--b\n\nfirst\n--b\n" + c.part + "\n--b--\n";
        MimeLayout l = WalkMime(m);
        ASSERT_EQ(l.parts.size(), 2u) << c.name;
        EXPECT_EQ(l.parts[0].role, PartRole::kBody) << c.name;
        EXPECT_EQ(l.parts[1].role, c.role) << c.name;
        EXPECT_EQ(l.parts[1].encoding, c.encoding) << c.name;
        EXPECT_EQ(PartFileName(l.parts[1]), c.fileName) << c.name;
    }
    // A message of one text part is read even when it has a name.
    MimeLayout one = WalkMime("Content-Type: text/plain; name=memo.txt\n\nhello\n");
    EXPECT_EQ(one.parts[0].role, PartRole::kBody);
    // A known type gives a stem and an extension. An unknown subtype gives an empty name, even
    // when the main type is image.
    EXPECT_EQ(NameFromType("application/vnd.ms-excel"), "file.xls");
    EXPECT_EQ(NameFromType("image/x-unknown"), "");
}

// A forwarded message and a digest: each attached message is an entry whose
// header the reader sees, then its own parts, one level deeper.
TEST(MimeWalk, AttachedMessagesAndDigests) {
    const std::string forwarded =
        "Content-Type: multipart/mixed; boundary=out\n\n"
        "--out\n\nsee below\n"
        "--out\nContent-Type: message/rfc822\n\n"
        "From: =?UTF-8?B?5bGx55Sw?= <y@example.jp>\nSubject: inner\n"
        "Content-Type: multipart/alternative; boundary=alt\n\n"
        "--alt\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
        "quoted-printable\n\nem =E2=80=94 dash\n"
        "--alt\nContent-Type: text/html\n\n<p>em</p>\n--alt--\n"
        "--out--\n";
    MimeLayout l = WalkMime(forwarded);
    // The four are the covering text, the entry for the attached message, and that message's plain
    // and HTML versions. The multiparts themselves get no entry.
    ASSERT_EQ(l.parts.size(), 4u);
    EXPECT_EQ(l.parts[1].role, PartRole::kMessage);
    // Counts the attached messages around a part. The entry itself is still at 0, while the parts
    // inside it are at 1.
    EXPECT_EQ(l.parts[1].nested, 0);
    EXPECT_EQ(std::string_view(forwarded).substr(l.parts[1].bodyBegin, 5), "From:");
    EXPECT_EQ(l.parts[2].role, PartRole::kBody);
    EXPECT_EQ(l.parts[2].nested, 1);
    EXPECT_EQ(l.parts[3].role, PartRole::kAlternative);
    // The attached message is quoted with "> ", its encoded From name decoded and its Content-Type
    // left out. Only the plain version appears, with =E2=80=94 decoded to a dash.
    EXPECT_EQ(Shown(forwarded),
              "see below\n\n> From: 山田 <y@example.jp>\n> Subject: inner\n> \n"
              "> em — dash\n");

    // Parts of a digest are messages by default. The blank line after each delimiter ends an empty
    // part header, so From: already belongs to the attached message.
    const std::string digest =
        "Content-Type: multipart/digest; boundary=d\n\n"
        "--d\n\nFrom: a@x\n\none\n"
        "--d\n\nFrom: b@x\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n\niVBO\n"
        "--d--\n";
    l = WalkMime(digest);
    ASSERT_EQ(l.parts.size(), 4u);
    EXPECT_EQ(l.parts[0].role, PartRole::kMessage);
    EXPECT_EQ(l.parts[1].role, PartRole::kBody);
    EXPECT_EQ(std::string_view(digest).substr(l.parts[1].bodyBegin,
                                              l.parts[1].bodyEnd - l.parts[1].bodyBegin),
              "one");
    // A one-part message's part begins at its body: the header is the
    // entry's.
    EXPECT_EQ(l.parts[3].role, PartRole::kAttachment);
    // The entry's range covers only the attached header and ends where the part starts, so the
    // ranges of the list stay in order without overlapping.
    EXPECT_EQ(l.parts[3].headerBegin, l.parts[2].bodyEnd);
    EXPECT_EQ(PartFileName(l.parts[3]), "image.png");
    // The image adds nothing to the text, so the second message shows just its header and the
    // quoted blank line after it.
    EXPECT_EQ(Shown(digest), "> From: a@x\n> \n> one\n\n> From: b@x\n> \n");

    // Messages inside messages end at the depth bound as one file.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "Content-Type: message/rfc822\n\n";
    deep += "text\n";
    l = WalkMime(deep);
    // Unlike nested multiparts, each message leaves an entry: one for every level from 0 to
    // kMaxMimeDepth - 1, and then the file at the bound.
    ASSERT_EQ(l.parts.size(), size_t(kMaxMimeDepth) + 1);
    EXPECT_EQ(l.parts.back().role, PartRole::kAttachment);
    EXPECT_EQ(l.parts.back().nested, kMaxMimeDepth);
}

TEST(MimeWalk, DotStuffedStoredText) {
    std::string m = "Content-Type: text/plain; charset=utf-8\n\n..dot\nline\n";
    // The last argument says that lines starting with a dot carry an extra one. "..dot" loses one
    // dot, and a line without a leading dot is unchanged.
    EXPECT_EQ(BodyText(m, WalkMime(m), TextOrigin::kStored, true), ".dot\nline\n");
}

}  // namespace
}  // namespace mailtext
