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
#include "platform/encoding.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: popfetch [-p PORT] [-d] [-a | -r] [-n] HOST USER SPOOL\n"
                 "       (password in MAVO_PASSWORD)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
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
