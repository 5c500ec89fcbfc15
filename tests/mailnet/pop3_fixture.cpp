/*
 * Runs a private dovecot on loopback ports. Seed stores messages as maildir files whose names
 * carry their number, and Remaining reads those numbers back to show which messages are left.
 * Start chooses the ports and hands over to Restart, which writes the configuration from the
 * members and launches the server. Because ports are chosen only in Start, TLS and IMAP must be
 * asked for before it; later restarts keep the ports and the mail.
 */
#include "pop3_fixture.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace mailnet::testing {
namespace {

// A uid without an account entry, as can happen in a container, yields its decimal number instead
// of a name.
std::string UserName(uid_t uid) {
    passwd* pw = getpwuid(uid);
    return pw ? pw->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    group* gr = getgrgid(gid);
    return gr ? gr->gr_name : std::to_string(gid);
}

// Only root may give files away, so for other users the tree keeps its owner. The iterator does
// not visit the root directory itself, hence the separate chown.
void ChownTree(const fs::path& root, unsigned uid, unsigned gid) {
    if (geteuid() != 0)
        return;
    chown(root.c_str(), uid, gid);
    for (const auto& e : fs::recursive_directory_iterator(root))
        chown(e.path().c_str(), uid, gid);
}

}  // namespace

Pop3Server::Pop3Server() {
    // dovecot refuses to run mail processes as root: as root the mailboxes
    // belong to the unprivileged "dovecot" account, otherwise to us.
    mailUid_ = geteuid();
    mailGid_ = getegid();
    if (mailUid_ == 0) {
        if (passwd* pw = getpwnam("dovecot")) {
            mailUid_ = pw->pw_uid;
            mailGid_ = pw->pw_gid;
        }
        // The mail processes must reach the maildirs below the directory.
        chmod(dir_.Path().c_str(), 0711);
    }
}

Pop3Server::~Pop3Server() {
    // The server ends while dir_, which holds its configuration, mail and logs, still exists.
    process_.Stop();
}

void Pop3Server::Seed(const std::string& user, const std::vector<std::string>& messages) {
    fs::path md = fs::path(dir_.Path()) / "mail" / user / "Maildir";
    for (const char* sub : {"cur", "new", "tmp"})
        fs::create_directories(md / sub);
    int n = 0;
    for (const std::string& m : messages) {
        ++n;
        // Increasing names keep the seeded order as the server's order.
        std::ostringstream name;
        // Message 10 becomes "1000000010.M10P1.mavotest:2,". The large base keeps the number of
        // digits equal, so 10 sorts after 9 by name too. Remaining finds the 10 between ".M" and
        // "P", ahead of the flags after ":2,", which may change. Each call counts from 1 again, so
        // a second Seed for a user overwrites files that still have the same name.
        name << (1000000000 + n) << ".M" << n << "P1.mavotest:2,";
        std::ofstream out(md / "cur" / name.str(), std::ios::binary);
        out.write(m.data(), static_cast<std::streamsize>(m.size()));
    }
    ChownTree(fs::path(dir_.Path()) / "mail", mailUid_, mailGid_);
}

bool Pop3Server::Start() {
    port_ = mavo::testing::FreeLoopbackPort();
    const bool tls = !cert_.empty();
    // Nothing listens on the chosen ports until Restart, so a port found free could turn up twice;
    // the loop draws again until it differs from those already taken. Unused ports are 0 and do no
    // harm here.
    auto another = [&] {
        uint16_t p;
        do
            p = mavo::testing::FreeLoopbackPort();
        while (p == port_ || p == tlsPort_ || p == imapPort_);
        return p;
    };
    if (tls)
        tlsPort_ = another();
    if (imap_)
        imapPort_ = another();
    if (imap_ && tls)
        imapTlsPort_ = another();
    return Restart();
}

