#include "mavo3/compose/message_id.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>

namespace mavo::compose {
namespace {

std::string Domain(std::string_view from) {
    size_t at = from.rfind('@');
    std::string d;
    if (at != std::string_view::npos)
        d = std::string(from.substr(at + 1));
    // Only what a domain may hold; an address typed with a ">" or blanks
    // after the domain must not end the id early.
    std::string clean;
    for (char c : d) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.')
            clean += c;
        else
            break;
    }
    if (!clean.empty())
        return clean;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0')
        return host;
    return "localhost";
}

}  // namespace

std::string MakeMessageId(std::string_view fromAddress) {
    std::random_device rd;
    uint64_t r = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%llx.%016llx",
                  static_cast<unsigned long long>(std::time(nullptr)),
                  static_cast<unsigned long long>(r));
    return "<" + std::string(buf) + "@" + Domain(fromAddress) + ">";
}

}  // namespace mavo::compose
