// outbox_send: fills an outbox, or sends it as command 32774 does, for the
// whole-process comparison in compare_outbox.py.
//
//   outbox_send fill HOME COUNT SEED [utf8]
//                                      queue COUNT messages of 2-20 KB; with
//                                      utf8 the same sizes of text that goes
//                                      as UTF-8 (emoji and IBM extensions)
//   outbox_send send HOME PORT         SendAll to 127.0.0.1:PORT
//   outbox_send send HOME PORT tls CAFILE USER
//                                      the same with STARTTLS (CAFILE as an
//                                      extra trust anchor) and AUTH as USER,
//                                      the password from MAVO_PASSWORD
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "mailnet/mailnet.h"
#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/send_engine.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/tempfile.h"

namespace {

int Fill(const std::string& home, int count, unsigned seed, bool utf8) {
    std::mt19937 rng(seed);
    const std::string line =
        utf8 ? std::string("髙橋さんの資料を送ります。①をご確認ください🍣 Meeting")
             : mavo::Utf8ToSjis("会議の資料を送ります。ご確認ください。Meeting notes");
    mavo::TempFile body("mavo");
    for (int n = 0; n < count; ++n) {
        size_t size = 2048 + rng() % (18 * 1024);
        std::string text;
        while (text.size() < size)
            text += line + "\n";
        mavo::File f;
        if (!f.OpenFs(body.Path(), mavo::File::kWriteText) || !f.Write(text) || !f.Close())
            return 1;
        mavo::compose::OutboxFields fields;
        fields.utf8 = utf8;
        fields.subject =
            (utf8 ? std::string("髙橋さんの会議🍣 ") : mavo::Utf8ToSjis("会議のお知らせ ")) +
            std::to_string(n);
        fields.to = "to@example.com";
        if (!f.OpenFs(body.Path(), mavo::File::kReadText))
            return 1;
        if (!mavo::compose::WriteOutbox(home, fields, {"", "from@example.com", false}, f))
            return 1;
    }
    return 0;
}

int Send(const std::string& home, int port, const char* caFile, const char* user) {
    SETSERVICEPORT("smtp", static_cast<uint16_t>(port));
    const char* password = "";
    if (caFile) {
        SETSERVICESECURITY("smtp", 1);
        SETSMTPAUTH(1);
        if (SETTRUSTANCHORFILE(caFile) != 0)
            return 1;
        if (const char* p = std::getenv("MAVO_PASSWORD"))
            password = p;
    }
    int16_t slot = INITSOCKCTRL(user ? user : "", password, "127.0.0.1");
    if (slot < 0)
        return 1;
    mavo::compose::MailnetSmtp smtp(slot, nullptr);
    mavo::compose::SendAllOptions o;
    o.home = home;
    o.fromAddress = "from@example.com";
    mavo::compose::SendAllResult r = mavo::compose::SendAll(smtp, o);
    ENDSOCKCTRL(slot);
    std::printf("%d\n", r.sent);
    return r.status == mavo::compose::SendAllResult::Status::kDone && r.refused == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 5 || (argc == 6 && !std::strcmp(argv[5], "utf8"))) &&
        !std::strcmp(argv[1], "fill"))
        return Fill(argv[2], std::atoi(argv[3]), static_cast<unsigned>(std::atoi(argv[4])),
                    argc == 6);
    if (argc == 4 && !std::strcmp(argv[1], "send"))
        return Send(argv[2], std::atoi(argv[3]), nullptr, nullptr);
    if (argc == 7 && !std::strcmp(argv[1], "send") && !std::strcmp(argv[4], "tls"))
        return Send(argv[2], std::atoi(argv[3]), argv[5], argv[6]);
    std::fprintf(stderr,
                 "usage: outbox_send fill HOME COUNT SEED [utf8] | send HOME PORT [tls CAFILE "
                 "USER]\n");
    return 2;
}
