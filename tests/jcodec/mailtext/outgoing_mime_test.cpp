// Outgoing UTF-8 mail: folded header words, the text part's transfer
// encodings and attachment names, each read back by the decoders the
// reader uses.
#include "jcodec/mailtext/outgoing_mime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jcodec/mailtext/base64_text.h"
#include "jcodec/mailtext/content_field.h"
#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/quoted_printable.h"
#include "jcodec/mailtext/utf8.h"

namespace mailtext {
namespace {

// Header fields, text parts and attachment names are encoded for sending, checked for line length,
// and then read back by the decoders and compared with the original. This helper splits a folded
// field at CRLF so that each physical line can be measured by itself. A text without CRLF gives
// one line, and for the last line substr cuts the oversized count down to what is left.
std::vector<std::string> Lines(const std::string& folded) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t nl = folded.find("\r\n", start);
        out.push_back(folded.substr(start, nl - start));
        if (nl == std::string::npos)
            return out;
        start = nl + 2;
    }
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(OutgoingMime, HeaderWordsFoldWithinTheLimitAndKeepWholeCharacters) {
    // Each repeat is 24 bytes of characters one, three and four bytes long, 600 bytes in all, so a
    // cut made by byte count alone could land inside a character.
    const std::string subject = Repeat("髙橋🍣①ｶﾞ𠮷a", 25);  // 200 characters
    struct Row {
        const char* name;
        std::string value;
        const char* tail;
    } rows[] = {
        {"Subject: ", subject, ""},
        {"Subject: ", "会議", ""},
        {"From: ", "鈴木花子", " <hanako@example.jp>"},
        {"From: ", Repeat("鈴木", 10), " <a-rather-long-address-of-somebody@example.co.jp>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        const std::string field = Utf8HeaderField(r.name, r.value, r.tail);
        ASSERT_TRUE(field.starts_with(r.name));
        for (const std::string& line : Lines(field)) {
            EXPECT_LE(line.size(), kEncodedLineLimit) << line;
            // Each word alone decodes to well-formed UTF-8.
            for (size_t at = line.find("=?"); at != std::string::npos;
                 at = line.find("=?", at + 2)) {
                // The search for the end skips the ten characters of "=?UTF-8?B?". In a Q word
                // that starts with an escape, as in "?Q?=E4", the "?=" at offset 9 would otherwise
                // pass for the end.
                const std::string word = line.substr(at, line.find("?=", at + 10) + 2 - at);
                EXPECT_TRUE(IsValidUtf8(DecodeEncodedWords(word))) << word;
            }
        }
        // Reading back the whole field also shows that the folds between words leave no spaces in
        // the value.
        EXPECT_EQ(DecodeEncodedWords(field.substr(std::string_view(r.name).size())),
                  r.value + r.tail);
    }
    // ASCII stays as it is.
    EXPECT_EQ(Utf8HeaderField("Subject: ", "Hello", ""), "Subject: Hello");
}

TEST(OutgoingMime, TextPartEncodingsReadBackAsWritten) {
    const std::vector<std::string> text = {
        "English text with an emoji 🍣 and = sign",
        "trailing blanks   ",
        "From the start of a line",
        ".",
        "",
        Repeat("long line of ascii ", 12) + "end",
        Repeat("髙橋", 40),
        "tab\tend\t",
    };
    for (TextTransfer t : {TextTransfer::kQuotedPrintable, TextTransfer::kBase64}) {
        SCOPED_TRACE(std::string(TransferName(t)));
        std::string encoded;
        // The encoder hands over lines without a break, so the CRLF is added here before decoding.
        TextPartEncoder enc(t, [&encoded](std::string_view line) {
            // MIME allows encoded lines of at most 76 characters, not counting the CRLF.
            EXPECT_LE(line.size(), 76u) << line;
            EXPECT_FALSE(line.starts_with("From ")) << line;
            encoded.append(line).append("\r\n");
            return true;
        });
        std::string plain;
        for (const std::string& l : text) {
            ASSERT_TRUE(enc.Line(l));
            plain += l + "\r\n";
        }
        // Base64 works in groups of three bytes, so the end of the text may be held back until
        // Finish; decoding has to wait for it.
        ASSERT_TRUE(enc.Finish());
        EXPECT_EQ(
            t == TextTransfer::kBase64 ? DecodeBase64(encoded) : DecodeQuotedPrintable(encoded),
            plain);
    }
}

// Kana and kanji take three bytes each: nine characters in quoted-printable, four in base64. In
// the English line only the emoji needs escapes, twelve characters, whereas base64 would lengthen
// the whole line by a third.
TEST(OutgoingMime, TheShorterEncodingIsChosen) {
    TransferChoice japanese, english;
    japanese.Line("来週の会議は十時からです。資料を添付します。");
    english.Line("See you at ten tomorrow; the slides are attached. 🍣");
    EXPECT_EQ(japanese.Choice(), TextTransfer::kBase64);
    EXPECT_EQ(english.Choice(), TextTransfer::kQuotedPrintable);
}

TEST(OutgoingMime, AttachmentNamesInBothForms) {
    // The names cover quotation marks inside a quoted value, characters outside ASCII, and a name
    // too long for one line.
    for (const std::string& name :
         {std::string("report \"final\".pdf"), std::string("髙橋の報告書①.pdf"),
          Repeat("𠮷野家のお品書き", 6) + ".txt"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> fields = AttachmentFields(name);
        ASSERT_EQ(fields.size(), 2u);
        for (const std::string& f : fields)
            for (const std::string& line : Lines(f))
                EXPECT_LE(line.size(), kEncodedLineLimit) << line;
        ASSERT_TRUE(fields[0].starts_with("Content-Type: "));
        ASSERT_TRUE(fields[1].starts_with("Content-Disposition: "));
        // 14 and 21 are the lengths of "Content-Type: " and "Content-Disposition: ". What remains
        // is parsed with its folds still in place.
        const ContentField type = ParseContentField(fields[0].substr(14));
        const ContentField disposition = ParseContentField(fields[1].substr(21));
        EXPECT_EQ(type.value, "application/octet-stream");
        EXPECT_EQ(type.Text("name"), name);
        EXPECT_EQ(disposition.value, "attachment");
        EXPECT_EQ(disposition.Text("filename"), name);
    }
}

}  // namespace
}  // namespace mailtext
