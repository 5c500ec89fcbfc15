#include "mavo3/store/stored_wire_form.h"

#include <vector>

#include "jcodec/jcodec.hpp"
#include "jcodec/mailtext/arrival_plan.h"

namespace mavo::store {

std::string WireFormOfStored(std::string_view stored) {
    // The lines of the message, up to its terminator.
    std::vector<std::string_view> lines;
    for (size_t pos = 0; pos < stored.size();) {
        size_t lf = stored.find('\n', pos);
        size_t end = lf == std::string_view::npos ? stored.size() : lf + 1;
        std::string_view line = stored.substr(pos, end - pos);
        if (line == ".\r\n" || line == ".\n" || line == ".")
            break;
        lines.push_back(line);
        pos = end;
    }
    // The arrival plan of the stored text tells which lines came from a
    // declared JIS or EUC part; undeclared lines read as EUC only when the
    // plan's old rule says EUC for all of them, which cannot be told apart.
    mailtext::ArrivalPlan plan;
    for (std::string_view line : lines)
        plan.Observe(line);
    plan.Finish();
    const bool eucDeclaredOnly = plan.LegacyKind() != 0;
    std::string out;
    out.reserve(stored.size());
    for (std::string_view line : lines) {
        const mailtext::LineAction action = plan.Next(line);
        std::string_view text = line;
        if (text.starts_with(".."))
            text.remove_prefix(1);
        std::string_view body = text;
        if (body.ends_with("\r\n")) {
            body.remove_suffix(2);
        } else if (body.ends_with("\n")) {
            body.remove_suffix(1);
        }
        if (action == mailtext::LineAction::kFromJis)
            out += jcodec::SjisToJis(body);
        else if (action == mailtext::LineAction::kFromEuc && eucDeclaredOnly)
            out += jcodec::SjisToEuc(body);
        else
            out += body;
        out += "\r\n";
    }
    return out;
}

}  // namespace mavo::store
