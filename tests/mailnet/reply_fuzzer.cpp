// Any bytes a server may send go through the line, reply and IMAP readers without
// a fault, and every reader stops at the end of the input; header folding
// keeps every address and the line limit for any text.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mailnet/imap.h"
#include "mailnet/imap_reader.h"
#include "mailnet/imap_response.h"
#include "mailnet/kanji.h"
#include "mailnet/line_io.h"
#include "mailnet/replies.h"
#include "mailnet/slot_table.h"
#include "mailnet/smtp_message.h"

namespace {

// A slot whose connection holds `data` and is then closed by the peer.
bool Feed(mailnet::SockControl& s, const uint8_t* data, size_t size) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    int big = 1 << 20;
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    bool ok = write(fds[1], data, size) == static_cast<ssize_t>(size);
    close(fds[1]);
    s.Clear();
    s.inUse = true;
    s.control = mailnet::StreamSocket(fds[0]);
    return ok;
}

void CheckFold(std::string_view text) {
    // Header values reach the folding without line breaks.
    std::string line = "To: " + std::string(text);
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::string folded = mailnet::FoldHeaderLine(line);
    // Unfolding gives the text back, with at most a blank added after commas.
    std::string unfolded;
    for (size_t i = 0; i < folded.size(); ++i) {
        if (folded.compare(i, 2, "\r\n") == 0) {
            i += 1;
            continue;
        }
        unfolded.push_back(folded[i]);
    }
    size_t a = 0;
    for (size_t b = 0; b < unfolded.size(); ++b) {
        if (a < line.size() && unfolded[b] == line[a]) {
            ++a;
        } else if (!(unfolded[b] == ' ' && b > 0 && unfolded[b - 1] == ',')) {
            std::abort();
        }
    }
    if (a != line.size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 32 * 1024)
        return 0;
    mailnet::SockControl s;
    std::string text;
    if (Feed(s, data, size))
        while (mailnet::ExpectReplyOf(s, {250, 354}).code != -1 || s.readPos < s.endPos) {
        }
    if (Feed(s, data, size))
        while (mailnet::RecvRawLine(s, text, 256) == mailnet::Cause::kNone) {
            if (text.empty() || text.size() > 256)
                std::abort();
        }
    if (Feed(s, data, size))
        while (mailnet::ExpectOk(s) == mailnet::Cause::kNone || s.readPos < s.endPos) {
        }
    // IMAP responses: read within their bounds, parsed, and FETCH items read.
    if (Feed(s, data, size)) {
        for (;;) {
            mailnet::ImapRawResponse raw;
            mailnet::ImapDeadline deadline = mailnet::ImapDeadline::FromNow();
            if (mailnet::ReadImapResponse(s, raw, nullptr, deadline).cause != mailnet::Cause::kNone)
                break;
            if (raw.text.size() > mailnet::kImapMaxResponseText + raw.literals.size())
                std::abort();
            mailnet::ImapResponse r;
            mailnet::ImapFetch f;
            if (mailnet::ParseImapResponse(raw, r))
                mailnet::ReadFetch(r, f);
        }
    }
    std::vector<uint32_t> uids;
    mailnet::imap::ParseUidSet(std::string_view(reinterpret_cast<const char*>(data), size), uids,
                               4096);
    if (uids.size() > 4096)
        std::abort();
    mailnet::imap::FolderNameToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    s.Clear();

    std::string_view view(reinterpret_cast<const char*>(data), size);
    CheckFold(view);
    size_t n = mailnet::SjisPieceLength(view, 255);
    if (size > 0 && (n == 0 || n > 255 || n > size))
        std::abort();
    MailRecord rec{};
    std::string to(view);
    rec.to = to.c_str();
    for (const std::string& r : mailnet::Recipients(mailnet::MailParts(rec)))
        if (r.empty() || r.find_first_of(", ") != std::string::npos)
            std::abort();
    return 0;
}