bool Pop3Server::Restart() {
    // Frees the ports before the new process binds the same ones.
    process_.Stop();
    const std::string& d = dir_.Path();
    const bool tls = !cert_.empty();
    const std::string addresses = ipv6_ ? "127.0.0.1, ::1" : "127.0.0.1";
    fs::create_directories(d + "/run");
    fs::create_directories(d + "/state");
    fs::create_directories(d + "/mail");
    ChownTree(fs::path(d) / "mail", mailUid_, mailGid_);
    bool root = geteuid() == 0;
    // Without root dovecot cannot switch accounts, so each of its roles is given the current user
    // and group. With root the usual separate accounts are named.
    std::string internalUser = root ? "dovecot" : UserName(geteuid());
    std::string internalGroup = root ? "dovecot" : GroupName(getegid());
    std::string loginUser = root ? "dovenull" : UserName(geteuid());
    std::ofstream conf(d + "/dovecot.conf");
    conf << "base_dir = " << d << "/run\n"
         << "state_dir = " << d << "/state\n"
         << "log_path = " << d << "/dovecot.log\n"
         << "protocols = pop3" << (imap_ ? " imap" : "") << "\n"
         << "listen = " << addresses << "\n";
    if (tls)
        conf << "ssl = required\n"
             << "ssl_cert = <" << cert_ << "\n"
             << "ssl_key = <" << key_ << "\n"
             << "disable_plaintext_auth = yes\n";
    else
        conf << "ssl = no\n"
             << "disable_plaintext_auth = no\n";
    // The static passdb accepts any user name with kPassword. %u is the login name, so the mail
    // location is the directory that Seed fills.
    conf << "auth_mechanisms = plain\n"
         << "auth_failure_delay = 0\n"
         << "default_internal_user = " << internalUser << "\n"
         << "default_internal_group = " << internalGroup << "\n"
         << "default_login_user = " << loginUser << "\n"
         << "first_valid_uid = " << mailUid_ << "\n"
         << "mail_location = maildir:" << d << "/mail/%u/Maildir\n"
         << "passdb {\n  driver = static\n  args = password=" << kPassword << "\n}\n"
         << "userdb {\n  driver = static\n  args = uid=" << mailUid_ << " gid=" << mailGid_
         << " home=" << d << "/mail/%u\n}\n"
         << "service pop3-login {\n  inet_listener pop3 {\n    address = " << addresses
         << "\n    port = " << port_ << "\n  }\n";
    if (tls)
        conf << "  inet_listener pop3s {\n    address = " << addresses
             << "\n    port = " << tlsPort_ << "\n    ssl = yes\n  }\n";
    // An empty chroot setting keeps anvil out of a chroot, which an unprivileged process may not
    // enter.
    conf << "}\n"
         << "service anvil {\n  chroot =\n}\n";
    if (imap_) {
        conf << "service imap-login {\n  inet_listener imap {\n    address = " << addresses
             << "\n    port = " << imapPort_ << "\n  }\n";
        if (tls)
            conf << "  inet_listener imaps {\n    address = " << addresses
                 << "\n    port = " << imapTlsPort_ << "\n    ssl = yes\n  }\n";
        conf << "}\n"
             << "namespace inbox {\n  inbox = yes\n  separator = /\n"
             << "  mailbox Trash {\n    auto = create\n    special_use = \\Trash\n  }\n"
             << "  mailbox Sent {\n    auto = create\n    special_use = \\Sent\n  }\n}\n"
             // New mail reaches IDLE at once (inotify), else within a second.
             << "mailbox_idle_check_interval = 1 secs\n";
        if (!imapCapabilities_.empty())
            conf << "imap_capability = " << imapCapabilities_ << "\n";
    }
    // Flushes the configuration to disk before dovecot reads it.
    conf.close();
    if (!process_.Start({"dovecot", "-F", "-c", d + "/dovecot.conf"}, port_, {}, 15000,
                        d + "/stdout.log"))
        return false;
    // The launch above was given just the POP3 port, so the IMAP listener needs a wait of its own.
    return !imap_ || mavo::testing::WaitForPort(imapPort_, 15000);
}

void Pop3Server::ChangeUidValidity(const std::string& user) {
    const fs::path md = MaildirOf(user);
    std::string uidlist;
    {
        std::ifstream in(md / "dovecot-uidlist", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        uidlist = ss.str();
    }
    // The header line "3 V<validity> N<next> ...".
    size_t v = uidlist.find(" V");
    // In "3 V1700000000 N6" the marker is at 1, the digits run from 3 to the space at 13, and the
    // value becomes 1700000001. With no list file the text is empty and nothing is rewritten.
    if (v != std::string::npos) {
        size_t end = uidlist.find(' ', v + 2);
        unsigned long validity = std::stoul(uidlist.substr(v + 2, end - v - 2));
        uidlist.replace(v + 2, end - v - 2, std::to_string(validity + 1));
        std::ofstream(md / "dovecot-uidlist", std::ios::binary) << uidlist;
    }
    // The index keeps the old value: it is rebuilt from the list.
    std::error_code ec;
    // The prefix also covers the index's log and cache files. Subfolders are not entered, so only
    // the INBOX loses its index.
    for (const auto& e : fs::directory_iterator(md, ec))
        if (e.path().filename().string().rfind("dovecot.index", 0) == 0)
            fs::remove(e.path(), ec);
}

std::string Pop3Server::MaildirOf(const std::string& user) const {
    return dir_.Path() + "/mail/" + user + "/Maildir";
}

std::string Pop3Server::Log() const {
    std::ifstream in(dir_.Path() + "/dovecot.log");
    std::stringstream ss;
    ss << in.rdbuf() << process_.Log();
    return ss.str();
}

std::set<int> Pop3Server::Remaining(const std::string& user) const {
    std::set<int> left;
    fs::path md = fs::path(dir_.Path()) / "mail" / user / "Maildir";
    // Both directories count, since a message may lie in either. One that cannot be opened adds
    // nothing instead of throwing.
    for (const char* sub : {"cur", "new"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(md / sub, ec)) {
            std::string name = e.path().filename().string();
            size_t m = name.find(".M");
            size_t p = name.find('P', m);
            // Names without the seeded pattern are passed over; they have no number to report.
            if (m == std::string::npos || p == std::string::npos)
                continue;
            left.insert(std::stoi(name.substr(m + 2, p - m - 2)));
        }
    }
    return left;
}

}  // namespace mailnet::testing
