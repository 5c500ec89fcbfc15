// receive_inbox: one receive as the program's receive command makes it, for
// the whole-process comparison in compare_receive.py: the receive session
// (journal, append of the spool to "受信ﾄﾚｲ" with its index) around POPREAD
// with unique ids into the spool.
//
//   receive_inbox HOME PORT USER [tls CAFILE]
//
// The password comes from MAVO_PASSWORD. With "tls" the connection is POP3S
// with CAFILE as an extra trust anchor. HOME is created when missing; the
// known-ids file is kept in HOME too. Prints one line of seconds:
//   "login L fetch F store S messages N"
// L is a POPREAD without spool (connection, TLS handshake, login and STAT),
// F the POPREAD into the spool, S the journal's finish (append and index).
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mailnet/mailnet.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/receive_session.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 6 && !std::strcmp(argv[4], "tls"))) {
        std::fprintf(stderr, "usage: receive_inbox HOME PORT USER [tls CAFILE]\n");
        return 2;
    }
    const char* password = std::getenv("MAVO_PASSWORD");
    std::string home = argv[1];
    if (!home.ends_with('/'))
        home += '/';
    ::mkdir(home.c_str(), 0700);
    ::mkdir((home + "FORDER").c_str(), 0700);
    SETSERVICEPORT("pop3", static_cast<uint16_t>(std::atoi(argv[2])));
    if (argc == 6) {
        SETSERVICESECURITY("pop3", 2);
        if (SETTRUSTANCHORFILE(argv[5]) != 0)
            return 1;
    }
    const int16_t slot = INITSOCKCTRL(argv[3], password ? password : "", "127.0.0.1");
    if (slot < 0)
        return 1;

    Clock::time_point t = Clock::now();
    if (POPREAD(slot, nullptr, nullptr, 0, 0, nullptr) < 0)
        return 1;
    const double login = Since(t);

    const std::string known = home + "known.uid";
    mavo::store::MailStore inbox(home);
    mavo::store::ReceiveSession session(home, known, false);
    t = Clock::now();
    if (session.Begin(inbox) != mavo::store::ReceiveSession::Start::kReady)
        return 1;
    SETPOPUIDLFILES(slot, known.c_str(), session.TakenPath().c_str());
    int16_t left = 0;
    const int16_t n = POPREAD(slot, nullptr, session.SpoolPath().c_str(), 0, 0, &left);
    const double fetch = Since(t);
    ENDSOCKCTRL(slot);

    t = Clock::now();
    session.Finish(inbox, n, -1, false);
    if (!session.Filed())
        return 1;
    const double store = Since(t);
    std::printf("login %.6f fetch %.6f store %.6f messages %d\n", login, fetch, store,
                session.Appended());
    return n < 0 ? 1 : 0;
}
