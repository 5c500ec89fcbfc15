// Attachments of stored messages: the tags the rendering records, the
// first-attachment scan, extraction round trips through the codec library
// (files encoded by the library itself and by Python's base64 and uu
// encoders), and a part taken out of a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "jcodec/jcodec.h"
#include "mavo3/reader/attachments.h"
#include "mavo3/reader/body_links.h"
#include "mavo3/reader/body_render.h"
#include "mavo3/reader/header_filter.h"
#include "mavo3/reader/shown_message.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/list_entry.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/message_text.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "reader_fixture.h"

namespace mavo {
namespace {

using testing::TestHome;

std::string Slurp(const std::string& path) {
    std::string s;
    EXPECT_TRUE(ReadFile(path, s)) << path;
    return s;
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
// run and a failure can be repeated. The bytes cover the whole range, zero and line ends included.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Runs a Python snippet that reads file sys.argv[1] and prints the encoding.
std::string Python(const std::string& code, const std::string& path) {
    // The shell takes the code between single quotes, so the snippets use double quotes only. The
    // path goes in bare and must hold no spaces.
    const std::string cmd = "python3 -c '" + code + "' " + path;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    // The pipe is read to its end before pclose, so the child can write all its output and exit
    // normally.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // The status is zero only if the shell and Python ended without an error, so a snippet that
    // raises an exception fails the test here.
    EXPECT_EQ(pclose(p), 0);
    return out;
}

// The base64 lines of a file as MIME_FILEENCODE writes them (name line and
// the empty line after the data dropped).
std::string LibraryBase64(const testing::TempDir& dir, const std::string& file) {
    const std::string out = dir.File("enc.txt");
    EXPECT_EQ(MIME_FILEENCODE(nullptr, file.c_str(), out.c_str()), 1);
    std::string text = Slurp(out);
    // Removes everything up to and including the first line end, which is the name line.
    text.erase(0, text.find('\n') + 1);
    std::string lines;
    for (size_t at = 0; at < text.size();) {
        // For a last line without a line end, find gives npos: substr then takes the rest of the
        // text, and the step below sets at to the size, which ends the loop.
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        // A carriage return is cut off so that the lines go into the message with plain line
        // feeds, like the other lines there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines += line + "\n";
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Builds one part for the boundary BND. Data that ends in a line feed leaves an empty line before
// the next delimiter: "hello\n" becomes "hello", an empty line, then the next "--BND".
std::string Part(const std::string& header, const std::string& data) {
    return "--BND\n" + header + "\n\n" + data + "\n";
}

class AttachmentsTest : public ::testing::Test {
  protected:
    // Show selects the message in shown_ first, then BuildBodyText records the tags there as it
    // renders. The text itself is dropped, since the tests read the tags and not the body.
    void Render(int32_t m) {
        shown_.Show(store_, m);
        std::string text;
        BuildBodyText(store_, m, store::Classify(store_, m), "--" + store::Boundary(store_, m),
                      filter_, kBodyCapacity, text, shown_);
    }
    // Works in two steps: the encoded lines from the given offset up to the boundary go into one
    // file, which is then decoded into another. The boundary is passed without its leading dashes,
    // unlike the delimiter line in Render. Both files are reused by the next call, so the result
    // is returned as a string.
    std::string Extract(int64_t from, const std::string& boundary, int encoding) {
        const std::string in = dir_.File("in.txt");
        const std::string out = dir_.File("out.bin");
        EXPECT_TRUE(CopyEncodedLines(store_, from, boundary, in));
        EXPECT_TRUE(DecodeAttachmentFile(nullptr, in, out, encoding));
        return Slurp(out);
    }

    testing::TempDir dir_;
    TestHome home_;
    // Takes its path from home_, which therefore has to be declared earlier.
    store::MailStore store_{home_.Home()};
    HeaderFilter filter_;
    ShownMessage shown_;
};

TEST_F(AttachmentsTest, ThreePartsRoundTripFromEveryEncoder) {
    // Each size leaves a remainder of 1 when divided by 3 (10000 = 3 * 3333 + 1), so the base64
    // data ends in padding and a decoder that ignores it would return extra bytes.
    const std::string a = RandomBytes(10000, 1), b = RandomBytes(7777, 2), c = RandomBytes(4321, 3);
    const std::string fa = dir_.Write("a.bin", a), fb = dir_.Write("b.bin", b),
                      fc = dir_.Write("c.bin", c);
    const std::string py64 = Python(
        "import base64,sys; print(base64.encodebytes(open(sys.argv[1],\"rb\").read())"
        ".decode(), end=\"\")",
        fb);
    // A uuencoded line holds at most 45 bytes. The 4321 bytes make 96 full lines and one line with
    // a single byte, then the "`" line of length zero and "end".
    const std::string pyuu = Python(
        "import binascii,sys\nd=open(sys.argv[1],\"rb\").read()\nprint(\"begin 644 c.bin\")\n"
        "for i in range(0,len(d),45): print(binascii.b2a_uu(d[i:i+45]).decode(),end=\"\")\n"
        "print(\"`\\nend\")",
        fc);
    // A data line that begins with "." is stored with a second one.
    std::string stuffed;
    // Each line is taken with its line feed, and the output ends with one from the last print, so
    // find succeeds for each line. The doubling is needed because a line with a single "." ends a
    // stored message.
    for (size_t at = 0; at < pyuu.size();) {
        size_t end = pyuu.find('\n', at);
        std::string line = pyuu.substr(at, end - at + 1);
        stuffed += (line[0] == '.' ? "." : "") + line;
        at = end + 1;
    }
    const std::string msg =
        testing::Message({"From: a@x.jp", "Subject: three", "MIME-Version: 1.0",
                          "Content-Type: multipart/mixed; boundary=\"BND\"", "",
                          Part("Content-Type: text/plain", "hello\n") +
                              Part("Content-Type: application/octet-stream; name=\"a.bin\"\n"
                                   "Content-Transfer-Encoding: base64",
                                   LibraryBase64(dir_, fa)) +
                              Part("Content-Type: application/octet-stream; name=\"\"\n"
                                   "Content-Transfer-Encoding: base64",
                                   py64) +
                              Part("Content-Type: application/x-uuencode; name=\"c.bin\"\n"
                                   "Content-Transfer-Encoding: x-uuencode",
                                   stuffed) +
                              "--BND--"});
    home_.WriteFolder("F", {msg});
    ASSERT_TRUE(store_.Open("F"));
    Render(0);
    // The plain text part is shown as body text and gets no tag, so three of the four parts count.
    ASSERT_EQ(shown_.AttachmentCount(store_), 3);
    const auto tags = ParseAttachmentTags(shown_.AttachmentTags(store_));
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(AttachmentListName(tags[0], 0), "a.bin");
    // A part with an empty name is listed by its position, counted from 1: index 1 gives 2.
    EXPECT_EQ(AttachmentListName(tags[1], 1), "Encoding File(2)");
    EXPECT_EQ(tags[2].type, kEncodingUu);
    EXPECT_EQ(Extract(tags[0].pos, "BND", tags[0].type), a);
    EXPECT_EQ(Extract(tags[1].pos, "BND", tags[1].type), b);
    EXPECT_EQ(Extract(tags[2].pos, "BND", tags[2].type), c);

    // The middle part goes; the last one still extracts from the rewritten
    // message, which keeps the other parts and its end marker.
    std::string text;
    // The part to remove is named by the tag's start, while extraction uses pos, the place where
    // its data begins.
    ASSERT_TRUE(MessageWithoutPart(store_, 0, "BND", tags[1].start, text));
    EXPECT_EQ(text.find("name=\"\""), std::string::npos);
    EXPECT_NE(text.find("name=\"a.bin\""), std::string::npos);
    // The new text keeps the line with "." that ends a stored message, so it can be appended as a
    // spool file unchanged.
    EXPECT_EQ(text.substr(text.size() - 2), ".\n");
    const std::string spool = dir_.Write("spool", text);
    ASSERT_TRUE(store_.AppendSpool(spool));
    // The new copy is appended before the old one is deleted, so the message exists in the folder
    // throughout. After the deletion the copy has number 0.
    ASSERT_TRUE(store_.Delete(0));
    // Rendered again because the earlier tags hold offsets into the message that was deleted.
    Render(0);
    const auto after = ParseAttachmentTags(shown_.AttachmentTags(store_));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(Extract(after[1].pos, "BND", after[1].type), c);
    EXPECT_EQ(Extract(after[0].pos, "BND", after[0].type), a);
}

TEST_F(AttachmentsTest, FirstAttachmentScanNamesAndEncodings) {
    // "添付.txt" as an ISO-2022-JP encoded word.
    const std::string word = "=?ISO-2022-JP?B?GyRCRTpJVRsoQi50eHQ=?=";
    // The second part takes the header under test, and its data "QUJD" is base64 for "ABC".
    auto msg = [](const std::string& header) {
        return testing::Message({"Subject: one", "Content-Type: multipart/mixed; boundary=\"BND\"",
                                 "", "--BND", "Content-Type: text/plain", "", "hi", "--BND", header,
                                 "", "QUJD", "--BND--"});
    };
    // The encodings are written in capitals here on purpose of the check: they have to be
    // recognized whatever their case.
    home_.WriteFolder("F", {msg("Content-Type: application/octet-stream; name=\"" + word +
                                "\"\nContent-Transfer-Encoding: BASE64"),
                            msg("Content-Type: application/octet-stream; name=\"u.bin\"\n"
                                "Content-Transfer-Encoding: X-UUENCODE"),
                            msg("Content-Type: application/octet-stream; name=\"q.bin\"\n"
                                "Content-Transfer-Encoding: quoted-printable"),
                            msg("Content-Type: application/octet-stream; name=\"n.bin\""),
                            msg("Content-Type: application/x-uuencode; name=\"x.uu\"")});
    ASSERT_TRUE(store_.Open("F"));
    // The entries stand in the order of the messages in the folder. Quoted-printable and a missing
    // transfer encoding both count as unsupported, but the last message has no transfer encoding
    // either and gets uuencode from its content type.
    struct Want {
        std::string name;
        int encoding;
    } want[] = {{Utf8ToSjis("添付.txt"), kEncodingBase64},
                {"u.bin", kEncodingUu},
                {"q.bin", kEncodingUnsupported},
                {"n.bin", kEncodingUnsupported},
                {"x.uu", kEncodingUu}};
    for (int32_t m = 0; m < 5; ++m) {
        const FirstAttachment f = ScanFirstAttachment(store_, m, "BND");
        ASSERT_TRUE(f.found) << m;
        EXPECT_EQ(f.name, want[m].name) << m;
        EXPECT_EQ(f.encoding, want[m].encoding) << m;
    }
    const FirstAttachment f = ScanFirstAttachment(store_, 0, "BND");
    // dataPos points past the part's header, so the copy begins with the encoded line itself.
    EXPECT_EQ(Extract(f.dataPos, "BND", kEncodingBase64), "ABC");
}

TEST_F(AttachmentsTest, FirstAttachmentScanStopsAtTheMessagesEnd) {
    // The first message's last line opens a part that never comes; the next
    // message uses the same boundary and carries a file.
    const std::string cutShort =
        testing::Message({"Subject: cut", "Content-Type: multipart/mixed; boundary=\"BND\"", "",
                          "--BND", "Content-Type: text/plain", "", "hi", "--BND"});
    const std::string withFile =
        testing::Message({"Subject: file", "Content-Type: multipart/mixed; boundary=\"BND\"", "",
                          "--BND", "Content-Type: application/octet-stream; name=\"next.bin\"",
                          "Content-Transfer-Encoding: base64", "", "QUJD", "", "--BND--"});
    // The same when the last line ends the text part's header.
    const std::string inHeader =
        testing::Message({"Subject: cut", "Content-Type: multipart/mixed; boundary=\"BND\"", "",
                          "--BND", "Content-Type: application/octet-stream; name=\"x\""});
    // Each cut message is followed by one with a file under the same boundary, so a scan that ran
    // past the end of message 0 or 2 would come back with next.bin.
    home_.WriteFolder("F", {cutShort, withFile, inHeader, withFile});
    ASSERT_TRUE(store_.Open("F"));
    for (int32_t m : {0, 2}) {
        const FirstAttachment f = ScanFirstAttachment(store_, m, "BND");
        EXPECT_FALSE(f.found) << m;
        // Message 2 does have a name in its last header line, but the header never reaches its
        // empty line, so neither the part nor the name is reported.
        EXPECT_EQ(f.name, "") << m;
    }
    // The counterpart: started on its own message, the scan does find the file, so the results
    // above don't come from a part it can't read.
    const FirstAttachment f = ScanFirstAttachment(store_, 1, "BND");
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.name, "next.bin");
}

TEST_F(AttachmentsTest, SinglePartBodyAndFailedDecodeLeavesNoFile) {
    home_.WriteFolder(
        "F",
        {testing::Message({"Subject: bin", "Content-Type: application/octet-stream",
                           "Content-Transfer-Encoding: x-uuencode", "", "no begin line here"})});
    ASSERT_TRUE(store_.Open("F"));
    // The kind follows from the header alone; the body has no uuencoded data.
    EXPECT_EQ(store::Classify(store_, 0), store::kKindUuencode);
    const std::string in = dir_.File("in.txt"), out = dir_.File("out.bin");
    // With an empty boundary the copy runs from the start of the body to the end of the message.
    // The line with "." that ends it is not copied, as the next check shows.
    ASSERT_TRUE(CopyEncodedLines(store_, BodyOffset(store_, 0), "", in));
    EXPECT_EQ(Slurp(in), "no begin line here\n");
    EXPECT_FALSE(DecodeAttachmentFile(nullptr, in, out, kEncodingUu));
    // The failed decode must not leave an empty or partial output file behind.
    EXPECT_FALSE(FileExists(out));
}

// Base64 lines of 76 characters, as senders of today write them.
std::string Base64Lines(const std::string& data) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out, line;
    for (size_t i = 0; i < data.size(); i += 3) {
        // Three bytes are packed into 24 bits and cut into four groups of six. "ABC" is 0x414243,
        // which gives 16, 20, 9 and 3, or "QUJD". Missing bytes count as zero and their characters
        // become "=", so "A" alone gives "QQ==". The cast to uint8_t keeps bytes above 0x7F from
        // being sign-extended into the other groups.
        const uint32_t n = (uint32_t(uint8_t(data[i])) << 16) |
                           (i + 1 < data.size() ? uint32_t(uint8_t(data[i + 1])) << 8 : 0) |
                           (i + 2 < data.size() ? uint32_t(uint8_t(data[i + 2])) : 0);
        line += abc[(n >> 18) & 63];
        line += abc[(n >> 12) & 63];
        line += i + 1 < data.size() ? abc[(n >> 6) & 63] : '=';
        line += i + 2 < data.size() ? abc[n & 63] : '=';
        // The line grows by four characters at a time and 76 is a multiple of four, so the size is
        // met exactly, after 57 bytes of input.
        if (line.size() == 76) {
            out += line + "\n";
            line.clear();
        }
    }
    // Data that fills its last line exactly, or no data at all, adds no empty line here.
    return line.empty() ? out : out + line + "\n";
}

// Reads messages through their parsed MIME structure, where the base class looks for one boundary
// line by line. A part is found again from its tag and cut out by its span.
class MimeAttachmentsTest : public AttachmentsTest {
  protected:
    std::vector<AttachmentTagFields> RenderMime(int32_t m) {
        store::StoredMessage message;
        EXPECT_TRUE(store::ReadStoredMessage(store_, m, message));
        // Makes sure that the message is one the program would send down this path, so the test
        // doesn't exercise a case that can't come up.
        EXPECT_TRUE(store::NeedsMimeReading(message));
        shown_.Show(store_, m);
        std::string text;
        BuildMimeBodyText(store_, m, message, filter_, kBodyCapacity, text, shown_);
        return ParseAttachmentTags(shown_.AttachmentTags(store_));
    }
    std::string ExtractTagged(int32_t m, const AttachmentTagFields& tag) {
        const std::optional<PartSpan> span = FindTaggedPart(store_, m, tag);
        EXPECT_TRUE(span.has_value()) << tag.name;
        // EXPECT_TRUE doesn't end the function, and the span is dereferenced below.
        if (!span)
            return {};
        const std::string in = dir_.File("in.txt");
        const std::string out = dir_.File("out.bin");
        // The end of the data is given by offset, so the boundary stays empty. That way nested
        // parts need no knowledge of which boundary encloses them.
        EXPECT_TRUE(CopyEncodedLines(store_, span->dataBegin, "", in, span->dataEnd));
        EXPECT_TRUE(DecodeAttachmentFile(nullptr, in, out, tag.type));
        return Slurp(out);
    }
};

TEST_F(MimeAttachmentsTest, NestedPartsAndUnquotedBoundariesExtractAndDelete) {
    // Mixed (boundary without quotes) around an alternative, a PDF named in
    // RFC 2231 form, a related part holding an image, and a GIF.
    const std::string pdf = "%PDF-1.4\n" + RandomBytes(3000, 7) + "\n%%EOF\n";
    // The signature contains CR, LF and 0x1A, so any conversion of line ends on the way would show
    // up in the comparison.
    const std::string png = "\x89PNG\r\n\x1a\n" + RandomBytes(900, 8);
    const std::string gif = "GIF89a" + RandomBytes(500, 9);
    // Base64Lines ends its output with a line feed, so the delimiter that follows is joined to the
    // same string; as an element of its own it would come after an empty line.
    const std::string mixedAroundAlternative = testing::Message(
        {"From: a@x.jp",
         "Subject: report",
         "MIME-Version: 1.0",
         "Content-Type: multipart/mixed; boundary=OUTER",
         "",
         "--OUTER",
         "Content-Type: multipart/alternative; boundary=\"ALT\"",
         "",
         "--ALT",
         "Content-Type: text/plain; charset=UTF-8",
         "",
         "資料です",
         "--ALT",
         "Content-Type: text/html; charset=UTF-8",
         "",
         "<p>資料です</p>",
         "--ALT--",
         "",
         "--OUTER",
         "Content-Type: application/pdf; name=\"report.pdf\"",
         "Content-Disposition: attachment; filename*=UTF-8''%E8%B3%87%E6%96%99.pdf",
         "Content-Transfer-Encoding: base64",
         "",
         Base64Lines(pdf) + "--OUTER",
         "Content-Type: multipart/related; boundary=REL",
         "",
         "--REL",
         "Content-Type: text/html; charset=UTF-8",
         "",
         "<img src=\"cid:p\">",
         "--REL",
         "Content-Type: image/png; name=p.png",
         "Content-Transfer-Encoding: base64",
         "Content-ID: <p>",
         "",
         Base64Lines(png) + "--REL--",
         "--OUTER",
         "Content-Type: image/gif; name=g.gif",
         "Content-Transfer-Encoding: base64",
         "",
         Base64Lines(gif) + "--OUTER--"});
    home_.WriteFolder("F", {mixedAroundAlternative});
    ASSERT_TRUE(store_.Open("F"));

    const std::vector<AttachmentTagFields> tags = RenderMime(0);
    // The plain and HTML texts get no tags. The three files are tagged in the order they stand in
    // the message, whatever level they are on.
    ASSERT_EQ(tags.size(), 3u);
    // The extended filename* in the disposition wins over report.pdf in the content type. Its
    // percent escapes are UTF-8, and the name arrives in Shift_JIS.
    EXPECT_EQ(tags[0].name, Utf8ToSjis("資料.pdf"));
    EXPECT_EQ(tags[1].name, "p.png");
    EXPECT_EQ(ExtractTagged(0, tags[0]), pdf);
    EXPECT_EQ(ExtractTagged(0, tags[1]), png);
    EXPECT_EQ(ExtractTagged(0, tags[2]), gif);
    // A tag that names no part of the message finds nothing.
    AttachmentTagFields stray = tags[0];
    // A tag has to match a part's position exactly; one byte off is enough to find nothing.
    stray.pos += 1;
    EXPECT_FALSE(FindTaggedPart(store_, 0, stray));

    // The image inside the related part goes; its inner end line, the
    // alternative and the other files stay, and they still extract.
    std::string text;
    ASSERT_TRUE(MessageWithoutSpan(store_, 0, *FindTaggedPart(store_, 0, tags[1]), text));
    EXPECT_EQ(text.find("p.png"), std::string::npos);
    // The image was the last part inside REL, so its removal must end right before the inner end
    // line, which still stands directly above the next outer delimiter.
    EXPECT_NE(text.find("--REL--\n--OUTER\n"), std::string::npos);
    EXPECT_NE(text.find("--ALT--"), std::string::npos);
    EXPECT_TRUE(text.ends_with("--OUTER--\n.\n"));
    ASSERT_TRUE(store_.AppendSpool(dir_.Write("spool", text)));
    ASSERT_TRUE(store_.Delete(0));
    // The offsets have changed with the rewrite, so the tags are taken from a new rendering.
    const std::vector<AttachmentTagFields> after = RenderMime(0);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(ExtractTagged(0, after[0]), pdf);
    EXPECT_EQ(ExtractTagged(0, after[1]), gif);
}

TEST_F(MimeAttachmentsTest, TheOldReadingsTagsNameTheSamePartsAsTheMimeStructure) {
    // The program's own kind of mail (quoted boundary, one level, JIS text)
    // keeps the old reading; so does one whose boundary has no quotes.
    auto own = [](const std::string& boundaryParameter) {
        return testing::Message({"Subject: own",
                                 "Content-Type: multipart/mixed; boundary=" + boundaryParameter, "",
                                 "--BND", "Content-Type: text/plain; charset=ISO-2022-JP", "", "hi",
                                 "--BND", "Content-Type: application/octet-stream; name=\"a.bin\"",
                                 "Content-Transfer-Encoding: base64", "", "QUJD", "", "--BND--"});
    };
    home_.WriteFolder("F", {own("\"BND\""), own("BND")});
    ASSERT_TRUE(store_.Open("F"));
    for (int32_t m : {0, 1}) {
        store::StoredMessage message;
        ASSERT_TRUE(store::ReadStoredMessage(store_, m, message));
        EXPECT_FALSE(store::NeedsMimeReading(message)) << m;
    }
    Render(0);
    const auto tags = ParseAttachmentTags(shown_.AttachmentTags(store_));
    ASSERT_EQ(tags.size(), 1u);
    // The tag comes from the line-by-line reading in Render, but FindTaggedPart looks it up in the
    // MIME structure. This holds only if both place the part at the same offsets.
    EXPECT_EQ(ExtractTagged(0, tags[0]), "ABC");
}

TEST(AttachmentTags, ParsedBackFromTheRenderedForm) {
    // The arguments are start, pos, name and type. The first name contains a comma and a space,
    // which must not be taken for the end of the field, and the second is empty.
    const std::string tags =
        AttachmentTag(0x10, 0x2f, "a, b.txt", 1) + AttachmentTag(0xabc, 0xdef, "", 2);
    const auto t = ParseAttachmentTags(tags);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].start, 0x10);
    EXPECT_EQ(t[0].pos, 0x2f);
    EXPECT_EQ(t[0].name, "a, b.txt");
    EXPECT_EQ(t[1].pos, 0xdef);
    EXPECT_EQ(t[1].type, 2);
    EXPECT_TRUE(ParseAttachmentTags("").empty());
}

TEST(BodyLinks, UrlsAddressesAndQuotedLines) {
    struct Case {
        const char* text;
        UrlChoice::Action action;
        const char* arg;
    } urls[] = {{"http://x.jp/a?b=1;rm -rf", UrlChoice::Browser, "http://x.jp/a?b=1;rm -rf"},
                {"FTP://x.jp", UrlChoice::Browser, "FTP://x.jp"},
                {"gopher://g", UrlChoice::Browser, "gopher://g"},
                {"MailTo:a@b.jp", UrlChoice::NewMessage, "a@b.jp"},
                {"file:///etc/passwd", UrlChoice::None, ""},
                {"no colon", UrlChoice::None, ""},
                {"", UrlChoice::None, ""}};
    // The scheme is matched without regard to case and the address is passed on as written, with
    // the semicolon and the space in it intact. For mailto only the address is kept; a file URL,
    // text without a scheme and empty text lead to no action.
    for (const Case& c : urls) {
        const UrlChoice u = ChooseUrlAction(c.text);
        EXPECT_EQ(u.action, c.action) << c.text;
        EXPECT_EQ(u.text, c.arg) << c.text;
    }
    EXPECT_EQ(AddressOfSelection("a@b.jp"), "a@b.jp");
    EXPECT_EQ(AddressOfSelection("MAILTO:a@b.jp"), "a@b.jp");
    // Text with another scheme is no address, and neither is an empty selection.
    EXPECT_EQ(AddressOfSelection("http://x"), std::nullopt);
    EXPECT_EQ(AddressOfSelection(""), std::nullopt);
    // The prefix goes before each line, an empty one included, and each line ends in CR LF, even
    // the last.
    EXPECT_EQ(QuotedCopyText({"end of one", "", "start of"}, "> "),
              "> end of one\r\n> \r\n> start of\r\n");
    EXPECT_EQ(QuotedCopyText({"x"}, ""), "x\r\n");
}

}  // namespace
}  // namespace mavo
