// Checking server replies: numeric (SMTP, FTP) and "+"/"-" (POP3).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "mailnet/cause.h"
#include "mailnet/slot_table.h"

namespace mailnet {

struct Reply {
    Cause cause;  // kNone when the reply carried one of the codes asked for
    int code;     // the code it carried, or -1
};

// Reads one complete reply and checks its code. Lines that do not begin with
// a digit are passed over. A line whose code is followed by a blank, or by
// nothing at all, completes the reply; any other character after the code
// (normally "-") continues it, and every line of the reply must carry the
// code. A reply with another code is read to its last line before failing
// with kServerRefused, so the next command starts on a clean line; lines that
// break the form fail with kBadReply; a failed read gives its own cause.
//
// The whole reply keeps to the deadline of a ReplyScope and to
// kMaxReplyLines lines (else kReplyDeadline or kReplyTooLong). When `text`
// is given, it receives the text of each line after the code and its
// separator character.
Reply ExpectReplyOf(SockControl& s, std::initializer_list<int> codes,
                    std::vector<std::string>* text = nullptr);
Cause ExpectReply(SockControl& s, int code);

// kNone when the next line begins with "+", else kServerRefused or the cause
// of the failed read. The rest of the line is read and ignored.
Cause ExpectOk(SockControl& s);

}  // namespace mailnet
