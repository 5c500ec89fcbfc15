// jconv: the JCODEC conversions from the command line, for scripts and for
// whole-process speed comparisons with nkf, iconv, base64 and uudecode.
//
//   jconv -S|-E|-J -s|-e|-j [IN [OUT]]   convert (from Shift_JIS, EUC-JP, JIS
//                                         to Shift_JIS, EUC-JP, JIS)
//   jconv --guess [IN]                    print the kanji code of the text
//   jconv --base64-encode IN[,IN...] OUT  MIME_FILEENCODE
//   jconv --base64-decode IN OUT          MIME_FILEDECODE
//   jconv --uudecode IN OUT               UU_FILEDECODE
//
// IN "-" or absent is standard input, OUT "-" or absent standard output.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"
#include "platform/command_line.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace {

// Bytes of input that Convert takes per round, 1 MiB, which keeps the buffers at a fixed size
// however long the text is.
constexpr size_t kBlock = 1 << 20;

// The short form for a wrong call; kHelp is the long one. A new option has to be entered in both
// and in main.
constexpr char kUsage[] =
    "usage: jconv -S|-E|-J -s|-e|-j [IN [OUT]]\n"
    "       jconv --guess [IN]\n"
    "       jconv --base64-encode IN[,IN...] OUT\n"
    "       jconv --base64-decode IN OUT\n"
    "       jconv --uudecode IN OUT\n";

// The command-line test expects the opening "Usage: jconv " and the texts "--version" and "Exit
// status:" to stay.
constexpr char kHelp[] =
    "Usage: jconv -S|-E|-J -s|-e|-j [IN [OUT]]\n"
    "  or:  jconv --guess [IN]\n"
    "  or:  jconv --base64-encode IN[,IN...] OUT\n"
    "  or:  jconv --base64-decode IN OUT\n"
    "  or:  jconv --uudecode IN OUT\n"
    "Convert Japanese text between Shift_JIS, EUC-JP and ISO-2022-JP, tell which of\n"
    "them a text is written in, and encode or decode attachment files.\n"
    "\n"
    "  -S, -E, -J         the input is Shift_JIS, EUC-JP or ISO-2022-JP\n"
    "  -s, -e, -j         write Shift_JIS, EUC-JP or ISO-2022-JP\n"
    "      --guess        print the code of the text: Shift_JIS, EUC-JP or\n"
    "                     ISO-2022-JP\n"
    "      --base64-encode  encode the files (separated by \",\") into one file of\n"
    "                     sections: name line, base64 lines, empty line\n"
    "      --base64-decode  decode a file of base64 lines\n"
    "      --uudecode     decode the uuencoded section of a text\n"
    "      --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "IN absent or \"-\" is standard input, OUT absent or \"-\" standard output.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read, written or decoded,\n"
    "2 on a usage error.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    std::fputs(mavo::HelpHint("jconv").c_str(), stderr);
    return mavo::kExitUsage;
}

bool IsStandard(const char* path) {
    // The null test must come first, since strcmp may not be given a null pointer.
    return path == nullptr || std::strcmp(path, "-") == 0;
}

// Standard input for "-" or no path (left open), else the file, held by `owned`.
int OpenIn(const char* path, mavo::UniqueFd& owned) {
    if (IsStandard(path))
        return 0;
    // `owned` belongs to the caller and has to outlive the use of the returned number. Callers
    // take a negative number as failure.
    owned.Reset(::open(path, O_RDONLY | O_CLOEXEC));
    return owned.Get();
}

