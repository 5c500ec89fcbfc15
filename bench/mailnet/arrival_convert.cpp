// arrival_convert: the conversion POPREAD applies to received mail, alone,
// for the share of the conversion in compare_receive.py. Each FILE is a
// message as the server keeps it (CRLF lines); it is put in its wire form
// ("."-stuffed, "." at the end), shown line by line to the arrival plan, and
// converted to its spool form as POPREAD copies it to the spool. Prints the
// seconds spent in the plan and the conversion, and the bytes produced.
//
//   arrival_convert FILE...
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jcodec/mailtext/arrival_plan.h"
#include "mailnet/spool_lines.h"

namespace {

// The message's lines as they come off the wire, and as they are read back
// from the temporary file (line ends "\n").
void WireLines(const std::string& text, std::vector<std::string>& wire,
               std::vector<std::string>& stored) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        if (line.starts_with("."))
            line.insert(0, ".");
        if (!line.ends_with("\n"))
            line += "\r\n";
        wire.push_back(line);
        std::string back = line;
        if (back.ends_with("\r\n"))
            back.erase(back.size() - 2, 1);
        stored.push_back(back);
        at = end;
    }
    wire.push_back(".\r\n");
    stored.push_back(".\n");
}

}  // namespace

int main(int argc, char** argv) {
    struct Message {
        std::vector<std::string> wire, stored;
    };
    std::vector<Message> messages;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Message m;
        WireLines(text, m.wire, m.stored);
        messages.push_back(std::move(m));
    }
    const auto start = std::chrono::steady_clock::now();
    size_t bytes = 0;
    mailtext::ArrivalPlan plan;
    for (const Message& m : messages) {
        plan.Reset();
        for (size_t k = 0; k + 1 < m.wire.size(); ++k)
            plan.Observe(m.wire[k]);
        plan.Finish();
        mailnet::SpoolLines lines(plan);
        for (const std::string& piece : m.stored)
            bytes += lines.Piece(piece).size();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("convert %.6f bytes %zu\n", seconds, bytes);
    return 0;
}
