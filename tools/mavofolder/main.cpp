// mavofolder: list, show, append, delete, copy, check and re-index the
// messages of one folder of a Mavo3 home directory, without a display.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/store/folder_check.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/repair_notice.h"
#include "platform/command_line.h"
#include "platform/encoding.h"
#include "platform/file.h"

namespace {

using mavo::store::MailStore;

// Scripts can tell a call that was wrong in form, 2, from a command that was refused or went
// wrong, 1.
constexpr int kUsage = 2;
constexpr int kFailed = 1;

constexpr char kHelp[] =
    "Usage: mavofolder [--utf8] COMMAND [--utf8] HOME FOLDER [ARGS]\n"
    "List, show, append, delete and copy the messages of one folder of a Mavo3\n"
    "home directory, and check or rebuild its index, without a display.\n"
    "\n"
    "Commands:\n"
    "  list HOME FOLDER             print the folder's list lines\n"
    "  show HOME FOLDER N           print message N (counting from 0) as stored\n"
    "  append HOME FOLDER SPOOL     append the messages of a spool file\n"
    "  delete HOME FOLDER N         delete message N\n"
    "  copy HOME FOLDER N DEST      copy message N to folder DEST\n"
    "  check HOME FOLDER            compare index and mailbox\n"
    "  rebuild-index HOME FOLDER    write a new index from the mailbox\n"
    "\n"
    "Options:\n"
    "      --utf8       print list lines and messages in UTF-8 instead of Shift_JIS\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "HOME and FOLDER are file-system names (UTF-8), FOLDER as the folder pane\n"
    "shows it (\"受信ﾄﾚｲ\" is the inbox). Writers wait for the folder's lock;\n"
    "what they mend is said on the output, and text cut off a damaged mailbox is\n"
    "kept in HOME/RECOVER. A command that is refused changes nothing.\n"
    "\n"
    "Exit status: 0 on success (for check: the index and the mailbox agree),\n"
    "1 on failure, 2 on a usage error.\n";

// Prints to standard error and leaves the exit status to main, which returns kUsage after each
// call.
void Usage() {
    std::fputs(
        "usage: mavofolder [--utf8] COMMAND [--utf8] HOME FOLDER [ARGS]\n"
        "  list HOME FOLDER             print the folder's list lines (Shift_JIS; --utf8 "
        "converts)\n"
        "  show HOME FOLDER N           print message N (counting from 0) as stored\n"
        "  append HOME FOLDER SPOOL     append the messages of a spool file\n"
        "  delete HOME FOLDER N         delete message N\n"
        "  copy HOME FOLDER N DEST      copy message N to folder DEST\n"
        "  check HOME FOLDER            compare index and mailbox (exit 0 when they agree)\n"
        "Writers wait for the folder's lock; what they mend is said on the output, and text\n"
        "cut off a damaged mailbox is kept in HOME/RECOVER. A command that is refused\n"
        "changes nothing.\n"
        "  rebuild-index HOME FOLDER    write a new index from the mailbox\n"
        "HOME and FOLDER are file-system names (UTF-8).\n",
        stderr);
    std::fputs(mavo::HelpHint("mavofolder").c_str(), stderr);
}

int Error(const std::string& what) {
    std::fprintf(stderr, "mavofolder: %s\n", what.c_str());
    // Returning the status lets main report a failure and leave in one statement.
    return kFailed;
}

// The store's reason (Shift_JIS) as the terminal shows text.
std::string Reason(const MailStore& store) {
    return mavo::ToFsName(store.LastError());
}

bool WriteOut(std::string_view s) {
    // A short write counts as failure. Since stdout is buffered, a full disk may show up no
    // earlier than the flush at the end of main.
    return std::fwrite(s.data(), 1, s.size(), stdout) == s.size();
}

// Message numbers count from 0, as in the folder.
bool ParseNumber(const char* text, int32_t count, int32_t& index) {
    char* end = nullptr;
    // strtol reports a number out of range through errno but does not clear it after success, so
    // an old value has to be removed first.
    errno = 0;
    long n = std::strtol(text, &end, 10);
    // With a count of 12, "0" to "11" pass, while "12", "-1", "3x" and the empty text are refused;
    // an empty folder refuses every number. `index` is not touched on refusal. Since `n` is below
    // an int32_t count, the cast that follows loses nothing.
    if (errno != 0 || end == text || *end != '\0' || n < 0 || n >= count) {
        return false;
    }
    index = static_cast<int32_t>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int answered = mavo::AnswerStandardOption(argc, argv, "mavofolder", kHelp);
        answered >= 0) {
        return answered;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    bool utf8 = false;
    // "--utf8" before or just after the command word.
    for (size_t at = 0; at < 2 && at < args.size();) {
        if (args[at] == "--utf8") {
            utf8 = true;
            // `at` stays where it is, because the next word has moved into this place. Looking at
            // the first two places alone leaves a later "--utf8" to be taken as an ordinary
            // argument.
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            ++at;
        }
    }
    // From here on args[0] to args[2] exist.
    if (args.size() < 3) {
        Usage();
        return kUsage;
    }
    // A reference into `args`, so the vector must not be changed any more; the option has been
    // taken out above for that reason too.
    const std::string& cmd = args[0];
    // `args` counts the command word as well: "copy HOME FOLDER N DEST" is 5. `writes` selects the
    // checks made beforehand and the read-write opening. A new command needs a row here, a branch
    // below and a line in both help texts.
    struct Shape {
        const char* name;
        size_t args;
        bool writes;
    } shapes[] = {{"list", 3, false},        {"show", 4, false}, {"append", 4, true},
                  {"delete", 4, true},       {"copy", 5, true},  {"check", 3, false},
                  {"rebuild-index", 3, true}};
    const Shape* shape = nullptr;
    for (const Shape& s : shapes) {
        if (cmd == s.name) {
            shape = &s;
        }
    }
    // The exact count is what allows args[3] and args[4] to be used below without another test.
    if (!shape || args.size() != shape->args) {
        Usage();
        return kUsage;
    }
    // The program's paths and names are Shift_JIS.
    std::string home = mavo::FromFsName(args[1]);
    // `args` keeps the words as they were typed, and the error messages quote those.
    std::string folder = mavo::FromFsName(args[2]);

    // Answered by CheckFolder alone, before a repair listener is set or a MailStore is made.
    if (cmd == "check") {
        mavo::store::FolderCheck c =
            mavo::store::CheckFolder(mavo::store::HomeLayout(home), folder);
        std::printf("mailbox: %lld bytes, %d messages\n", static_cast<long long>(c.mailboxSize),
                    c.messages);
        // Without an index there are no figures to print for it.
        if (c.indexPresent) {
            std::printf("index: %lld bytes, %d entries\n", static_cast<long long>(c.indexSize),
                        c.entries);
        }
        std::printf("%s\n", mavo::store::kFolderCheckScope);
        for (const std::string& p : c.problems) {
            std::printf("problem: %s\n", p.c_str());
        }
        std::puts(c.Consistent() ? "consistent" : "inconsistent");
        // The status says the same as the last line, so a script need not read the output.
        return c.Consistent() ? 0 : kFailed;
    }

    // What the store mends is said as it is mended, whatever comes after.
    mavo::store::SetRepairListener([](const mavo::store::FolderRepair& r) {
        std::printf("repaired %s: %s\n", mavo::ToFsName(r.folder).c_str(),
                    mavo::ToFsName(r.text).c_str());
        // Output to a file or pipe is held back in a buffer; flushing puts the repair line out
        // before any error text that follows.
        std::fflush(stdout);
    });
    // Not opened yet. Until the checks below are through it serves just to give the home's layout.
    MailStore store(home);
    const bool numbered = cmd == "show" || cmd == "delete" || cmd == "copy";
    if (shape->writes) {
        // A command that is refused changes nothing: its arguments are
        // checked against the folder read as it stands before it is opened
        // for writing (which may mend it).
        MailStore look(home);
        // `look` lives in this block alone, so it is gone before `store` opens the folder for
        // writing.
        const bool exists = look.Open(folder, MailStore::Access::ReadOnly);
        // append goes on even if the folder cannot be opened for reading; for it, the opening of
        // `store` below decides.
        if (!exists && cmd != "append") {
            return Error("cannot open folder " + args[2] + ": " + look.LastError());
        }
        // Just the validity matters here. The number that is used is parsed again from the folder
        // as finally opened.
        int32_t ignored = 0;
        if (numbered && !ParseNumber(args[3].c_str(), look.Count(), ignored)) {
            return Error("no message " + args[3] + " (the folder holds " +
                         std::to_string(look.Count()) + ")");
        }
        // Checked here because a missing spool file found later would come after the opening,
        // which may already have mended the folder.
        if (cmd == "append" && !mavo::IsRegularFile(mavo::FromFsName(args[3]))) {
            return Error("append failed: no spool file " + args[3]);
        }
        if (cmd == "copy") {
            const std::string dest = mavo::FromFsName(args[4]);
            if (!mavo::store::IsUsableFolderName(dest)) {
                return Error("copy failed: not a folder name: " + args[4]);
            }
            // The resolved names are compared, not the typed ones, so another spelling that leads
            // to the same folder is caught as well.
            if (mavo::store::ResolveFolderName(store.Layout(), dest) == look.FolderName()) {
                return Error("copy failed: a message is not copied into its own folder");
            }
        }
    }
    if (!store.Open(folder,
                    shape->writes ? MailStore::Access::ReadWrite : MailStore::Access::ReadOnly)) {
        return Error("cannot open folder " + args[2] + ": " + Reason(store));
    }
    // For a reading command the notice goes to standard error, which keeps the list or message on
    // standard output free of it.
    if (!shape->writes && store.LastRepair().Any()) {
        std::fprintf(stderr, "mavofolder: read as if mended (nothing changed): %s\n",
                     mavo::ToFsName(store.RepairText()).c_str());
    }
    // Checked again: another program may have changed the folder meanwhile.
    int32_t n = 0;
    // For commands without a message number `n` stays 0 and is not used.
    if (numbered && !ParseNumber(args[3].c_str(), store.Count(), n)) {
        return Error("no message " + args[3] + " (the folder holds " +
                     std::to_string(store.Count()) + ")");
    }

    if (cmd == "list") {
        // As the program's list shows them: through the list keys when the
        // folder has a table (their fields cut sender and subject).
        store.BuildListKeys();
        for (int32_t k = 0; k < store.Count(); ++k) {
            std::string line = store.ListLine(k);
            // ListLine returns a text and no success flag, so a failure has to be asked for after
            // each line, before the line is printed.
            if (!store.LastError().empty()) {
                return Error(Reason(store));
            }
            if (!WriteOut((utf8 ? mavo::SjisToUtf8(line) : line) + "\n")) {
                return Error("cannot write the output");
            }
        }
    } else if (cmd == "show") {
        // In pieces; converted text is cut at line ends, never inside a character.
        std::string pending;
        bool ok = store.ForEachTextPiece(n, [&](std::string_view piece) {
            if (!utf8) {
                return WriteOut(piece);
            }
            pending.append(piece);
            // The pieces "ab\ncd" and "e\nf" are written as "ab\n", then "cde\n", and "f" is left
            // for the end. Cutting at the newline byte is right in Shift_JIS because the second
            // byte of a character is never below 0x40.
            size_t cut = pending.rfind('\n');
            if (cut == std::string::npos) {
                return true;
            }
            bool w = WriteOut(mavo::SjisToUtf8(std::string_view(pending).substr(0, cut + 1)));
            // Removed even when the write failed; `w` carries the failure out of the callback.
            pending.erase(0, cut + 1);
            return w;
        });
        if (!ok) {
            return Error(Reason(store));
        }
        // A message whose last line has no newline leaves that line here, and it would be lost
        // without this write.
        if (!pending.empty() && !WriteOut(mavo::SjisToUtf8(pending))) {
            return Error("cannot write the output");
        }
    } else if (cmd == "append") {
        // The folder may hold messages already, so the number appended is a difference: 12 before
        // and 15 after prints 3.
        int32_t before = store.Count();
        if (!store.AppendSpool(mavo::FromFsName(args[3]))) {
            return Error("append failed: " + Reason(store));
        }
        std::printf("appended %d messages\n", store.Count() - before);
    } else if (cmd == "delete") {
        // `n` was checked against the count of this opened store, not just against the earlier
        // look.
        if (!store.Delete(n)) {
            return Error("delete failed: " + Reason(store));
        }
    } else if (cmd == "copy") {
        // The destination's name and its difference from the source folder were checked before the
        // store was opened for writing.
        if (!store.CopyTo(n, mavo::FromFsName(args[4]))) {
            return Error("copy failed: " + Reason(store));
        }
    } else if (cmd == "rebuild-index") {
        if (!store.RebuildIndex()) {
            return Error("rebuild failed: " + Reason(store));
        }
        std::printf("%d messages\n", store.Count());
    }
    // Lines written before may still be in the buffer, so an output that cannot take them is
    // noticed here at the latest and turned into a failure.
    if (std::fflush(stdout) != 0) {
        return Error("cannot write the output");
    }
    // Closed by hand and not left to the destructor, which has no way to pass a failure on to the
    // exit status.
    if (!store.Close()) {
        return Error(Reason(store));
    }
    return 0;
}
