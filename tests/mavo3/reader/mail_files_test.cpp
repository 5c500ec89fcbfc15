// Files and attached messages of mail written elsewhere, received as the
// receiving loop stores it, shown in the body pane and extracted, judged
// against Python's email package: the shown text, the tags and every file
// byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mavo3/reader/attachments.h"
#include "mavo3/reader/body_render.h"
#include "mavo3/reader/header_filter.h"
#include "mavo3/reader/reader_texts.h"
#include "mavo3/reader/shown_message.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "reader_fixture.h"
#include "recording_control.h"

namespace mavo {
namespace {

using testing::TestHome;

// Ends in a slash, so the tests join a file name straight onto it.
const std::string kMailDir = MAVO_SOURCE_DIR "/tests/mavo3/reader/mail/";

// Takes two hex digits at a time, so "4a4b" gives "JK". An empty string gives an empty one, an odd
// last digit is dropped, and characters that are not hex make std::stoi throw.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// What Python's email package makes of one message.
struct Judged {
    struct File {
        std::string name;  // UTF-8, "" when the message names none
        std::string type;
        std::string data;
    };
    std::vector<File> files;
    std::vector<std::string> texts;  // UTF-8
};

// Runs the judge once for the whole list of names and reads its table: a "message" row starts a
// new entry, and the "text" and "file" rows after it fill that entry. The results therefore come
// in the order of the names. The names go into the command separated by spaces, so none may
// contain one.
std::vector<Judged> Judge(const std::vector<std::string>& names) {
    std::string command = "python3 " MAVO_SOURCE_DIR "/tests/mavo3/reader/files_judge.py";
    for (const std::string& n : names)
        command += " " + kMailDir + n;
    // The deleter closes the pipe when the function returns. If popen fails, the read loop is
    // skipped, the table stays empty and the function returns no entries, which SetUp notices by
    // the count.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string table;
    char buf[65536];
    size_t n;
    while (pipe && (n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
        table.append(buf, n);
    std::vector<Judged> out;
    size_t at = 0;
    while (at < table.size()) {
        size_t eol = table.find('\n', at);
        // Without a final newline eol is npos and the count becomes huge, which substr cuts down
        // to the rest of the table.
        std::string row = table.substr(at, eol - at);
        at = eol == std::string::npos ? table.size() : eol + 1;
        std::vector<std::string> f;
        // Running while k equals the row's size keeps an empty last field: "file - image/png "
        // gives four fields, the last one empty, which is a file of no bytes. An empty row still
        // gives one empty field, so f[0] below exists.
        for (size_t k = 0; k <= row.size();) {
            size_t sp = row.find(' ', k);
            f.push_back(row.substr(k, sp == std::string::npos ? std::string::npos : sp - k));
            k = sp == std::string::npos ? row.size() + 1 : sp + 1;
        }
        // Rows that come before the first "message", and file rows without exactly four fields,
        // are passed over. A name of "-" means that the message gives none.
        if (f[0] == "message")
            out.emplace_back();
        else if (f[0] == "text" && !out.empty())
            out.back().texts.push_back(FromHex(f.size() > 1 ? f[1] : ""));
        else if (f[0] == "file" && f.size() == 4 && !out.empty())
            out.back().files.push_back({f[1] == "-" ? "" : FromHex(f[1]), f[2], FromHex(f[3])});
    }
    return out;
}

// Builds the lines shown where the data of a file was. The quote goes before each of the three
// lines, the empty ones too, so Marker(1) is the marker line and two blank lines, each starting
// with "> ".
std::string Marker(int levels = 0) {
    std::string quote;
    for (int k = 0; k < levels; ++k)
        quote += "> ";
    return quote + "//----- Attachment File Data -----//\r\n" + quote + "\r\n" + quote + "\r\n";
}

// One mail with what the pane must show for it. The names in unnamed are used up in order, one for
// each file that the judge reports without a name.
struct Row {
    const char* file;
    std::string shown;                 // the body pane without the header, UTF-8
    std::vector<std::string> unnamed;  // names of the files the message names not
};

// The position in this table is also the message number in the folder and the index into judged_.
// Tests below name messages 2, 6, 7 and 8 directly, so a new row belongs at the end.
const Row kRows[] = {
    {"jis_photo_chart.eml",
     "------=_Part_0_1234\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"
     "Content-Transfer-Encoding: 7bit\r\n\r\n"
     "現場の写真と工程表を送ります。\r\nよろしくお願いします。\r\n\r\n"
     "------=_Part_0_1234\r\nContent-Type: image/jpeg; name=\"photo.jpg\"\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\n" +
         Marker() +
         "------=_Part_0_1234\r\nContent-Type: image/bmp; name=\"マイルストーン表示.bmp\"\r\n"
         "Content-Disposition: attachment; filename=\"マイルストーン表示.bmp\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         Marker() + "------=_Part_0_1234--\r\n",
     {}},
    {"disposition_names.eml",
     "--frontier\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nThree files.\r\n"
     "--frontier\r\nContent-Type: application/octet-stream\r\n"
     "Content-Disposition: attachment; filename=report.lzh\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\n" +
         Marker() +
         "--frontier\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"
         "Content-Disposition: attachment; "
         "filename*=UTF-8''%E8%AD%B0%E4%BA%8B%E9%8C%B2%2E%74%78%74\r\n\r\n" +
         Marker() +
         "--frontier\r\nContent-Type: text/csv; charset=utf-8\r\n"
         "Content-Disposition: attachment; filename=\"prices.csv\"\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
         Marker() + "--frontier--\r\n",
     {}},
    {"forwarded.eml",
     "転送します。\r\n\r\n"
     "> From: 山田太郎 <yamada@example.com>\r\n> To: hana@example.jp\r\n"
     "> Date: Wed, 6 Mar 2024 18:30:00 +0900\r\n> Subject: 定例会\r\n> \r\n"
     "> 定例会 — 木曜 10:00\r\n> 資料を添付します。\r\n"
     "> Content-Type: application/pdf; name=\"agenda.pdf\"\r\n"
     "> Content-Disposition: attachment; filename=\"agenda.pdf\"\r\n"
     "> Content-Transfer-Encoding: base64\r\n" +
         Marker(1),
     {}},
    {"digest.eml",
     "> From: a@example.org\r\n> Date: Thu, 7 Mar 2024 10:00:00 +0000\r\n> Subject: first\r\n"
     "> \r\n> One.\r\n\r\n"
     "> From: b@example.org\r\n> Date: Thu, 7 Mar 2024 11:00:00 +0000\r\n> Subject: 二通目\r\n"
     "> \r\n> 二通目です。\r\n"
     "> Content-Type: image/png\r\n> Content-Transfer-Encoding: base64\r\n" +
         Marker(1),
     {"image.png"}},
    {"cut_short.eml",
     "--same\r\nContent-Type: text/plain\r\n\r\nThe rest was lost.\r\n--same\r\n",
     {}},
    {"same_boundary.eml",
     "--same\r\nContent-Type: text/plain\r\n\r\nHere it is.\r\n--same\r\n"
     "Content-Type: application/octet-stream; name=\"data.bin\"\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\n" +
         Marker() + "--same--\r\n",
     {}},
    {"image_only.eml", Marker(), {"image.png"}},
    {"utf7.eml", "Grüße aus 東京 — 2+2=4\r\n", {}},
    {"iso2022kr.eml", "안녕하세요. 회의는 목요일입니다.\r\n", {}},
};

// Each test gets a folder "f" holding the mails of kRows as received, with the judge's findings
// beside them. The judge reads the mail files themselves, not the stored form, so a change made
// while storing shows up as a difference.
class MailFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::string> names, stored;
        for (const Row& r : kRows) {
            names.push_back(r.file);
            std::string sent;
            ASSERT_TRUE(ReadFile(kMailDir + r.file, sent)) << r.file;
            stored.push_back(testing::StoredAsReceived(sent));
        }
        judged_ = Judge(names);
        // A judge that did not run gives no entries. Stopping here keeps the tests from indexing
        // judged_ out of range, because a fatal failure in SetUp skips the test body.
        ASSERT_EQ(judged_.size(), std::size(kRows)) << "cannot run the judge";
        home_.WriteFolder("f", stored);
        store_.SetHome(home_.Home());
        ASSERT_TRUE(store_.Open("f"));
        // With the headers hidden the pane holds just the body, which is what Row::shown spells
        // out.
        filter_.SetHideAll(true);
    }
    // Shows message m and returns the pane's text. Afterwards shown_ describes this message, so
    // the tests call this before they ask shown_ for tags, types or counts.
    std::string Shown(int32_t m) {
        shown_.Forget();
        Render(control_, m, store_, shown_, filter_);
        return control_.Utf8();
    }
    // The file of a tag as the extract command writes it.
    std::string Extracted(int32_t m, const AttachmentTagFields& tag) {
        // The tag is first traced to its span in the stored message; the encoded lines of that
        // span are copied to one file, decoded into another according to the tag's type, and read
        // back for comparison.
        const std::optional<PartSpan> span = FindTaggedPart(store_, m, tag);
        EXPECT_TRUE(span.has_value()) << tag.name;
        // The expectation above does not end the function, so this return keeps the empty span
        // from being used below.
        if (!span)
            return {};
        const std::string in = dir_.File("in"), out = dir_.File("out");
        EXPECT_TRUE(CopyEncodedLines(store_, span->dataBegin, "", in, span->dataEnd));
        EXPECT_TRUE(DecodeAttachmentFile(nullptr, in, out, tag.type)) << tag.name;
        std::string data;
        EXPECT_TRUE(ReadFile(out, data));
        return data;
    }

    testing::TempDir dir_;
    TestHome home_;
    store::MailStore store_;
    ShownMessage shown_;
    HeaderFilter filter_;
    testing::RecordingControl control_;
    std::vector<Judged> judged_;
};

// Checks every mail in three ways: the exact pane text from kRows, the presence of the judge's
// text lines, and the name, type and bytes of each file.
TEST_F(MailFilesTest, ShownTextTagsAndFilesAgreeWithPython) {
    for (int32_t m = 0; m < int32_t(std::size(kRows)); ++m) {
        const Row& row = kRows[m];
        const Judged& want = judged_[size_t(m)];
        SCOPED_TRACE(row.file);
        const std::string text = Shown(m);
        EXPECT_EQ(text, row.shown);
        // The texts are compared line by line because the pane ends its lines with CR LF and the
        // judge's texts are split at LF.
        for (const std::string& t : want.texts) {
            // Each line of each text the reader should see is shown.
            for (size_t at = 0; at < t.size();) {
                size_t eol = t.find('\n', at);
                const std::string line = t.substr(at, eol - at);
                at = eol == std::string::npos ? t.size() : eol + 1;
                if (!line.empty()) {
                    // The line must run up to the line end but may have something before it, so a
                    // line of a forwarded message is found behind its "> ".
                    EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line;
                }
            }
        }
        const std::vector<AttachmentTagFields> tags =
            ParseAttachmentTags(shown_.AttachmentTags(store_));
        const std::vector<std::string>& types = shown_.AttachmentTypes(store_);
        // The loop below uses one index for tags, types and the judge's files, so all three must
        // have the same length first.
        ASSERT_EQ(tags.size(), want.files.size());
        ASSERT_EQ(types.size(), want.files.size());
        size_t unnamed = 0;
        for (size_t k = 0; k < tags.size(); ++k) {
            const Judged::File& f = want.files[k];
            // The judge leaves the name empty where the mail gives none, while the reader makes
            // one up. The row supplies the name to expect, such as "image.png" for the picture in
            // digest.eml.
            const std::string name =
                f.name.empty() && unnamed < row.unnamed.size() ? row.unnamed[unnamed++] : f.name;
            // Tag names are held in Shift_JIS and the judge's names in UTF-8, so the tag is
            // converted before comparing.
            EXPECT_EQ(SjisToUtf8(tags[k].name), name);
            EXPECT_EQ(types[k], f.type) << name;
            EXPECT_EQ(Extracted(m, tags[k]), f.data) << name;
        }
    }
}

TEST_F(MailFilesTest, HeaderWordsInSevenBitCharsetsDecode) {
    // SetUp hid the headers, and the Subject line looked for here is one of them.
    filter_.SetHideAll(false);
    EXPECT_NE(Shown(7).find("Subject: Grüße\r\n"), std::string::npos) << Shown(7);
    EXPECT_NE(Shown(8).find("Subject: 회의\r\n"), std::string::npos) << Shown(8);
}

TEST_F(MailFilesTest, FilesOfAttachedMessagesAndWholeMessagesAreDeletedWithTheirParts) {
    // The PDF inside the forwarded message: its part goes, the message and
    // its text stay.
    const int32_t forwarded = 2, imageOnly = 6;
    Shown(forwarded);
    std::vector<AttachmentTagFields> tags = ParseAttachmentTags(shown_.AttachmentTags(store_));
    ASSERT_EQ(tags.size(), 1u);
    std::optional<PartSpan> span = FindTaggedPart(store_, forwarded, tags[0]);
    ASSERT_TRUE(span);
    EXPECT_FALSE(span->wholeMessage);
    std::string text;
    // The text without the part goes back through the spool as a further message, which is then
    // shown like any other. This proves that the result is still a readable mail, not merely that
    // some lines have gone.
    ASSERT_TRUE(MessageWithoutSpan(store_, forwarded, *span, text));
    EXPECT_EQ(text.find("agenda.pdf"), std::string::npos);
    // The inner boundary must still be closed before the outer one. Cutting away either closing
    // line along with the part would damage the message around it.
    EXPECT_NE(text.find("--inner-mixed--\n\n--outer--\n.\n"), std::string::npos) << text;
    ASSERT_TRUE(store_.AppendSpool(dir_.Write("spool", text)));
    // The spool is appended to the folder, so the new message has the highest number, Count() - 1.
    // The original message 2 is still in the folder.
    const std::string after = Shown(store_.Count() - 1);
    EXPECT_NE(after.find("> 資料を添付します。\r\n"), std::string::npos) << after;
    EXPECT_EQ(shown_.AttachmentCount(store_), 0);

    // A message that is one photo: the file is the message.
    Shown(imageOnly);
    tags = ParseAttachmentTags(shown_.AttachmentTags(store_));
    ASSERT_EQ(tags.size(), 1u);
    span = FindTaggedPart(store_, imageOnly, tags[0]);
    ASSERT_TRUE(span);
    EXPECT_TRUE(span->wholeMessage);
}

}  // namespace
}  // namespace mavo
