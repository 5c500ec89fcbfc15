// imap_sync_inbox: one synchronisation of an IMAP inbox into "受信ﾄﾚｲ" of a
// home directory, as the program's receive command makes it for an IMAP
// account, for the whole-process comparison in compare_imap.py.
//
//   imap_sync_inbox HOME PORT USER
//
// The password comes from MAVO_PASSWORD; the connection is in the clear on
// 127.0.0.1. HOME and its "FORDER" are created when missing. Prints one
// line: "login L sync S messages N" (seconds; N the messages that arrived).
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mailnet/imap.h"
#include "mailnet/mailnet.h"
#include "mavo3/store/imap_sync.h"
#include "platform/encoding.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: imap_sync_inbox HOME PORT USER\n");
        return 2;
    }
    const char* password = std::getenv("MAVO_PASSWORD");
    std::string home = argv[1];
    if (!home.ends_with('/'))
        home += '/';
    ::mkdir(home.c_str(), 0700);
    ::mkdir((home + "FORDER").c_str(), 0700);
    const int16_t slot = INITSOCKCTRL(argv[3], password ? password : "", "127.0.0.1");
    if (slot < 0)
        return 1;
    mailnet::imap::Options options;
    options.port = static_cast<uint16_t>(std::atoi(argv[2]));
    options.auth = 2;

    Clock::time_point t = Clock::now();
    mailnet::imap::Session session;
    if (session.Open(slot, options, nullptr).cause != mailnet::Cause::kNone)
        return 1;
    const double login = Since(t);
    t = Clock::now();
    mavo::store::ImapSync sync(home, std::string(argv[3]) + "@127.0.0.1",
                               {{mavo::Utf8ToSjis("受信ﾄﾚｲ"), "INBOX"}});
    mavo::store::ImapSyncOutcome o = sync.Run(session);
    const double took = Since(t);
    session.Logout();
    ENDSOCKCTRL(slot);
    if (!o.Ok()) {
        std::fprintf(stderr, "imap_sync_inbox: %s (cause %d)\n", o.localError.c_str(),
                     static_cast<int>(o.failure.cause));
        return 1;
    }
    std::printf("login %.6f sync %.6f messages %d\n", login, took, o.arrived);
    return 0;
}
