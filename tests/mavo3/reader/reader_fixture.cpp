/*
 * Builds mail folders on disk for the reader tests. Message texts are joined with LF, and
 * WriteFolder adds the closing "." lines, converts to CR LF and drops the old index so that it
 * cannot describe earlier contents. OffsetOf repeats that conversion to predict byte positions, so
 * the two must change together.
 */
#include "reader_fixture.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "tests/support/mail_text.h"

namespace mavo::testing {
std::string Message(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    return text;
}

std::string SimpleMessage(const std::string& from, const std::string& subject,
                          const std::string& date, const std::string& body) {
    std::string text;
    for (const std::string& h : PlainHeader(from, subject, date))
        text += h + "\n";
    return text + "\n" + body;
}

TestHome::TestHome() : dir_("mavoreader") {
    home_ = dir_.Path() + "/";
}

void TestHome::WriteFolder(const std::string& name, const std::vector<std::string>& messages) {
    std::string text;
    for (const auto& m : messages)
        text += m + ".\n";
    MakeDirectory(home_ + "FORDER");
    MakeDirectory(home_ + "IDX");
    ASSERT_TRUE(WriteFileAtomic(home_ + "FORDER/" + name, Crlf(text)));
    RemoveFile(home_ + "IDX/" + name + ".IDX");
}

long TestHome::OffsetOf(const std::vector<std::string>& messages, size_t k, size_t line) {
    long off = 0;
    for (size_t i = 0; i < k; ++i)
        off += long(Crlf(messages[i] + ".\n").size());
    const std::string& m = messages[k];
    size_t at = 0;
    for (size_t l = 0; l < line; ++l) {
        at = m.find('\n', at);
        if (at == std::string::npos)
            return -1;
        ++at;
        ++off;  // the CR before the LF
    }
    return off + long(at);
}

}  // namespace mavo::testing
