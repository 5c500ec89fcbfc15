#include "mailnet/imap_spool_sink.h"

#include <cstring>

#include "mailnet/spool_lines.h"

namespace mailnet {
namespace {

// The arrival plan sees whole lines (a line cut in the middle of a character
// could look like another kanji code), up to this many bytes at a time.
constexpr size_t kObservedLine = 64 * 1024;

}  // namespace

bool ImapSpoolSink::Begin(uint64_t size) {
    Drop();
    pending_ = true;
    plan_.Reset();
    inMemory_ = size <= kInMemory;
    if (inMemory_)
        kept_.reserve(static_cast<size_t>(size) + static_cast<size_t>(size) / 32 + 8);
    else if (!temp_.Create("mail") || !out_.OpenFs(temp_.Path(), mavo::File::kWriteBinary))
        failed_ = true;
    return true;
}

void ImapSpoolSink::Put(std::string_view bytes) {
    if (inMemory_)
        kept_.append(bytes);
    else if (!failed_ && !out_.Write(bytes))
        failed_ = true;
    line_.append(bytes);
}

void ImapSpoolSink::ObserveLine(bool force) {
    if (force || line_.size() >= kObservedLine) {
        if (!line_.empty())
            plan_.Observe(line_);
        line_.clear();
    }
}

bool ImapSpoolSink::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (atLineStart_ && bytes[0] == '.')
            Put(".");
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        const size_t take =
            lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) + 1
               : bytes.size();
        Put(bytes.substr(0, take));
        atLineStart_ = lf != nullptr;
        ObserveLine(atLineStart_);
        bytes.remove_prefix(take);
    }
    return !failed_;
}

bool ImapSpoolSink::AppendTo(mavo::File& spool) {
    if (!pending_)
        return false;
    // A message that does not end its last line gets the line end POP3
    // would have sent.
    if (!atLineStart_)
        Put("\r\n");
    ObserveLine(true);
    plan_.Finish();
    Put(".\r\n");
    line_.clear();
    bool ok;
    if (inMemory_)
        ok = AppendSpoolForm(spool, std::string_view(kept_), plan_);
    else
        ok = out_.Close() && !failed_ && AppendSpoolForm(spool, temp_.Path(), plan_);
    Drop();
    return ok;
}

void ImapSpoolSink::Drop() {
    out_.Close();
    temp_.Remove();
    kept_.clear();
    inMemory_ = false;
    line_.clear();
    atLineStart_ = true;
    pending_ = false;
    failed_ = false;
}

}  // namespace mailnet
