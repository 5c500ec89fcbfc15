// smtpsend: submits messages through MAILNET's SMTPLOGIN, SMTPMAIL and
// SMTPLOGOUT, all on one connection, as the program sends its outbox.
//
//   smtpsend [-p PORT] [-c euc|jis|sjis] [-s SUBJECT] [-N NAME] [-S SIGNATURE]
//            [-A FILE,FILE...] [-b] [-n TIMES] HOST FROM TO BODY...
//
// Each BODY is a Shift_JIS text file sent as one message (TEXT, or MULTI
// with the files of -A attached, or BIN with -b: BODY is then encoded and
// sent as the message itself); -n sends the list that many times. SUBJECT
// and NAME are given in the terminal's UTF-8. TO may list several addresses
// separated by ",". Prints the number of messages accepted; exit status 0
// when all were accepted, 1 otherwise, 2 on a usage error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jcodec/jcodec.h"
#include "mailnet/mailnet.h"
#include "platform/command_line.h"
#include "platform/encoding.h"
#include "platform/tempfile.h"

namespace {

constexpr char kHelp[] =
    "Usage: smtpsend [-p PORT] [-c euc|jis|sjis] [-s SUBJECT] [-N NAME] [-S SIGNATURE]\n"
    "                [-A FILE,FILE...] [-b] [-n TIMES] HOST FROM TO BODY...\n"
    "Submit each BODY, a Shift_JIS text file, as one message from FROM to TO\n"
    "through the SMTP server HOST, all on one connection, as Mavo3 sends its\n"
    "outbox.\n"
    "\n"
    "  -p PORT        connect to PORT instead of the smtp service's port\n"
    "  -c CODE        the message's code: euc, jis (the default) or sjis\n"
    "  -s SUBJECT     the subject (in the terminal's UTF-8)\n"
    "  -N NAME        the sender's name (in the terminal's UTF-8)\n"
    "  -S SIGNATURE   append this signature file to each message\n"
    "  -A FILES       attach the files (separated by \",\") to each message\n"
    "  -b             send each BODY itself as an encoded file\n"
    "  -n TIMES       send the list of messages TIMES times\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "TO may list several addresses separated by \",\". Prints the number of\n"
    "messages accepted.\n"
    "\n"
    "Exit status: 0 when every message was accepted, 1 otherwise, 2 on a usage\n"
    "error.\n";

int Usage() {
    std::fprintf(stderr,
                 "usage: smtpsend [-p PORT] [-c euc|jis|sjis] [-s SUBJECT] [-N NAME] "
                 "[-S SIGNATURE]\n"
                 "                [-A FILE,FILE...] [-b] [-n TIMES] HOST FROM TO BODY...\n");
    std::fputs(mavo::HelpHint("smtpsend").c_str(), stderr);
    return mavo::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int answered = mavo::AnswerStandardOption(argc, argv, "smtpsend", kHelp);
        answered >= 0)
        return answered;
    int port = 0, times = 1;
    int16_t code = 1, type = 0;
    std::string subject, name, signature, attachments;
    bool binary = false;
    for (int opt; (opt = getopt(argc, argv, "p:c:s:N:S:A:bn:")) != -1;) {
        switch (opt) {
            case 'p':
                port = std::atoi(optarg);
                break;
            case 'c':
                if (!std::strcmp(optarg, "euc"))
                    code = 0;
                else if (!std::strcmp(optarg, "jis"))
                    code = 1;
                else if (!std::strcmp(optarg, "sjis"))
                    code = 2;
                else
                    return Usage();
                break;
            case 's':
                subject = mavo::Utf8ToSjis(optarg);
                break;
            case 'N':
                name = mavo::Utf8ToSjis(optarg);
                break;
            case 'S':
                signature = mavo::FromFsName(optarg);
                break;
            case 'A':
                attachments = mavo::FromFsName(optarg);
                break;
            case 'b':
                binary = true;
                break;
            case 'n':
                times = std::atoi(optarg);
                break;
            default:
                return Usage();
        }
    }
    if (argc - optind < 4 || times < 1)
        return Usage();
    if (port > 0 && SETSERVICEPORT("smtp", static_cast<uint16_t>(port)) != 0)
        return Usage();
    const char* host = argv[optind];
    std::string from = argv[optind + 1], to = argv[optind + 2];
    std::vector<std::string> bodies;
    for (int i = optind + 3; i < argc; ++i)
        bodies.push_back(mavo::FromFsName(argv[i]));

    // Attachments are encoded once, as the compose window does before sending.
    mavo::TempFile encoded;
    if (!attachments.empty()) {
        type = 2;
        if (!encoded.Create("mavo") ||
            MIME_FILEENCODE(nullptr, attachments.c_str(), encoded.Path().c_str()) != 1)
            return 1;
    }
    std::vector<mavo::TempFile> binaries;
    if (binary) {
        type = 1;
        for (std::string& b : bodies) {
            binaries.emplace_back("mavo");
            if (!binaries.back().Valid() ||
                MIME_FILEENCODE(nullptr, b.c_str(), binaries.back().Path().c_str()) != 1)
                return 1;
            b = binaries.back().Path();
        }
    }

    INITWINSOCKDLL(1, 1);
    int16_t slot = INITSOCKCTRL("", "", host);
    if (slot < 0)
        return mavo::kExitFailure;
    int sent = 0, total = 0;
    if (SMTPLOGIN(slot, nullptr) == 0) {
        for (int t = 0; t < times; ++t) {
            for (const std::string& body : bodies) {
                MailRecord rec{from.c_str(),
                               to.c_str(),
                               "",
                               "",
                               "",
                               name.c_str(),
                               subject.c_str(),
                               body.c_str(),
                               signature.empty() ? nullptr : signature.c_str(),
                               type == 2 ? encoded.Path().c_str() : nullptr,
                               code,
                               type};
                ++total;
                if (SMTPMAIL(slot, nullptr, &rec, "smtpsend (Mavo3)") == 0)
                    ++sent;
            }
        }
        SMTPLOGOUT(slot);
    } else {
        total = times * static_cast<int>(bodies.size());
    }
    ENDSOCKCTRL(slot);
    ENDWINSOCKDLL();
    std::printf("%d\n", sent);
    return sent == total ? 0 : 1;
}
