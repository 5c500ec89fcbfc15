// The exported C functions: names, the slot table and the extensions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "mailnet/mailnet.h"

namespace {

TEST(MailnetAbi, EveryExportIsFoundByName) {
    std::string path = std::string(MAVO_BINARY_DIR) + "/lib/libmailnet.so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name :
         {"INITWINSOCKDLL",  "ENDWINSOCKDLL",      "INITSOCKCTRL",   "POPREAD",
          "FTPTEXTFILE",     "SMTPLOGIN",          "SMTPMAIL",       "SMTPLOGOUT",
          "ENDSOCKCTRL",     "SETSERVICEPORT",     "SETSOCKTIMEOUT", "SETPROGRESSCALLBACK",
          "SETPOPUIDLFILES", "SETSERVICESECURITY", "SETSMTPAUTH",    "SETAPOP",
          "SETCERTPINFILE",  "SETTRUSTANCHORFILE", "SMTPMAILID",     "PROBESTARTTLS",
          "COPYSOCKCTRL"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // Nothing of the inside leaves the library.
    EXPECT_EQ(dlsym(lib, "_ZN7mailnet5SlotsEv"), nullptr);
    dlclose(lib);
}

TEST(MailnetAbi, SocketServiceVersionHandshake) {
    struct Row {
        int16_t minor, major;
        int16_t result;
    } rows[] = {
        {1, 1, 0},              // what the program asks for
        {0, 1, 0},              // older versions are offered too
        {2, 2, 0},              // the highest version the service offers
        {3, 2, -1},             // newer than the service offers
        {3, 0, -1}, {0, 3, 0},  // the word compared has the minor version high
    };
    for (const Row& r : rows) {
        int16_t got = INITWINSOCKDLL(r.minor, r.major);
        EXPECT_EQ(got, r.result) << r.minor << "." << r.major;
        if (got == 0) {
            EXPECT_EQ(ENDWINSOCKDLL(), 0);
        }
    }
    // Stopping a service that was not started fails.
    EXPECT_EQ(ENDWINSOCKDLL(), -1);
}

TEST(MailnetAbi, SlotsAreLimitedToEightAndReused) {
    int16_t slots[8];
    for (int i = 0; i < 8; ++i) {
        slots[i] = INITSOCKCTRL("user", "pass", "127.0.0.1");
        EXPECT_EQ(slots[i], i);
    }
    EXPECT_EQ(INITSOCKCTRL("user", "pass", "127.0.0.1"), -1) << "a ninth slot";
    EXPECT_EQ(ENDSOCKCTRL(3), 0);
    EXPECT_EQ(INITSOCKCTRL("other", "", "localhost"), 3) << "the first free slot is taken";
    for (int16_t s : slots)
        EXPECT_EQ(ENDSOCKCTRL(s), 0);
    // Ending a free or invalid slot is harmless, and neither can be copied.
    EXPECT_EQ(COPYSOCKCTRL(5), -1);
    EXPECT_EQ(COPYSOCKCTRL(-1), -1);
    EXPECT_EQ(ENDSOCKCTRL(5), 0);
    EXPECT_EQ(ENDSOCKCTRL(-1), 0);
    EXPECT_EQ(ENDSOCKCTRL(99), 0);
}

TEST(MailnetAbi, AccountTextsLongerThan64AreRefused) {
    std::string s64(64, 'h'), s65(65, 'h');
    struct Row {
        const char *user, *pass, *host;
        bool ok;
    } rows[] = {
        {s64.c_str(), s64.c_str(), s64.c_str(), true},
        {"u", "p", s65.c_str(), false},
        {s65.c_str(), "p", "h", false},
        {"u", s65.c_str(), "h", false},
        {"u", "", "h", true},  // SMTP-only slots have an empty password
        {nullptr, "p", "h", false},
    };
    for (const Row& r : rows) {
        int16_t slot = INITSOCKCTRL(r.user, r.pass, r.host);
        EXPECT_EQ(slot >= 0, r.ok) << (r.host ? r.host : "(null)");
        if (slot >= 0)
            ENDSOCKCTRL(slot);
    }
}

TEST(MailnetAbi, OperationsOnAFreeSlotFailSilently) {
    // No message box service is expected to be used: the headless one would
    // print, and the results tell the rest.
    int16_t count = 7;
    EXPECT_EQ(POPREAD(2, nullptr, nullptr, 0, 0, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SMTPLOGIN(2, nullptr), -1);
    MailRecord rec{};
    EXPECT_EQ(SMTPMAIL(2, nullptr, &rec, nullptr), -1);
    SMTPLOGOUT(2);
    EXPECT_EQ(FTPTEXTFILE(2, nullptr, "a", "/tmp/x"), -1);
    EXPECT_EQ(POPREAD(-3, nullptr, nullptr, 0, 0, nullptr), -1);
}

TEST(MailnetAbi, ServicePortsAndTimeOut) {
    EXPECT_EQ(SETSERVICEPORT("smtp", 2525), 0);
    EXPECT_EQ(SETSERVICEPORT("pop3", 1110), 0);
    EXPECT_EQ(SETSERVICEPORT("ftp", 2121), 0);
    EXPECT_EQ(SETSERVICEPORT("SMTP", 25), -1) << "names are case-sensitive";
    EXPECT_EQ(SETSERVICEPORT("imap", 143), -1);
    EXPECT_EQ(SETSERVICEPORT(nullptr, 25), -1);
    EXPECT_EQ(SETSERVICEPORT("smtp", 0), -1);
    EXPECT_EQ(SETSOCKTIMEOUT(1500), 0);
    EXPECT_EQ(SETSOCKTIMEOUT(0), -1);
    EXPECT_EQ(SETSOCKTIMEOUT(-5), -1);
}

}  // namespace
