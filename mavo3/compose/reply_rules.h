// The header values of a reply and a forward: subjects with a single prefix
// and the reply's recipients.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mavo::compose {

// "Re: " + subject, unless the subject already begins "Re:" (case-sensitive:
// "RE: x" gets the prefix).
std::string ReplySubject(std::string_view subject);
// "FW: " + subject, unless it already begins "FW:".
std::string ForwardSubject(std::string_view subject);

struct ReplyRecipients {
    std::string to;
    std::string cc;
};
// To: the message's reply address. Reply to all adds as Cc its To and Cc
// addresses without the new To and without `ownAddress` (the user's own
// address, compared without regard to case; "" leaves nothing out), To
// addresses first, joined by ",".
ReplyRecipients ReplyRecipientsOf(const std::vector<std::string>& headerLines, bool toAll,
                                  std::string_view ownAddress);

// The addresses of a comma-separated list except those equal to `address`
// (ASCII case ignored), joined by ",".
std::string WithoutAddress(std::string_view list, std::string_view address);

}  // namespace mavo::compose
