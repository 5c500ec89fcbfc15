/*
 * Plays the server side of one POP3 conversation: a greeting, then one answer per command line
 * until QUIT, a hook that returns false, or the end of input. A hook that is set sends the whole
 * answer itself, so the canned reply is used only without one.
 */
#include "pop3_play.h"

namespace mailnet::testing {

void Pop3Play::operator()(ScriptedConnection& c) const {
    c.Send(greeting);
    while (auto line = c.ReadLine()) {
        const std::string& cmd = *line;
        if (cmd.rfind("USER", 0) == 0) {
            c.Send(userReply);
        } else if (cmd.rfind("PASS", 0) == 0 || cmd.rfind("APOP", 0) == 0) {
            c.Send(passReply);
        } else if (cmd == "STAT") {
            // With two messages and no statReply this sends "+OK 2 1000"; the size stays 1000
            // whatever the messages hold.
            c.Send(statReply.empty() ? "+OK " + std::to_string(messages.size()) + " 1000\r\n"
                                     : statReply);
        } else if (cmd == "UIDL") {
            if (uidl && !uidl(c))
                return c.Close();
            if (!uidl)
                c.Send(uidlAnswer.empty() ? "-ERR\r\n" : uidlAnswer);
        } else if (cmd.rfind("RETR ", 0) == 0) {
            // Message numbers start at 1: RETR 2 sends messages[1], while 0 is refused.
            const int i = std::stoi(cmd.substr(5));
            if (retr && !retr(i, c))
                return c.Close();
            if (!retr) {
                if (i >= 1 && static_cast<size_t>(i) <= messages.size())
                    c.Send("+OK\r\n" + messages[static_cast<size_t>(i) - 1]);
                else
                    c.Send("-ERR no such message\r\n");
            }
        } else if (cmd == "QUIT") {
            c.Send("+OK bye\r\n");
            return c.Close();
        } else {
            c.Send("+OK\r\n");  // DELE, RSET
        }
    }
}

std::string UidlAnswer(const std::vector<std::string>& ids) {
    std::string out = "+OK\r\n";
    for (size_t k = 0; k < ids.size(); ++k)
        out += std::to_string(k + 1) + " " + ids[k] + "\r\n";
    return out + ".\r\n";
}

}  // namespace mailnet::testing
