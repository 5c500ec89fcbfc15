// Quoted-printable, base64 text and Content-Type parameters (RFC 2231).
#include <gtest/gtest.h>

#include <string>

#include "jcodec/mailtext/base64_text.h"
#include "jcodec/mailtext/content_field.h"
#include "jcodec/mailtext/quoted_printable.h"

namespace mailtext {
namespace {

TEST(QuotedPrintable, Body) {
    struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"caf=C3=A9\n", "caf\xC3\xA9\n"},
        {"lower =e3=81=82\n", "lower \xE3\x81\x82\n"},
        {"soft=\nbreak\n", "softbreak\n"},
        {"soft CRLF=\r\nbreak\r\n", "soft CRLFbreak\r\n"},
        {"soft with trailing space=  \nnext", "soft with trailing spacenext"},
        {"trailing spaces dropped   \nx", "trailing spaces dropped\nx"},
        {"bad =ZZ and =4", "bad =ZZ and =4"},
        {"= at end of text=", "= at end of text"},
        {"a=3D=3Db", "a==b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeQuotedPrintable(c.in), c.want) << c.in;
}

TEST(QuotedPrintable, QWord) {
    EXPECT_EQ(DecodeQWord("a_b=20c=5F"), "a b c_");
    EXPECT_EQ(DecodeQWord("=E3=81=82="), "\xE3\x81\x82=");
}

TEST(Base64Text, BodyAndWord) {
    EXPECT_EQ(DecodeBase64("5pel\r\n5pys\n6Kqe\n"), "日本語");
    EXPECT_EQ(DecodeBase64("44GC\n44GE"), "あい");
    EXPECT_EQ(DecodeBase64("8J8=mIA="), "😀");  // two encodings one after another
    EXPECT_EQ(DecodeBase64("44G"), "\xE3\x81");
    EXPECT_EQ(*DecodeBase64Word("44GC44GE"), "あい");
    EXPECT_EQ(*DecodeBase64Word("8J8"), "\xF0\x9F");  // padding left out
    EXPECT_EQ(*DecodeBase64Word(""), "");
    EXPECT_FALSE(DecodeBase64Word("44 GC"));
    EXPECT_FALSE(DecodeBase64Word("44GC4"));
    EXPECT_FALSE(DecodeBase64Word("4=GC"));
}

TEST(ContentField, TypeAndParameters) {
    ContentField f = ParseContentField(
        "Text/Plain (a comment); charset=\"UTF-8\" ;\r\n\tformat=flowed; name=\"a \\\"b\\\".txt\"");
    EXPECT_EQ(f.value, "text/plain");
    EXPECT_EQ(f.Raw("charset"), "UTF-8");
    EXPECT_EQ(f.Raw("FORMAT"), "flowed");
    EXPECT_EQ(f.Raw("name"), "a \"b\".txt");

    ContentField g = ParseContentField("multipart/mixed;boundary=----=_Part_1 (why);x=1");
    EXPECT_EQ(g.value, "multipart/mixed");
    EXPECT_EQ(g.Raw("boundary"), "----=_Part_1");
    EXPECT_EQ(g.Raw("x"), "1");

    ContentField h = ParseContentField("text / html ; charset = iso-2022-jp");
    EXPECT_EQ(h.value, "text/html");
    EXPECT_EQ(h.Raw("charset"), "iso-2022-jp");

    ContentField broken = ParseContentField("attachment; ; =x; filename");
    EXPECT_EQ(broken.value, "attachment");
    EXPECT_TRUE(broken.params.empty());
}

TEST(ContentField, Rfc2231) {
    struct {
        const char* field;
        const char* want;
    } cases[] = {
        {"attachment; filename*=UTF-8''%E8%B3%87%E6%96%99.pdf", "資料.pdf"},
        {"attachment; filename*=utf-8'ja'%e8%b3%87%e6%96%99.pdf", "資料.pdf"},
        {"attachment; filename*0*=UTF-8''%E8%B3%87; filename*1*=%E6%96%99; filename*2=.pdf",
         "資料.pdf"},
        // Sections out of order, and a plain name beside them that loses.
        {"attachment; filename=\"old.pdf\"; filename*1*=%E6%96%99.pdf;\n"
         " filename*0*=UTF-8''%E8%B3%87",
         "資料.pdf"},
        {"attachment; filename*0=\"long name \"; filename*1=\"in parts.txt\"",
         "long name in parts.txt"},
        {"attachment; filename*=iso-2022-jp''%1B%24B%24%22%1B%28B.txt", "あ.txt"},
        {"attachment; filename*=Shift_JIS''%8E%91%97%BF.txt", "資料.txt"},
        {"attachment; filename*=''plain%20name", "plain name"},
        {"attachment; filename*=UTF-8''bad%ZZ%4", "bad%ZZ%4"},
        // A gap ends the value.
        {"attachment; filename*0=a; filename*2=c", "a"},
        // A section number far too long to count is no section at all.
        {"attachment; filename*0=a; filename*99999999999999=b", "a"},
        // RFC 2047 words in a plain value, as many mailers write them.
        {"attachment; filename=\"=?UTF-8?B?5re75LuY44OV44Kh44Kk44OrLnBkZg==?=\"",
         "添付ファイル.pdf"},
        {"attachment; filename=\"=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=.doc\"", "日本語.doc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseContentField(c.field).Text("filename"), c.want) << c.field;
}

// A file name of any length is cut where it is read, at a character
// boundary, to what later steps need.
TEST(ContentFieldTest, LongFileNamesAreCutWhenRead) {
    std::string kanji;  // "漢" in UTF-8 is three bytes: the cut falls inside one
    for (int k = 0; k < 100000; ++k)
        kanji += "%E6%BC%A2";
    struct Case {
        const char* name;
        std::string field;
        size_t size;  // of the name as read
    } cases[] = {
        {"RFC 2231, 300 KB", "attachment; filename*=UTF-8''" + kanji, 1023},
        {"plain, 200 KB", "attachment; filename=\"" + std::string(200000, 'a') + "\"",
         kMaxFileNameBytes},
        {"short", "attachment; filename=\"a.txt\"", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContentField f = ParseContentField(c.field);
        const std::string name = f.FileNameText("filename");
        EXPECT_EQ(name.size(), c.size);
        EXPECT_EQ(f.Text("filename").substr(0, name.size()), name);
    }
}

}  // namespace
}  // namespace mailtext
