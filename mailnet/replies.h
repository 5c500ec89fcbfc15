// Checking server replies: numeric (SMTP, FTP) and "+"/"-" (POP3).
#pragma once

#include <initializer_list>

#include "mailnet/slot_table.h"

namespace mailnet {

// Reads one complete reply and checks its code. Lines that do not begin with
// a digit are passed over. A line whose code is followed by a blank, or by
// nothing at all, completes the reply; any other character after the code
// (normally "-") continues it, and every line of the reply must carry the
// code. A reply with another code is read to its last line before failing,
// so the next command starts on a clean line. 0, or -1 on another code, a
// close, an error or a time-out.
int ExpectReply(SockControl& s, int code);

// The same for a reply that may carry any of `codes`: the code it carried,
// or -1.
int ExpectReplyOf(SockControl& s, std::initializer_list<int> codes);

// 0 when the next line begins with "+"; -1 otherwise. The rest of the line
// is read and ignored.
int ExpectOk(SockControl& s);

}  // namespace mailnet
