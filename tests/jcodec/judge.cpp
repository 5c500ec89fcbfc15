/*
 * Runs shell commands through popen and collects their output and exit status; ShellQuote makes an
 * argument one literal word for such a command.
 */
#include "judge.h"

#include <stdio.h>
#include <sys/wait.h>

namespace jcodec::testing {

int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buf[65536];
    size_t n;
    // Read to the end even when out is null: closing the pipe early could stop the child with
    // SIGPIPE and change its status.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
        if (out != nullptr)
            out->append(buf, n);
    }
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) {
        // No escape works inside single quotes, so the quote is closed, an escaped one added and a
        // new one opened: it's becomes 'it'\''s'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

}  // namespace jcodec::testing
