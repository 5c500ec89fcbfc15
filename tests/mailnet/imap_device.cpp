/*
 * Acts as another mail client on an IMAP server by running a Python script once for each operation
 * and reading what it prints. Every operation goes through Run, which puts the port and the login
 * ahead of the command and its arguments. The object holds only those account values and no
 * connection, so each call logs in afresh and none depends on an earlier one.
 */
#include "imap_device.h"

#include <sstream>

#include "platform/testing/server_fixture.h"
#include "python_servers.h"

namespace mailnet::testing {

std::string ImapDevice::Run(std::vector<std::string> args) const {
    std::vector<std::string> argv = {TestScript("imap_device.py"), std::to_string(port_), user_,
                                     password_};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunPython(argv);
}

std::map<uint32_t, std::string> ImapDevice::Uids(const std::string& folder) const {
    std::map<uint32_t, std::string> out;
    std::istringstream in(Run({"uids", folder}));
    std::string line;
    while (std::getline(in, line)) {
        // The first space parts the UID from the flags, so "7 \Seen \Flagged" gives 7 and "\Seen
        // \Flagged". Lines without a space are skipped.
        size_t sp = line.find(' ');
        if (sp == std::string::npos)
            continue;
        out[static_cast<uint32_t>(std::stoul(line.substr(0, sp)))] = line.substr(sp + 1);
    }
    return out;
}

void ImapDevice::Store(uint32_t uid, bool add, const std::string& flag,
                       const std::string& folder) const {
    Run({"store", std::to_string(uid), add ? "+" : "-", flag, folder});
}

uint32_t ImapDevice::Append(const std::string& folder, const std::string& bytes,
                            const std::string& flags) const {
    // The message travels in a file, since a command argument cannot carry NUL bytes. The
    // directory must outlive the run below.
    mavo::testing::TempDir dir("mavodev");
    std::string path = dir.Write("message", bytes);
    std::vector<std::string> args = {"append", folder, path};
    if (!flags.empty())
        args.push_back(flags);
    std::string out = Run(args);
    // No output gives 0, which IMAP never uses as a UID.
    return out.empty() ? 0 : static_cast<uint32_t>(std::stoul(out));
}

void ImapDevice::Delete(uint32_t uid, const std::string& folder) const {
    Run({"delete", std::to_string(uid), folder});
}

std::string ImapDevice::Fetch(uint32_t uid, const std::string& folder) const {
    return Run({"fetch", std::to_string(uid), folder});
}

std::map<std::string, std::string> ImapDevice::Folders() const {
    std::map<std::string, std::string> out;
    std::istringstream in(Run({"folders"}));
    std::string line;
    while (std::getline(in, line)) {
        size_t sp = line.find(' ');
        // Unlike in Uids, a line without a space counts: it is a folder with no attributes.
        out[line.substr(0, sp)] = sp == std::string::npos ? "" : line.substr(sp + 1);
    }
    return out;
}

void ImapDevice::Create(const std::string& folder) const {
    Run({"create", folder});
}

}  // namespace mailnet::testing
