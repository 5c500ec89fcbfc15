#include "mavo3/store/quote_prefix.h"

#include "mavo3/store/header_reader.h"
#include "platform/encoding.h"

namespace mavo::store {
namespace {

// The first "@" that is a character of its own (the second byte of a
// double-byte character may have the same value).
size_t FindAt(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsSjisLead(static_cast<unsigned char>(s[i]))) {
            ++i;
        } else if (s[i] == '@') {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string QuotePrefix(std::string_view quoteString, bool nameInPrefix,
                        std::string_view senderAddress) {
    std::string prefix;
    if (nameInPrefix) {
        prefix.assign(senderAddress.substr(0, FindAt(senderAddress)));
    }
    prefix.append(quoteString);
    prefix.push_back(' ');
    return prefix;
}

std::string QuotePrefixFor(MailStore& store, int32_t m, std::string_view quoteString,
                           bool nameInPrefix) {
    std::string sender;
    if (nameInPrefix && m >= 0) {
        sender = SenderAddress(store, m);
    }
    return QuotePrefix(quoteString, nameInPrefix, sender);
}

}  // namespace mavo::store
