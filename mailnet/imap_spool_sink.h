// The body of a message arriving in an IMAP FETCH, on its way to the spool:
// kept as POP3 would have sent it ("."-stuffed lines, CR LF, ended by the
// "." line) and shown to the message's arrival plan, so that it reaches the
// spool by the very steps a POP3 message takes. A message of up to
// kInMemory bytes is kept in memory, a larger one in a temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jcodec/mailtext/arrival_plan.h"
#include "mailnet/imap_reader.h"
#include "platform/file.h"
#include "platform/tempfile.h"

namespace mailnet {

class ImapSpoolSink : public ImapBodySink {
  public:
    static constexpr uint64_t kInMemory = 4 << 20;

    bool Begin(uint64_t size) override;
    bool Write(std::string_view bytes) override;

    // A body arrived whole and is waiting for AppendTo or Drop.
    bool Pending() const { return pending_; }
    // False when a byte of the waiting body could not be kept.
    bool Kept() const { return !failed_; }
    // Ends the waiting body and appends it to the spool in its spool form.
    bool AppendTo(mavo::File& spool);
    void Drop();

  private:
    void Put(std::string_view bytes);
    void ObserveLine(bool force);

    mavo::TempFile temp_;
    mavo::File out_;
    bool inMemory_ = false;
    std::string kept_;
    mailtext::ArrivalPlan plan_;
    std::string line_;  // the current line as stuffed, for the plan
    bool atLineStart_ = true;
    bool pending_ = false;
    bool failed_ = false;
};

}  // namespace mailnet
