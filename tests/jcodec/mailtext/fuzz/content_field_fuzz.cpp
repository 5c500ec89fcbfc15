// Content-Type parameters: any field parses, texts are UTF-8, and a UTF-8
// name written in RFC 2231 sections (in any order) reads back whole.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "jcodec/mailtext/content_field.h"
#include "jcodec/mailtext/utf8.h"

using mailtext::fuzz::ExpectUtf8;
using mailtext::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    mailtext::ContentField any = mailtext::ParseContentField(in);
    for (const mailtext::Parameter& p : any.params)
        ExpectUtf8(any.Text(p.name), "parameter text is not UTF-8");

    if (size < 2 || !mailtext::IsValidUtf8(in.substr(1)))
        return 0;
    // The first byte picks the section length and order.
    size_t chunk = 1 + data[0] % 16;
    bool reverse = data[0] & 0x80;
    std::string name = in.substr(1);
    std::vector<std::string> sections;
    for (size_t i = 0; i < name.size(); i += chunk) {
        std::string enc;
        for (unsigned char c : name.substr(i, chunk)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            enc += hex;
        }
        size_t n = sections.size();
        sections.push_back("filename*" + std::to_string(n) + "*=" + (n == 0 ? "UTF-8''" : "") +
                           enc);
    }
    std::string field = "attachment";
    for (size_t k = 0; k < sections.size(); ++k)
        field += ";\r\n " + sections[reverse ? sections.size() - 1 - k : k];
    if (sections.size() <= 1000 && mailtext::ParseContentField(field).Text("filename") != name)
        Fail("RFC 2231 sections do not read back");
    return 0;
}
