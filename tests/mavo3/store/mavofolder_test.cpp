// The mavofolder tool run as a program on fixture folders.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "mavo3/store/folder_check.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Simple;

// Status is the exit code, or -1 if the command could not be started or did not exit normally.
struct ToolRun {
    int status;
    std::string out;
};

// The command goes through a shell, so args is shell text and callers have to quote paths. Error
// output is thrown away, which leaves the exit status and standard output to check.
ToolRun Tool(const std::string& args) {
    std::string cmd =
        std::string(MAVO_BINARY_DIR) + "/tools/mavofolder/mavofolder " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ToolRun r{-1, ""};
    if (!p) {
        return r;
    }
    char buf[4096];
    size_t n;
    // Reads to the end before pclose waits for the tool, so long output can't fill the pipe and
    // hold the tool up.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        r.out.append(buf, n);
    }
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(Mavofolder, ListShowAndCheckReadWithoutChanging) {
    Home h;
    std::string subj = "\x83\x65\x83\x58\x83\x67";  // テスト in Shift_JIS
    std::string box = Simple("one") + Simple(subj) + "half a message";
    h.Folder("F", box);
    std::string home = " '" + h.Path() + "' ";
    // The folder has no index file, yet both messages are listed and the half one is left out.
    ToolRun list = Tool("list" + home + "F");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out,
              "   98/02/03 09:05[a@example.jp        ] one\n"
              "   98/02/03 09:05[a@example.jp        ] " +
                  subj + "\n");
    ToolRun utf8 = Tool("--utf8 list" + home + "F");
    EXPECT_NE(utf8.out.find("] " + mavo::SjisToUtf8(subj)), std::string::npos);
    ToolRun show = Tool("show" + home + "F 1");
    EXPECT_EQ(show.status, 0);
    // show writes the message bytes as stored, without converting the subject.
    EXPECT_EQ(show.out, Simple(subj));
    ToolRun check = Tool("check" + home + "F");
    EXPECT_NE(check.status, 0);  // no index yet
    EXPECT_EQ(h.Mailbox("F"), box);
    EXPECT_FALSE(mavo::FileExists(h.File("IDX/F.IDX")));

    EXPECT_NE(check.out.find("checks: "), std::string::npos);

    // The half message after the last terminator is moved to a recovery file
    // that the output names.
    ToolRun rebuilt = Tool("rebuild-index" + home + "F");
    EXPECT_EQ(rebuilt.status, 0);
    // The rest of the file name is not known beforehand, so it is taken from the output, from the
    // path up to the end of the line.
    size_t at = rebuilt.out.find(h.Path() + "/RECOVER/F-");
    ASSERT_NE(at, std::string::npos) << rebuilt.out;
    std::string saved = rebuilt.out.substr(at, rebuilt.out.find('\n', at) - at);
    EXPECT_EQ(testing::Slurp(saved), "half a message");
    EXPECT_EQ(h.Mailbox("F"), Simple("one") + Simple(subj));
    EXPECT_EQ(Tool("check" + home + "F").status, 0);
}

TEST(Mavofolder, ListGoesThroughTheListKeysAndTakesUtf8AfterTheCommand) {
    Home h;
    std::string longSubject(150, 's');
    // Two messages are enough for the table, one is not: the same subject of 150 characters is cut
    // to 111 here and printed whole for the other folder.
    h.Folder("Two", Simple(longSubject) + Simple("x"));
    h.Folder("One", Simple(longSubject));
    std::string home = " '" + h.Path() + "' ";
    // With a table (2 to 332 messages) the subject is cut as the table's field.
    ToolRun two = Tool("list" + home + "Two");
    EXPECT_EQ(two.out.substr(0, two.out.find('\n')),
              "   98/02/03 09:05[a@example.jp        ] " + std::string(111, 's'));
    ToolRun one = Tool("list" + home + "One");
    EXPECT_EQ(one.out, "   98/02/03 09:05[a@example.jp        ] " + longSubject + "\n");
    // The option is taken before or after the command. The text is plain ASCII, so the output has
    // to equal the run without it.
    for (const char* form : {"--utf8 list", "list --utf8"}) {
        ToolRun r = Tool(form + home + "Two");
        EXPECT_EQ(r.status, 0) << form;
        EXPECT_EQ(r.out, two.out) << form;
    }
}

