/*
 * Runs the Python helper scripts of the mail tests and turns what they leave behind into C++
 * values. The SMTP sink and the FTP server are started as processes on a free loopback port, and
 * the sink's mails are read back from numbered files in its directory. The mail judge instead runs
 * to its end, and its printed key=hex lines become a map that the header lookups search.
 */
#include "python_servers.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace mailnet::testing {
namespace {

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and reopens: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q.push_back(c);
    }
    return q + "'";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Two digits make one byte, so "4a4b" gives "JK"; an odd last digit is dropped.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

std::string TestScript(const std::string& name) {
    return std::string(MAVO_SOURCE_DIR) + "/tests/mailnet/" + name;
}

// Returns only standard output. If popen fails, *status is left as the caller set it; a child
// ended by a signal gives -1.
std::string RunPython(const std::vector<std::string>& args, int* status) {
    std::string cmd = Quote(mavo::testing::SystemPython());
    for (const std::string& a : args)
        cmd += " " + Quote(a);
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

bool SmtpSink::Start() {
    port_ = mavo::testing::FreeLoopbackPort();
    std::vector<std::string> argv = {mavo::testing::SystemPython(), TestScript("smtp_sink.py"),
                                     std::to_string(port_), dir_.Path()};
    argv.insert(argv.end(), options_.begin(), options_.end());
    return process_.Start(argv, port_);
}

// Counts from 0001.eml up to the first missing number, so a gap hides later files.
int SmtpSink::Count() const {
    int n = 0;
    while (fs::exists(DataPath(n + 1)))
        ++n;
    return n;
}

std::string SmtpSink::DataPath(int n) const {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.eml", n);
    return dir_.File(name);
}

std::string SmtpSink::DataOf(int n) const {
    return ReadAll(DataPath(n));
}

SmtpSink::Envelope SmtpSink::EnvelopeOf(int n) const {
    std::string path = DataPath(n);
    // Both extensions are four characters long: 0007.eml becomes 0007.env.
    path.replace(path.size() - 4, 4, ".env");
    std::ifstream in(path);
    Envelope e;
    std::string line;
    while (std::getline(in, line)) {
        // Only the first space splits, so a value may hold spaces. Repeated rcpt lines add up in
        // order; for the other keys the last line wins.
        size_t sp = line.find(' ');
        std::string key = line.substr(0, sp);
        std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (key == "helo")
            e.helo = value;
        if (key == "from")
            e.from = value;
        if (key == "rcpt")
            e.rcpts.push_back(value);
        if (key == "session")
            e.session = std::stoi(value);
        if (key == "helos")
            e.helosInSession = std::stoi(value);
    }
    return e;
}

void FtpServer::Put(const std::string& name, const std::string& bytes) {
    dir_.Write("root/" + name, bytes);
}

bool FtpServer::Start() {
    port_ = mavo::testing::FreeLoopbackPort();
    // The root must exist even when Put was never called, since its path is handed to the script.
    fs::create_directories(dir_.File("root"));
    return process_.Start({mavo::testing::SystemPython(), TestScript("ftp_server.py"),
                           std::to_string(port_), dir_.File("root"), kUser, kPassword},
                          port_);
}

MailFacts::MailFacts(const std::string& path, const std::string& codec) {
    // Starting at -1 makes a failed popen count as an error too.
    int status = -1;
    std::string out = RunPython({TestScript("mail_judge.py"), path, codec}, &status);
    if (status != 0)
        error_ = "mail_judge.py failed with status " + std::to_string(status);
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // Hex values hold no "=" or line break, so splitting at the first "=" is enough whatever
        // bytes the mail has.
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        facts_[line.substr(0, eq)] = Unhex(line.substr(eq + 1));
    }
}

// A missing key and an empty value both give "".
std::string MailFacts::Get(const std::string& key) const {
    auto it = facts_.find(key);
    return it == facts_.end() ? std::string() : it->second;
}

std::vector<std::string> MailFacts::HeaderNames() const {
    std::vector<std::string> names;
    // Headers are numbered from 0 without gaps; the first absent number ends the list.
    for (int i = 0; Has("header." + std::to_string(i) + ".name"); ++i)
        names.push_back(Get("header." + std::to_string(i) + ".name"));
    return names;
}

// The first header of that name wins, and the comparison is case-sensitive.
std::string MailFacts::HeaderText(const std::string& name) const {
    for (int i = 0; Has("header." + std::to_string(i) + ".name"); ++i)
        if (Get("header." + std::to_string(i) + ".name") == name)
            return Get("header." + std::to_string(i) + ".text");
    return "";
}

std::string MailFacts::HeaderRaw(const std::string& name) const {
    for (int i = 0; Has("header." + std::to_string(i) + ".name"); ++i)
        if (Get("header." + std::to_string(i) + ".name") == name)
            return Get("header." + std::to_string(i) + ".raw");
    return "";
}

}  // namespace mailnet::testing