// Standard output for "-" or no path (left open), else the file, held by `owned`.
int OpenOut(const char* path, mavo::UniqueFd& owned) {
    if (IsStandard(path))
        return 1;
    // An existing file is emptied at this point, before anything has been converted.
    owned.Reset(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    return owned.Get();
}

// The conversion steps from one code to another, through Shift_JIS.
std::vector<jcodec::Conversion> Plan(char from, char to) {
    using C = jcodec::Conversion;
    // Capital letters name the source and small ones the target. 'E' to 'j' gives kEucToSjis, then
    // kSjisToJis; 'S' to 'e' gives one step. 'S' to 's' gives none, which makes Convert copy the
    // text unchanged, while 'E' to 'e' goes to Shift_JIS and back.
    std::vector<C> steps;
    if (from == to)
        return steps;
    if (from == 'E')
        steps.push_back(C::kEucToSjis);
    if (from == 'J')
        steps.push_back(C::kJisToSjis);
    if (to == 'e')
        steps.push_back(C::kSjisToEuc);
    if (to == 'j')
        steps.push_back(C::kSjisToJis);
    return steps;
}

// The whole input, mapped when it is a regular file, else read.
class Input {
  public:
    bool Load(const char* path) {
        // The descriptor is needed just while loading, because a mapping stays valid after its
        // file is closed.
        mavo::UniqueFd owned;
        int fd = OpenIn(path, owned);
        if (fd < 0)
            return false;
        struct stat st;
        // mmap refuses a length of 0, so an empty file is read instead, as are pipes and
        // terminals, which have no fixed size.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            size_ = static_cast<size_t>(st.st_size);
            void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            // A failed mapping is not an error: control falls through to reading the file.
            if (p != MAP_FAILED) {
                map_ = p;
                return true;
            }
        }
        bool ok = mavo::ReadAllFd(fd, copy_);
        size_ = copy_.size();
        return ok;
    }
    ~Input() {
        // `map_` is set after a successful mmap alone, and then `size_` is still the length that
        // was mapped.
        if (map_ != nullptr)
            munmap(map_, size_);
    }
    std::string_view View() const {
        // The view points into the mapping or into `copy_`, without copying the text, so it must
        // not be used after the Input is gone.
        return map_ ? std::string_view(static_cast<const char*>(map_), size_) : copy_;
    }

  private:
    void* map_ = nullptr;
    size_t size_ = 0;
    std::string copy_;
};

// Sends the input block by block through the steps of Plan and writes what the last step yields.
// Returns the exit status: 0, or 1 after naming the file that failed.
int Convert(char from, char to, const char* inPath, const char* outPath) {
    Input in;
    if (!in.Load(inPath)) {
        std::perror(inPath ? inPath : "stdin");
        return 1;
    }
    mavo::UniqueFd owned;
    // Opened after the input has been loaded, so an input that cannot be read leaves an existing
    // output file as it was.
    const int out = OpenOut(outPath, owned);
    if (out < 0) {
        // `outPath` is not null here: without a path OpenOut returns 1, which is not a failure.
        std::perror(outPath);
        return 1;
    }
    // One stream for each step, kept for the whole text and not made anew for each block, so
    // Finish is due once, at the end.
    std::vector<jcodec::KanjiStream> streams;
    for (jcodec::Conversion c : Plan(from, to))
        streams.emplace_back(c);
    // Each step writes at most 3 x + 5 bytes of what it reads.
    std::vector<std::vector<char>> stage(streams.size());
    // The buffers are sized once for a full block and used again in each round.
    size_t room = kBlock;
    for (size_t i = 0; i < streams.size(); ++i) {
        room = streams[i].MaxOutput(room);
        stage[i].resize(room + jcodec::KanjiStream::kMaxFinishOutput);
    }
    std::string_view text = in.View();
    for (size_t at = 0;; at += kBlock) {
        // A text of exactly 2 MiB takes two rounds, as the second already reaches the end. An
        // empty text takes one, with an empty piece, so the streams are still finished.
        bool end = at + kBlock >= text.size();
        std::string_view piece = text.substr(at < text.size() ? at : text.size(), kBlock);
        const char* data = piece.data();
        size_t n = piece.size();
        // `data` and `n` start as the piece of input and after each step become that step's
        // output. With no steps the piece itself is written.
        for (size_t i = 0; i < streams.size(); ++i) {
            size_t w = streams[i].Convert(std::string_view(data, n), stage[i].data());
            // The rest a step still holds is added behind its output before the next step runs, so
            // that it passes through the later steps too. Finishing all the streams after this
            // loop would lose that.
            if (end)
                w += streams[i].Finish(stage[i].data() + w);
            data = stage[i].data();
            n = w;
        }
        if (!mavo::WriteAllFd(out, data, n)) {
            std::perror(outPath ? outPath : "stdout");
            return 1;
        }
        if (end)
            return 0;
    }
}