TEST(Mavofolder, AppendDeleteCopyAndErrors) {
    Home h;
    h.Folder("F", Simple("one") + Simple("two"));
    std::string home = " '" + h.Path() + "' ";
    h.Write("spool", Simple("three"));
    EXPECT_EQ(Tool("append" + home + "F '" + h.File("spool") + "'").status, 0);
    EXPECT_EQ(Tool("delete" + home + "F 0").status, 0);
    EXPECT_EQ(h.Mailbox("F"), Simple("two") + Simple("three"));
    // After the append and the delete, position 1 is "three". The destination G does not exist yet
    // and is created by the copy.
    EXPECT_EQ(Tool("copy" + home + "F 1 G").status, 0);
    EXPECT_EQ(h.Mailbox("G"), Simple("three"));
    EXPECT_EQ(Tool("check" + home + "F").status, 0);
    EXPECT_EQ(Tool("check" + home + "G").status, 0);

    // Command lines that can't be understood give status 2, while well-formed commands that fail
    // give 1, as the calls below show.
    struct Case {
        const char* args;
    } bad[] = {{""}, {"list"}, {"frobnicate H F"}, {"show H"}};
    for (const Case& c : bad) {
        EXPECT_EQ(Tool(c.args).status, 2) << c.args;
    }
    EXPECT_EQ(Tool("show" + home + "F 2").status, 1);
    EXPECT_EQ(Tool("show" + home + "F x").status, 1);
    // "-1" has to be refused as a message number, not taken for a bad option, which would give
    // status 2.
    EXPECT_EQ(Tool("delete" + home + "F -1").status, 1);
    EXPECT_EQ(Tool("list" + home + "Missing").status, 1);
    EXPECT_EQ(Tool("append" + home + "F '" + h.File("nope") + "'").status, 1);
    EXPECT_FALSE(mavo::FileExists(h.File("FORDER/Missing")));
    EXPECT_EQ(h.Mailbox("F"), Simple("two") + Simple("three"));
}

// A writing command that is refused changes nothing: the damaged mailbox
// is not mended behind the refusal, no file of the home is created or
// touched. One that goes ahead says what it mended.
TEST(Mavofolder, RefusedCommandsOnADamagedFolderChangeNothing) {
    // One complete message and one without its end. The second is not counted, so position 1 is
    // already out of range for the delete below.
    const std::string damaged = "Subject: a\r\n\r\nok\r\n.\r\nSubject: x\r\n\r\nno end\r\n";
    struct Variant {
        const char* name;
        bool index;  // an index that does not match the mailbox
    } variants[] = {{"no index", false}, {"an index into the middle", true}};
    // The copies aim at a missing position, the source folder itself and a name outside the
    // directory. The last append names a directory as its spool, not a file.
    const char* refused[] = {
        "delete {H} inbox 7",      "delete {H} inbox 1",      "delete {H} inbox x",
        "delete {H} inbox -1",     "copy {H} inbox 7 G",      "copy {H} inbox 0 inbox",
        "copy {H} inbox 0 ../out", "append {H} inbox {H}/no", "rebuild-index {H} Missing",
        "delete {H} Missing 0",    "show {H} inbox 7",        "append {H} inbox {H}/FORDER",
    };
    for (const Variant& v : variants) {
        for (const char* form : refused) {
            SCOPED_TRACE(std::string(v.name) + ": " + form);
            // Every command gets a fresh home, so a change made by one can't hide in the starting
            // state of the next.
            testing::Home h;
            h.Folder("inbox", damaged);
            if (v.index) {
                // Offset 5 falls inside the first header line, so the index needs a repair that a
                // refused command must not make.
                const std::string idx = testing::Index({0, 5});
                h.Folder("inbox", damaged, &idx);
            }
            std::string args = form;
            // Replaces every {H}, since the append forms contain it twice. The quotes end after
            // the home path, and the shell joins "/no" to it.
            for (size_t at; (at = args.find("{H}")) != std::string::npos;) {
                args.replace(at, 3, "'" + h.Path() + "'");
            }
            // Taken after the fixture is complete, so any difference later comes from the tool.
            const auto before = testing::Snapshot(h.Path());
            ToolRun r = Tool(args);
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_EQ(testing::Snapshot(h.Path()), before);
        }
    }
    // Accepted: the mend is said, and the text cut off is in the file named.
    testing::Home h;
    h.Folder("inbox", damaged);
    ToolRun r = Tool("delete '" + h.Path() + "' inbox 0");
    EXPECT_EQ(r.status, 0);
    const size_t at = r.out.find("repaired inbox: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Searching from the repair notice on ties the recovery file to that notice.
    const size_t file = r.out.find(h.Path() + "/RECOVER/inbox-", at);
    ASSERT_NE(file, std::string::npos) << r.out;
    EXPECT_EQ(testing::Slurp(r.out.substr(file, r.out.find('\n', file) - file)),
              "Subject: x\r\n\r\nno end\r\n");
    // The only complete message was deleted and the unfinished one moved to the recovery file, so
    // nothing is left.
    EXPECT_EQ(h.Mailbox("inbox"), "");
}

}  // namespace
}  // namespace mavo::store
