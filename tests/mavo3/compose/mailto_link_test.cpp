/*
 * Feeds mailto: links to ReadMailtoLink and compares what comes back, which is either a filled
 * draft or a fault. Accepted links stand in one constant table whose rows spell out the expected
 * draft, so a field that must stay empty is checked as strictly as one that is filled. Refused
 * links stand in a second table with the fault they must report, and they must leave no draft at
 * all. The length limit has its own test, which builds its links from the limit constant. The
 * tests change no shared state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "mavo3/compose/mailto_link.h"

namespace mavo::compose {
namespace {

// Rows are filled by position and the first six members are strings, so swapping cc and bcc would
// still compile. An empty string means that the field must come out empty.
struct Row {
    const char* link;
    const char* to;
    const char* cc;
    const char* bcc;
    // The first usable subject wins. one followed by two gives one, but a subject that decodes to
    // a line break is passed over and the later ok is taken.
    const char* subject;
    // Line breaks are expected as a bare \n: %0D%0A makes one, and so does a lone %0D, as in
    // e%0Df.
    const char* body;
    // True for the row with attach and Attachment fields: the draft reports that files were asked
    // for, while their paths appear in none of its text fields.
    bool filesAsked;
};

// Each link with exactly the fields it fills (UTF-8).
const Row kRows[] = {
    // The examples of RFC 6068.
    {"mailto:chris@example.com", "chris@example.com", "", "", "", "", false},
    {"mailto:infobot@example.com?subject=current-issue", "infobot@example.com", "", "",
     "current-issue", "", false},
    {"mailto:infobot@example.com?body=send%20current-issue", "infobot@example.com", "", "", "",
     "send current-issue", false},
    {"mailto:infobot@example.com?body=send%20current-issue%0D%0Asend%20index",
     "infobot@example.com", "", "", "", "send current-issue\nsend index", false},
    {"mailto:list@example.org?In-Reply-To=%3C3469A91.D10AF4C@example.com%3E", "list@example.org",
     "", "", "", "", false},
    {"mailto:majordomo@example.com?body=subscribe%20bamboo-l", "majordomo@example.com", "", "", "",
     "subscribe bamboo-l", false},
    {"mailto:joe@example.com?cc=bob@example.com&body=hello", "joe@example.com", "bob@example.com",
     "", "", "hello", false},
    {"mailto:?to=joe@example.com&cc=bob@example.com&body=hello", "joe@example.com",
     "bob@example.com", "", "", "hello", false},
    {"mailto:gorby%25kremvax@example.com", "gorby%kremvax@example.com", "", "", "", "", false},
    {"mailto:unlikely%3Faddress@example.com?blat=foop", "unlikely?address@example.com", "", "", "",
     "", false},
    {"mailto:Mike%26family@example.org", "Mike&family@example.org", "", "", "", "", false},
    {"mailto:%22not%40me%22@example.org", "\"not@me\"@example.org", "", "", "", "", false},
    {"mailto:%22oh%5C%5Cno%22@example.org", "\"oh\\\\no\"@example.org", "", "", "", "", false},
    {"mailto:%22%5C%5C%5C%22it's%5C%20ugly%5C%5C%5C%22%22@example.org",
     "\"\\\\\\\"it's\\ ugly\\\\\\\"\"@example.org", "", "", "", "", false},
    {"mailto:user@example.org?subject=caf%C3%A9", "user@example.org", "", "", "café", "", false},
    {"mailto:user@example.org?subject=%3D%3Futf-8%3FQ%3Fcaf%3DC3%3DA9%3F%3D", "user@example.org",
     "", "", "café", "", false},
    {"mailto:user@example.org?subject=%3D%3Fiso-8859-1%3FQ%3Fcaf%3DE9%3F%3D", "user@example.org",
     "", "", "café", "", false},
    {"mailto:user@example.org?subject=caf%C3%A9&body=caf%C3%A9", "user@example.org", "", "", "café",
     "café", false},
    {"mailto:user@%E7%B4%8D%E8%B1%86.example.org?subject=Test&body=NATTO", "user@納豆.example.org",
     "", "", "Test", "NATTO", false},

    // Several addresses in the path and the fields, in order.
    {"mailto:a@x.jp,b@y.jp?to=c@z.jp&cc=d@x.jp,%20e@x.jp&bcc=f@x.jp&CC=g@x.jp",
     "a@x.jp,b@y.jp,c@z.jp", "d@x.jp,e@x.jp,g@x.jp", "f@x.jp", "", "", false},
    // Japanese in UTF-8, half-width katakana and characters Shift_JIS lacks.
    {"mailto:hana@x.jp?subject=%E4%BC%9A%E8%AD%B0%E3%81%AE%E4%BB%B6%20%EF%BE%83%EF%BD%BD%EF%BE%84"
     "%20%F0%A0%AE%B7%F0%9F%8D%A3&body=%E9%AB%99%E6%A9%8B%E3%81%95%E3%82%93%0D%0A%E2%91%A0",
     "hana@x.jp", "", "", "会議の件 ﾃｽﾄ 𠮷🍣", "髙橋さん\n①", false},
    // A link of an older page with Shift_JIS bytes.
    {"mailto:hana@x.jp?subject=%89%EF%8Bc", "hana@x.jp", "", "", "会議", "", false},
    // Header lines smuggled in through line breaks are left out.
    {"mailto:a@x.jp%0D%0ABcc:%20evil@x.jp,b@y.jp?subject=hi%0D%0ABcc:%20evil@x.jp&cc=c%0Ad@x.jp",
     "b@y.jp", "", "", "", "", false},
    {"mailto:a@x.jp?subject=%3D%3Futf-8%3FQ%3Fa%3D0D%3D0ABcc%3A_evil%40x.jp%3F%3D&subject=ok",
     "a@x.jp", "", "", "ok", "", false},
    {"mailto:a@x.jp?subject=one&subject=two&body=first&body=second", "a@x.jp", "", "", "one",
     "first", false},
    // Files, senders and other fields of a link are never taken.
    {"mailto:a@x.jp?attach=/home/u/.ssh/id_rsa&Attachment=file:///etc/passwd&from=boss@x.jp"
     "&reply-to=evil@x.jp&X-Priority=1&references=%3Cm@x%3E",
     "a@x.jp", "", "", "", "", true},
    // "+" is a plus sign; a fragment is no part of the link; names in any case;
    // a tab of a subject is a space; the body keeps tabs and no other control.
    {"MAILTO:foo+bar@x.jp?SUBJECT=a+b%09c#frag&body=x", "foo+bar@x.jp", "", "", "a+b c", "", false},
    {"mailto:a@x.jp?body=a%00b%07c%09d%0Ae%0Df%0D%0A", "a@x.jp", "", "", "", "abc\td\ne\nf\n",
     false},
    {"mailto:a@x.jp?subject&=x&body", "a@x.jp", "", "", "", "", false},
};

TEST(MailtoLink, FillsExactlyTheFieldsOfEachLink) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.link);
        const MailtoReading r = ReadMailtoLink(row.link);
        // Without a draft the lines below would dereference an empty optional, so the test stops
        // here.
        ASSERT_TRUE(r.draft.has_value());
        EXPECT_EQ(r.draft->to, row.to);
        EXPECT_EQ(r.draft->cc, row.cc);
        EXPECT_EQ(r.draft->bcc, row.bcc);
        EXPECT_EQ(r.draft->subject, row.subject);
        EXPECT_EQ(r.draft->body, row.body);
        EXPECT_EQ(r.draft->filesAsked, row.filesAsked);
    }
}

// One bad escape spoils the link even in a field that fills nothing: x-unknown=%G1 is refused,
// although an unknown field such as blat=foop is otherwise just ignored.
TEST(MailtoLink, MalformedLinksAreRefusedAsAWhole) {
    // %ZZ has no hex digits, 50% ends before them and %4@ has one too few, so these are BadEscape.
    // %FF%FE%FF is escaped correctly, but its bytes are refused as text, hence BadText.
    const std::pair<std::string, MailtoFault> rows[] = {
        {"", MailtoFault::NotMailto},
        {"http://x.jp/", MailtoFault::NotMailto},
        {"mailto", MailtoFault::NotMailto},
        {"mailto:a@x.jp?subject=%ZZ", MailtoFault::BadEscape},
        {"mailto:a@x.jp?subject=50%", MailtoFault::BadEscape},
        {"mailto:a%4@x.jp", MailtoFault::BadEscape},
        {"mailto:a@x.jp?x-unknown=%G1", MailtoFault::BadEscape},
        {"mailto:a@x.jp?subject=%FF%FE%FF", MailtoFault::BadText},
    };
    for (const auto& [link, fault] : rows) {
        SCOPED_TRACE(link);
        const MailtoReading r = ReadMailtoLink(link);
        EXPECT_FALSE(r.draft.has_value());
        EXPECT_EQ(r.fault, fault);
    }
}

TEST(MailtoLink, ALinkUpToTheLimitIsReadAndALongerOneRefused) {
    const std::string head = "mailto:a@x.jp?body=";
    // The limit counts the whole link, not the body alone. The head takes 19 characters, so
    // kMailtoLinkLimit - 19 filler characters land exactly on the limit.
    const std::string atLimit = head + std::string(kMailtoLinkLimit - head.size(), 'x');
    const MailtoReading r = ReadMailtoLink(atLimit);
    ASSERT_TRUE(r.draft.has_value());
    // An x needs no unescaping, so equal sizes show that nothing was cut off.
    EXPECT_EQ(r.draft->body.size(), kMailtoLinkLimit - head.size());
    // One character more is the shortest link that must be refused, and it is refused rather than
    // shortened.
    const MailtoReading over = ReadMailtoLink(atLimit + "x");
    EXPECT_FALSE(over.draft.has_value());
    EXPECT_EQ(over.fault, MailtoFault::TooLong);
}

}  // namespace
}  // namespace mavo::compose
