/*
 * Checks a cache that builds a list's lines on demand through a function given to Reset. Built
 * lines are kept by position, so a deletion must reach both the source and the cache for the two
 * to agree.
 */
#include "mavo3/reader/list_line_cache.h"

#include <gtest/gtest.h>

namespace mavo {
namespace {

TEST(ListLineCacheTest, LinesAreBuiltOnceAndOnlyWhenAskedFor) {
    int built = 0;
    ListLineCache cache;
    cache.Reset(10000, [&built](int32_t p) {
        ++built;
        return "line " + std::to_string(p);
    });
    EXPECT_EQ(cache.Count(), 10000);
    EXPECT_EQ(built, 0);
    for (int repaint = 0; repaint < 3; ++repaint)
        for (int p = 9990; p < 10000; ++p)
            EXPECT_EQ(cache.Line(p), "line " + std::to_string(p));
    // Thirty reads of ten lines call the source ten times.
    EXPECT_EQ(built, 10);
    EXPECT_TRUE(cache.IsBuilt(9995));
    EXPECT_FALSE(cache.IsBuilt(0));
    // Positions outside the list give an empty line without asking the source.
    EXPECT_EQ(cache.Line(-1), "");
    EXPECT_EQ(cache.Line(10000), "");
    EXPECT_EQ(built, 10);
}

TEST(ListLineCacheTest, ReplaceAndRemoveKeepPositionsInStep) {
    // The source reads a "folder" that loses message 1, as a deletion does.
    std::vector<std::string> folder{"a", "b", "c", "d"};
    ListLineCache cache;
    cache.Reset(4, [&folder](int32_t p) { return folder[p]; });
    EXPECT_EQ(cache.Line(0), "a");
    cache.Replace(3, "D!");
    folder.erase(folder.begin() + 1);
    cache.Remove(1);
    ASSERT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache.Line(0), "a");
    EXPECT_EQ(cache.Line(1), "c");  // never built before: read at its new place
    // The replaced text moved from 3 to 2; reading the source again would give "d".
    EXPECT_EQ(cache.Line(2), "D!");
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
}

}  // namespace
}  // namespace mavo
