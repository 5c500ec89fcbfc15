/*
 * Checks where the manual is looked for, given the program's directory: in the source tree for a
 * program in the build tree, otherwise in a share directory beside the program's own.
 */
#include "mavo3/res/manual_location.h"

#include <gtest/gtest.h>

#include "platform/testing/server_fixture.h"

namespace mavo::res {
namespace {

TEST(ManualLocationTest, TheBuildTreeReadsTheSourcesAndAnInstallReadsBesideTheProgram) {
    const std::string source = std::string(MAVO_SOURCE_DIR) + "/docs/manual/index.html";
    EXPECT_EQ(FindManual(std::string(MAVO_BINARY_DIR) + "/mavo3"), source);
    EXPECT_EQ(FindManual(ProgramDirectory()), source) << "this test runs from the build tree";

    mavo::testing::TempDir prefix("mavoprefix");
    // The path found below passes through "bin/..", which resolves only if bin exists.
    prefix.Write("bin/.keep", "");
    prefix.Write("share/doc/mavo3/manual/index.html", "<html></html>");
    const std::string found = FindManual(prefix.File("bin"));
    EXPECT_EQ(found, prefix.File("bin") + "/../share/doc/mavo3/manual/index.html");

    // A program elsewhere never reads the sources.
    for (const std::string& c : ManualCandidates("/opt/elsewhere/bin"))
        EXPECT_NE(c, source);
}

}  // namespace
}  // namespace mavo::res
