#include "mavo3/reader/list_order.h"

#include <gtest/gtest.h>

#include <vector>

#include "mavo3/res/command_ids.h"

namespace mavo {
namespace {

using store::ListKeyRecord;
using store::ListKeyTable;

ListKeyRecord Rec(int32_t n, std::string date, std::string seconds, std::string sender,
                  std::string subject) {
    ListKeyRecord r;
    r.message = n;
    r.date = std::move(date);
    r.seconds = std::move(seconds);
    r.sender = std::move(sender);
    r.tagAndSubject = std::move(subject);
    return r;
}

std::vector<int32_t> Numbers(const ListKeyTable& t) {
    std::vector<int32_t> out;
    for (const auto& r : t.Records())
        out.push_back(r.message);
    return out;
}

// A folder whose records start out of mailbox order, so that order 0 has
// something to do.
ListKeyTable Fixture() {
    return ListKeyTable({
        Rec(3, "98/02/03 09:05", "07", "carol", "Lunch"),
        Rec(0, "98/02/03 09:05", "30", "bob", "Hello"),
        Rec(4, "97/12/31 23:59", "", "alice", "Re: Hello"),
        Rec(1, "98/01/15 12:00", "00", "bob", "[M] Files"),
        Rec(2, "98/02/04 08:00", "", "alice", "RE: Re: Hello"),
    });
}

TEST(ListOrderTest, SixOrdersOnOneFolder) {
    struct Case {
        int order;
        std::vector<int32_t> expected;
    } cases[] = {
        {kSortArrival, {0, 1, 2, 3, 4}},
        // date text, then seconds ("07" before "30")
        {kSortOldest, {4, 1, 3, 0, 2}},
        {kSortNewest, {2, 0, 3, 1, 4}},
        // sender ascending, ties oldest first
        {kSortSenderUp, {4, 2, 1, 0, 3}},
        // sender descending, ties still oldest first
        {kSortSenderDown, {3, 1, 0, 4, 2}},
        // the tagged "[M] Files" keeps its tag in the key ("[" after the capitals);
        // Hello first,
        // then "RE: Re: Hello" (upper E before lower e), then "Re: Hello"
        {kSortSubject, {0, 2, 4, 3, 1}},
    };
    for (const auto& c : cases) {
        ListKeyTable t = Fixture();
        SortListKeys(t, c.order);
        EXPECT_EQ(Numbers(t), c.expected) << "order " << c.order;
    }
}

TEST(ListOrderTest, SubjectOrderKeepsAThreadTogether) {
    ListKeyTable t({
        Rec(0, "98/01/03 00:00", "", "a", "RE: Re: Hello"),
        Rec(1, "98/01/01 00:00", "", "a", "Other"),
        Rec(2, "98/01/02 00:00", "", "a", "Re: Hello"),
        Rec(3, "98/01/04 00:00", "", "a", "Hello"),
        Rec(4, "98/01/05 00:00", "", "a", "Re^2: Hello"),
        Rec(5, "98/01/01 00:00", "", "a", "[B] Hello"),
    });
    SortListKeys(t, kSortSubject);
    std::vector<std::string> subjects;
    for (const auto& r : t.Records())
        subjects.push_back(r.tagAndSubject);
    EXPECT_EQ(subjects, (std::vector<std::string>{"Hello", "RE: Re: Hello", "Re: Hello",
                                                  "Re^2: Hello", "Other", "[B] Hello"}));
}

TEST(ListOrderTest, SameSubjectAndPrefixGoByDate) {
    ListKeyTable t({
        Rec(0, "98/03/01 10:00", "", "x", "Re: News"),
        Rec(1, "98/01/01 10:00", "", "y", "Re: News"),
        Rec(2, "98/02/01 10:00", "", "z", "Re: News"),
    });
    SortListKeys(t, kSortSubject);
    EXPECT_EQ(Numbers(t), (std::vector<int32_t>{1, 2, 0}));
}

TEST(ListOrderTest, FieldsCompareAsUnsignedBytesWithoutCaseFolding) {
    // A Shift_JIS sender (lead byte 0x82) sorts after every ASCII one; "B"
    // before "a".
    ListKeyTable t({
        Rec(0, "98/01/01 00:00", "", "\x82\xa0", "s"),
        Rec(1, "98/01/01 00:00", "", "a", "s"),
        Rec(2, "98/01/01 00:00", "", "B", "s"),
    });
    SortListKeys(t, kSortSenderUp);
    EXPECT_EQ(Numbers(t), (std::vector<int32_t>{2, 1, 0}));
    SortListKeys(t, kSortSenderDown);
    EXPECT_EQ(Numbers(t), (std::vector<int32_t>{0, 1, 2}));
}

TEST(ListOrderTest, TwoDigitYearsCompareAsText) {
    // The date text starts with a two-digit year: "00" sorts before "99".
    ListKeyTable t(
        {Rec(0, "99/12/31 00:00", "", "a", "s"), Rec(1, "00/01/01 00:00", "", "a", "s")});
    SortListKeys(t, kSortOldest);
    EXPECT_EQ(Numbers(t), (std::vector<int32_t>{1, 0}));
}

TEST(ListOrderTest, UnknownOrderLeavesRecords) {
    for (int order : {-1, 6, 99}) {
        ListKeyTable t = Fixture();
        SortListKeys(t, order);
        EXPECT_EQ(Numbers(t), (std::vector<int32_t>{3, 0, 4, 1, 2})) << order;
    }
}

TEST(ListOrderTest, CommandsAndOrders) {
    struct Case {
        unsigned command;
        int order;
    } cases[] = {{cmd::kSortArrival, 0}, {cmd::kSortOldest, 1}, {cmd::kSortSenderUp, 2},
                 {cmd::kSortSubject, 3}, {cmd::kSortNewest, 4}, {cmd::kSortSenderDown, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(SortOrderOfCommand(c.command), c.order);
        EXPECT_EQ(CommandOfSortOrder(c.order), c.command);
    }
    EXPECT_EQ(SortOrderOfCommand(cmd::kNextMail), -1);
    EXPECT_EQ(CommandOfSortOrder(6), 0u);
}

}  // namespace
}  // namespace mavo
