// popfetch: fetches mail from a POP3 server into a spool file through
// MAILNET's POPREAD, as the program's receive command does.
//
//   popfetch [-p PORT] [-d] [-a | -r] [-n] HOST USER SPOOL
//
// The password comes from the environment variable MAVO_PASSWORD (never
// from the command line, where other users could read it).
//   -d  delete fetched messages on the server
//   -a  fetch messages marked read too        -r  delete messages marked read
//   -n  only count the messages (SPOOL is not written)
// Prints "<messages on the server> <messages left>" (at most 32767 each);
// exit status 0 on success, 1 on failure (a failed fetch included), 2 on a
// usage error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mailnet/mailnet.h"
#include "platform/command_line.h"
#include "platform/encoding.h"

namespace {

constexpr char kHelp[] =
    "Usage: popfetch [-p PORT] [-d] [-a | -r] [-n] HOST USER SPOOL\n"
    "Fetch the mail of USER from the POP3 server HOST into the spool file SPOOL,\n"
    "converted to Shift_JIS, as Mavo3's receive command does.\n"
    "\n"
    "  -p PORT      connect to PORT instead of the pop3 service's port\n"
    "  -d           delete the fetched messages on the server\n"
    "  -a           fetch the messages marked read too\n"
    "  -r           delete the messages marked read on the server\n"
    "  -n           only count the messages (SPOOL is not written)\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "The password is read from the environment variable MAVO_PASSWORD, never from\n"
    "the command line. Prints the number of messages on the server and the number\n"
    "left there (at most 32767 each).\n"
    "\n"
    "Exit status: 0 on success, 1 on failure (a failed fetch included), 2 on a\n"
    "usage error.\n";

int Usage() {
    std::fprintf(stderr,
                 "usage: popfetch [-p PORT] [-d] [-a | -r] [-n] HOST USER SPOOL\n"
                 "       (password in MAVO_PASSWORD)\n");
    std::fputs(mavo::HelpHint("popfetch").c_str(), stderr);
    return mavo::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int answered = mavo::AnswerStandardOption(argc, argv, "popfetch", kHelp);
        answered >= 0)
        return answered;
    int port = 0;
    int16_t deleteFlag = 0, readMode = 0;
    bool countOnly = false;
    for (int opt; (opt = getopt(argc, argv, "p:darn")) != -1;) {
        switch (opt) {
            case 'p':
                port = std::atoi(optarg);
                break;
            case 'd':
                deleteFlag = 1;
                break;
            case 'a':
                readMode = 1;
                break;
            case 'r':
                readMode = 2;
                break;
            case 'n':
                countOnly = true;
                break;
            default:
                return Usage();
        }
    }
    if (argc - optind != 3)
        return Usage();
    const char* password = std::getenv("MAVO_PASSWORD");
    if (!password)
        password = "";
    if (port > 0 && SETSERVICEPORT("pop3", static_cast<uint16_t>(port)) != 0)
        return Usage();

    INITWINSOCKDLL(1, 1);
    int16_t slot = INITSOCKCTRL(argv[optind + 1], password, argv[optind]);
    if (slot < 0) {
        std::fprintf(stderr, "popfetch: user, password or host longer than 64 bytes\n");
        return 2;
    }
    // The spool is named as the program names files: Shift_JIS.
    std::string spool = mavo::FromFsName(argv[optind + 2]);
    int16_t count = 0;
    int16_t n =
        POPREAD(slot, nullptr, countOnly ? nullptr : spool.c_str(), deleteFlag, readMode, &count);
    ENDSOCKCTRL(slot);
    ENDWINSOCKDLL();
    if (n == -2) {
        std::fprintf(stderr,
                     "popfetch: the fetch failed; the spool holds the messages that arrived "
                     "whole, the server deleted none\n");
        return 1;
    }
    if (n < 0) {
        std::fprintf(stderr, "popfetch: no connection, login refused or no count\n");
        return 1;
    }
    std::printf("%d %d\n", n, count);
    return 0;
}
