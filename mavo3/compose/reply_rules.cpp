#include "mavo3/compose/reply_rules.h"

#include "mavo3/store/header_reader.h"
#include "platform/encoding.h"
#include "platform/text_form.h"

namespace mavo::compose {
namespace {

// `prefix` + subject; when the subject itself began with the prefix's mark
// (the three characters after the four of the prefix), the new prefix is
// dropped again.
std::string Prefixed(std::string_view prefix, std::string_view subject) {
    std::string out = JoinTexts(prefix, subject);
    if (out.compare(4, 3, prefix.substr(0, 3)) == 0)
        out.erase(0, 4);
    return out;
}

void Join(std::string& list, std::string_view more) {
    if (more.empty())
        return;
    if (!list.empty())
        list.push_back(',');
    list.append(more);
}

}  // namespace

std::string ReplySubject(std::string_view subject) {
    return Prefixed("Re: ", subject);
}

std::string ForwardSubject(std::string_view subject) {
    return Prefixed("FW: ", subject);
}

std::string WithoutAddress(std::string_view list, std::string_view address) {
    if (address.empty())
        return std::string(list);
    std::string out;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view piece = list.substr(0, comma);
        if (!piece.empty() && !SjisEqualNoCase(piece, address))
            Join(out, piece);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return out;
}

ReplyRecipients ReplyRecipientsOf(const std::vector<std::string>& headerLines, bool toAll,
                                  std::string_view ownAddress) {
    ReplyRecipients r;
    r.to = store::ReplyAddressOf(headerLines);
    if (!toAll)
        return r;
    // Without a reply address every piece would "contain" the empty text.
    std::string_view leaveOut = r.to.empty() ? store::kKeepAllAddresses : r.to;
    Join(r.cc, store::ToListOf(headerLines, leaveOut));
    Join(r.cc, store::CcListOf(headerLines, leaveOut));
    r.cc = WithoutAddress(r.cc, ownAddress);
    return r;
}

}  // namespace mavo::compose
