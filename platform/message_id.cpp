/*
 * Makes a Message-ID from the clock, random bits and a domain, and tests whether a given id has
 * the strict single form. The domain falls back step by step, from the sender's address to the
 * host name to a fixed word, so the part after the "@" is not left empty. No state is kept between
 * calls.
 */
#include "platform/message_id.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>

namespace mavo {
namespace {

bool DomainChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

std::string Domain(std::string_view from) {
    size_t at = from.rfind('@');
    std::string clean;
    if (at != std::string_view::npos) {
        // An address typed with a ">" or blanks after the domain must not
        // end the id early.
        for (char c : from.substr(at + 1)) {
            if (!DomainChar(c))
                break;
            clean += c;
        }
    }
    if (!clean.empty())
        return clean;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        for (const char* p = host; *p && DomainChar(*p); ++p)
            clean += *p;
        if (!clean.empty())
            return clean;
    }
    return "localhost";
}

}  // namespace

std::string MakeMessageId(std::string_view fromAddress) {
    std::random_device rd;
    // Two 32-bit draws fill the high and the low half.
    uint64_t r = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%llx.%016llx",
                  static_cast<unsigned long long>(std::time(nullptr)),
                  static_cast<unsigned long long>(r));
    return "<" + std::string(buf) + "@" + Domain(fromAddress) + ">";
}

bool IsMessageId(std::string_view id) {
    // The shortest id that passes is "<a@b>", 5 bytes.
    if (id.size() < 5 || id.size() > 250 || id.front() != '<' || id.back() != '>')
        return false;
    std::string_view inner = id.substr(1, id.size() - 2);
    size_t at = inner.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 == inner.size() ||
        inner.find('@', at + 1) != std::string_view::npos)
        return false;
    // Bytes from 0x80 up fail either way: below the blank when char is signed, above "~" when it
    // is not.
    for (char c : inner)
        if (c <= ' ' || c > '~' || c == '<' || c == '>')
            return false;
    return true;
}

}  // namespace mavo
