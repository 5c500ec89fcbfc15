// A small scripted POP3 server for faults that real servers do not produce
// on demand: messages are given in their wire form (stuffed, with the
// terminating line), every answer can be replaced.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scripted_server.h"

namespace mailnet::testing {

struct Pop3Play {
    std::string greeting = "+OK ready\r\n";
    std::string userReply = "+OK\r\n";
    std::string passReply = "+OK logged in\r\n";
    std::string statReply;  // empty: "+OK <count> 1000"
    std::vector<std::string> messages;
    // May take over the answer to "RETR i" (returning false ends the
    // conversation there). Without it, a number past the messages is refused.
    std::function<bool(int, ScriptedConnection&)> retr;
    // The answer to "UIDL", sent as it stands; empty: "-ERR".
    std::string uidlAnswer;
    // May take over the answer to "UIDL" (returning false ends the
    // conversation there).
    std::function<bool(ScriptedConnection&)> uidl;

    void operator()(ScriptedConnection& c) const;
};

// "n uid" lines for the ids given (message 1 first), with the "+OK" line
// before them and the "." line after.
std::string UidlAnswer(const std::vector<std::string>& ids);

}  // namespace mailnet::testing
