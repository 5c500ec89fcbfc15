// The header parse and readers over arbitrary header lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mavo3/store/header_reader.h"
#include "mavo3/store/list_entry.h"

using namespace mavo::store;

// Feeds one input to the parser twice over, as split lines and as a single raw string. Broken size
// limits trap, which stops the run even in builds where assert is compiled out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t at = 0;
    // The <= keeps the last empty line: "a\n" gives "a" and "", and empty input gives one empty
    // line, so the readers always get at least one.
    while (at <= text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) {
            nl = text.size();
        }
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    ListHeader h = ParseListHeader(lines);
    ListKeyRecord r = ListKeyRecord::From(0, h);
    if (r.date.size() > ListKeyRecord::kDateBytes ||
        r.sender.size() > ListKeyRecord::kSenderBytes ||
        r.tagAndSubject.size() > ListKeyRecord::kSubjectBytes) {
        __builtin_trap();
    }
    std::string line = FormatListLine(MakeDateText(h.dateSource).text, h.sender, h.subject, 3);
    if (line.size() > kMaxListLine || SenderColumn(h.sender).size() > 20) {
        __builtin_trap();
    }
    std::string key = SubjectKey(text);
    if (key.size() > text.size()) {
        __builtin_trap();
    }
    // Results are dropped from here on; these calls only have to return without crashing.
    ClassifyHeader(lines);
    BoundaryOf(lines);
    SenderDisplayOf(lines);
    ReplyAddressOf(lines);
    SubjectTextOf(lines);
    ToListOf(lines, "@");
    CcListOf(lines, kKeepAllAddresses);
    MessageIdOf(lines);
    BinaryAttachmentNameOf(lines);
    ExtractAddress(text);
    return 0;
}
