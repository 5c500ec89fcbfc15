// The text put in front of every quoted body line: of a reply and of the
// main window's quoted copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jcodec/mailtext/part_text.h"

namespace mavo::store {

class MailStore;

// The quote string and one blank; with `nameInPrefix` and a source message,
// the local part of the sender's address (up to its first "@", the whole
// address without one) in front of that. With the defaults: "> ".
std::string QuotePrefix(std::string_view quoteString, bool nameInPrefix,
                        std::string_view senderAddress);
// The same for message `m` of the open folder (m < 0: no source message).
std::string QuotePrefixFor(MailStore& store, int32_t m, std::string_view quoteString,
                           bool nameInPrefix);

// Quoted text parts of a multipart message always take this prefix, as
// attached messages in the body pane do.
inline constexpr std::string_view kPlainQuotePrefix = mailtext::kQuotePrefix;

}  // namespace mavo::store
