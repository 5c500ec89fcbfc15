/*
 * Checks that MakeMessageId builds ids of the form <hex.hex@domain> from a sender's address, and
 * that IsMessageId accepts them while refusing near misses. The two are tied together: each id
 * made from the table is also put through IsMessageId.
 */
#include "platform/message_id.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(MessageId, MadeOfTheSendersDomainAndARandomPart) {
    struct Row {
        const char* from;
        const char* domain;  // regex
    } rows[] = {
        {"taro@example.co.jp", "example\\.co\\.jp"},
        {"a@b@mail.example.jp", "mail\\.example\\.jp"},  // the last "@"
        {"taro@example.jp> (Taro)", "example\\.jp"},     // stops at what a domain cannot hold
        {"taro", "[A-Za-z0-9.-]+"},                      // the host name
    };
    for (const Row& r : rows) {
        const std::string id = mavo::MakeMessageId(r.from);
        // regex_match has to cover the whole id, so nothing may stand before "<" or after ">".
        EXPECT_TRUE(std::regex_match(
            id, std::regex(std::string("<[0-9a-f]+\\.[0-9a-f]{16}@") + r.domain + ">")))
            << r.from << " -> " << id;
        EXPECT_TRUE(mavo::IsMessageId(id)) << id;
    }
    // The same sender twice must still give two different ids.
    EXPECT_NE(mavo::MakeMessageId("a@example.jp"), mavo::MakeMessageId("a@example.jp"));
}

TEST(MessageId, OnlyOneBracketedAddressOfPrintableAscii) {
    for (const char* good : {"<a@b>", "<1.2@example.jp>", "<x!#$%&'*+/=?^_`{|}~-@d>"})
        EXPECT_TRUE(mavo::IsMessageId(good)) << good;
    // A line break matters most here: an id is written into a mail header, where CR LF would start
    // another field.
    for (const char* bad : {"", "<>", "<@b>", "<a@>", "a@b", "<a@b", "<a b@c>", "<a@b@c>",
                            "<a@b>\r\nBcc: x@y", "<a\t@b>", "<a@b\x80>", "<<a@b>>"})
        EXPECT_FALSE(mavo::IsMessageId(bad)) << bad;
    // These are 247 and 257 characters long with brackets and domain, so the longest length
    // accepted lies between them.
    EXPECT_TRUE(mavo::IsMessageId("<" + std::string(240, 'a') + "@b.jp>"));
    EXPECT_FALSE(mavo::IsMessageId("<" + std::string(250, 'a') + "@b.jp>"));
}

}  // namespace
