// The MIME walk and the arrival plan on any message: parts lie inside the
// text in order, the shown text is UTF-8, and the arrival plan keeps a
// message whose parts all declare UTF-8 byte for byte. Bytes 0xF0-0xF7
// stand for structure pieces.
#include <cstdint>
#include <string>

#include "check.h"
#include "jcodec/mailtext/arrival_plan.h"
#include "jcodec/mailtext/mime_walk.h"
#include "jcodec/mailtext/part_text.h"

using mailtext::fuzz::ExpectUtf8;
using mailtext::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kPieces[] = {
        "Content-Type: multipart/mixed; boundary=b\n",
        "\n--b\n",
        "\n--b--\n",
        "Content-Type: text/html; charset=utf-8\n",
        "Content-Transfer-Encoding: base64\n",
        "Content-Type: multipart/alternative; boundary=\"c\"\n\n--c\n",
        "Content-Type: message/rfc822\n\n",
        "Content-Type: multipart/digest; boundary=d\n\n--d\n\n"};
    std::string m;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] >= 0xF0 && data[i] <= 0xF7)
            m += kPieces[data[i] - 0xF0];
        else
            m += static_cast<char>(data[i]);
    }
    mailtext::MimeLayout l = mailtext::WalkMime(m);
    if (l.parts.empty())
        Fail("no part");
    size_t last = 0;
    for (const mailtext::MimePart& p : l.parts) {
        if (p.headerBegin > p.bodyBegin || p.bodyBegin > p.bodyEnd || p.bodyEnd > m.size() ||
            p.headerBegin < last || p.depth > mailtext::kMaxMimeDepth)
            Fail("part outside the text or out of order");
        last = p.bodyEnd;
    }
    for (auto origin : {mailtext::TextOrigin::kStored, mailtext::TextOrigin::kReceived})
        ExpectUtf8(mailtext::BodyText(m, l, origin, true), "body text is not UTF-8");

    mailtext::ArrivalPlan plan;
    plan.Observe(m);
    plan.Finish();
    std::string stored = plan.Convert(m);
    if (m.find("charset") == std::string::npos && m.find('\x1b') == std::string::npos &&
        mailtext::IsValidUtf8(m) && stored != m)
        Fail("undeclared UTF-8 changed on arrival");
    return 0;
}
