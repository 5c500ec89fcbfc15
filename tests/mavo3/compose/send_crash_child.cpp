// The process the outbox crash test kills: sends the outbox of HOME to the
// SMTP server on 127.0.0.1:PORT, holding back messages of unknown delivery.
//
//   send_crash_child HOME PORT
#include <cstdio>
#include <cstdlib>

#include "mavo3/compose/send_engine.h"

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    SETSERVICEPORT("smtp", static_cast<uint16_t>(std::atoi(argv[2])));
    int16_t slot = INITSOCKCTRL("", "", "127.0.0.1");
    if (slot < 0)
        return 2;
    mavo::compose::MailnetSmtp smtp(slot, nullptr);
    mavo::compose::SendAllOptions o;
    o.home = argv[1];
    o.fromAddress = "crash@example.jp";
    mavo::compose::SendAllResult r = mavo::compose::SendAll(smtp, o);
    ENDSOCKCTRL(slot);
    std::printf("%d\n", r.sent);
    return r.status == mavo::compose::SendAllResult::Status::kDone ? 0 : 1;
}
