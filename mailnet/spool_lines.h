// The spool form of a message received by POP3: each line as the server
// sent it, converted as the message's arrival plan says, "."-stuffed after
// the conversion, and then the "." that ended it on the wire.
#pragma once

#include <string>
#include <string_view>

#include "jcodec/mailtext/arrival_plan.h"
#include "platform/file.h"

namespace mailnet {

class SpoolLines {
  public:
    // `plan` has observed the whole message (Finish() called or not).
    explicit SpoolLines(mailtext::ArrivalPlan& plan) : plan_(plan) {}

    // The next piece of the message as read back from its temporary file
    // (line ends as "\n"; a piece lies within one line and one that ends
    // with "\n" ends it), in its spool form. The stuffing POP3 put on the
    // wire comes off before the conversion and goes on again after it, so
    // a line that reads "." only once converted (an escape sequence in
    // front of it) is stored as "..": only the terminator ends the message.
    std::string Piece(std::string_view piece);

    // True once the terminating "." line has been given.
    bool Ended() const { return ended_; }

  private:
    mailtext::ArrivalPlan& plan_;
    bool atLineStart_ = true;  // the next piece begins a line
    bool lineEmpty_ = true;    // nothing of the current line stored yet
    bool ended_ = false;
};

// Appends a message in its wire form (the file at `wirePath`, a file-system
// path: the lines as POP3 sends them, "."-stuffed, ended by the "." line) to
// the open spool in its spool form; `plan` has observed the message. The
// message is read back in pieces of at most 4,991 bytes. A failed write takes
// the partial message out of the spool again; false then, or when the file
// cannot be read or does not end with its "." line.
bool AppendSpoolForm(mavo::File& spool, const std::string& wirePath, mailtext::ArrivalPlan& plan);
// The same for a message whose wire form is in memory: the pieces are those
// the file would give read back as text.
bool AppendSpoolForm(mavo::File& spool, std::string_view wire, mailtext::ArrivalPlan& plan);

}  // namespace mailnet
