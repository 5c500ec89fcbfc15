/*
 * Checks how temporary files are named, created and deleted. Each test points `TMPDIR` at a
 * directory of its own through `TmpdirScope`, declared after the `TempDir` where there is one, so
 * the variable is restored before that directory goes.
 */
#include "platform/tempfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

class TmpdirScope {
  public:
    explicit TmpdirScope(const std::string& dir) {
        const char* old = getenv("TMPDIR");
        had_ = old != nullptr;
        // The value is copied before `setenv`, which may invalidate the pointer from `getenv`.
        // `had_` keeps an unset variable apart from an empty one, so the destructor can restore
        // either.
        if (had_)
            old_ = old;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TmpdirScope() {
        if (had_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

  private:
    bool had_;
    std::string old_;
};

TEST(TempFileTest, UniqueFilesWithPrefixInTmpdir) {
    testing::TempDir dir;
    TmpdirScope scope(dir.Path() + "/");
    std::set<std::string> seen;
    for (const char* prefix : {"mavo", "idx", "mail", "ftp"}) {
        for (int i = 0; i < 20; ++i) {
            std::string p = CreateTempFileName(prefix);
            ASSERT_FALSE(p.empty());
            // `rfind` with position 0 matches at the start only. `TMPDIR` ends in a slash here, so
            // a name with a doubled slash would fail.
            EXPECT_EQ(p.rfind(dir.Path() + "/" + prefix, 0), 0u) << p;
            EXPECT_TRUE(seen.insert(p).second);
            struct stat st;
            ASSERT_EQ(stat(p.c_str(), &st), 0);
            EXPECT_EQ(st.st_size, 0);
            EXPECT_EQ(st.st_mode & 077, 0u) << "readable by others";
        }
    }
}

TEST(TempFileTest, DeletedWithItsObjectUnlessReleased) {
    testing::TempDir dir;
    TmpdirScope scope(dir.Path());
    std::string kept, gone;
    {
        TempFile a("mavo");
        TempFile b("idx");
        ASSERT_TRUE(a.Valid() && b.Valid());
        gone = a.Path();
        kept = b.Release();
        // The path moves along with ownership: `moved` deletes the file at the end of the block.
        TempFile moved = std::move(a);
        EXPECT_EQ(moved.Path(), gone);
    }
    EXPECT_NE(access(gone.c_str(), F_OK), 0);
    EXPECT_EQ(access(kept.c_str(), F_OK), 0);
    unlink(kept.c_str());
}

TEST(TempFileTest, FailsCleanlyWhenTheDirectoryIsMissing) {
    TmpdirScope scope("/nonexistent-mavo-dir");
    EXPECT_EQ(CreateTempFileName("mavo"), "");
    TempFile t("mavo");
    EXPECT_FALSE(t.Valid());
}

}  // namespace
}  // namespace mavo
