/*
 * Builds mail text in the forms the tests compare against or store. `StoredAsReceived` feeds the
 * whole message to an arrival plan, converts it, then normalises line ends and doubles leading
 * dots; the other functions assemble messages from lines.
 */
#include "tests/support/mail_text.h"

#include "jcodec/mailtext/arrival_plan.h"

namespace mavo::testing {

std::string StoredAsReceived(std::string_view sent) {
    mailtext::ArrivalPlan plan;
    plan.Observe(sent);
    plan.Finish();
    const std::string converted = plan.Convert(sent);
    std::string out;
    bool lineStart = true;
    for (char c : converted) {
        // Dropped before `lineStart` is touched, so a CR cannot hide the start of a line.
        if (c == '\r')
            continue;
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    // Empty converted text also ends up here and becomes a single LF.
    if (!out.ends_with('\n'))
        out += '\n';
    return out;
}

std::vector<std::string> PlainHeader(const std::string& from, const std::string& subject,
                                     const std::string& date) {
    return {"From: " + from, "Subject: " + subject, "Date: " + date};
}

std::string StoredMessage(const std::vector<std::string>& header,
                          const std::vector<std::string>& body) {
    std::string m;
    for (const std::string& h : header)
        m += h + "\r\n";
    m += "\r\n";
    for (const std::string& b : body)
        m += (b.starts_with(".") ? "." : "") + b + "\r\n";
    m += ".\r\n";
    return m;
}

std::string Crlf(std::string_view lf) {
    std::string out;
    out.reserve(lf.size() + lf.size() / 20 + 4);
    // Expects bare LF: "a\r\n" would become "a\r\r\n".
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace mavo::testing