// Prints one of three names. There is no "unknown": text without JIS escapes for which
// CheckEucOrSjis returns anything but 2 is reported as EUC-JP.
int Guess(const char* path) {
    Input in;
    if (!in.Load(path)) {
        std::perror(path ? path : "stdin");
        return 1;
    }
    std::string_view text = in.View();
    // Callers of the guesser decide JIS themselves by its escape sequences.
    const char* name;
    // These two sequences switch ISO-2022-JP text to two-byte kanji. The whole text is searched,
    // so a first kanji far down is found too.
    if (text.find("\x1B$B") != std::string_view::npos ||
        text.find("\x1B$@") != std::string_view::npos)
        name = "ISO-2022-JP";
    else if (jcodec::CheckEucOrSjis(text) == 2)
        name = "Shift_JIS";
    else
        name = "EUC-JP";
    std::printf("%s\n", name);
    return 0;
}

int FileMode(int16_t (*fn)(MAVO_HWND, const char*, const char*), const char* in, const char* out) {
    // The library functions report success as 1, which has to be turned into exit status 0. The
    // null window stands for having none.
    return fn(nullptr, in, out) == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A negative answer means that no standard option was given. This comes first so that "--help"
    // is not taken for a mode below.
    if (const int answered = mavo::AnswerStandardOption(argc, argv, "jconv", kHelp); answered >= 0)
        return answered;
    if (argc < 2)
        return Usage();
    std::string_view mode = argv[1];
    // A mode with the wrong number of arguments is not refused here but falls through: "--guess a
    // b" stops the option loop at once, leaves `from` at 0 and ends in Usage.
    if (mode == "--guess" && argc <= 3)
        return Guess(argc == 3 ? argv[2] : nullptr);
    if (mode == "--base64-encode" && argc == 4)
        return FileMode(MIME_FILEENCODE, argv[2], argv[3]);
    if (mode == "--base64-decode" && argc == 4)
        return FileMode(MIME_FILEDECODE, argv[2], argv[3]);
    if (mode == "--uudecode" && argc == 4)
        return FileMode(UU_FILEDECODE, argv[2], argv[3]);
    char from = 0, to = 0;
    int at = 1;
    // Takes arguments of exactly a dash and one character. A lone "-" ends the options, since it
    // means standard input. The tests go from left to right, so no character behind the end of a
    // short argument is read. A repeated letter replaces the earlier one: "-S -E -j" converts from
    // EUC-JP.
    for (; at < argc && argv[at][0] == '-' && argv[at][1] != '\0' && argv[at][2] == '\0'; ++at) {
        char c = argv[at][1];
        if (c == 'S' || c == 'E' || c == 'J')
            from = c;
        else if (c == 's' || c == 'e' || c == 'j')
            to = c;
        else
            return Usage();
    }
    // `at` is now the first operand. For "jconv -S -e a b" argc is 5 and `at` is 3, which leaves
    // the two allowed.
    if (from == 0 || to == 0 || argc - at > 2)
        return Usage();
    // A missing operand is passed as null, which OpenIn and OpenOut take as the standard stream.
    return Convert(from, to, at < argc ? argv[at] : nullptr,
                   at + 1 < argc ? argv[at + 1] : nullptr);
}
