// libFuzzer: any bytes as a mailto: link. Whatever a link holds, what it fills
// in is UTF-8, and no header field gets a control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "jcodec/mailtext/utf8.h"
#include "mavo3/compose/mailto_link.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

bool HeaderSafe(std::string_view v) {
    for (unsigned char c : v) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return mailtext::IsValidUtf8(v);
}

void Read(std::string_view link) {
    const mavo::compose::MailtoReading r = mavo::compose::ReadMailtoLink(link);
    if (!r.draft)
        return;
    Check(HeaderSafe(r.draft->to) && HeaderSafe(r.draft->cc) && HeaderSafe(r.draft->bcc) &&
          HeaderSafe(r.draft->subject));
    Check(mailtext::IsValidUtf8(r.draft->body));
    Check(r.draft->body.find('\r') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Read(bytes);
    // The same bytes behind the scheme, where nearly every input is a link.
    Read("mailto:" + std::string(bytes));
    return 0;
}
