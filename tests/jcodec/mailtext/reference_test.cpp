// DecodeEncodedWords against Python's email.header on a generated table.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "jcodec/mailtext/encoded_words.h"

namespace mailtext {
namespace {

// Takes the digits two at a time, so "e38182" gives the bytes E3 81 82. The bound i + 1 drops an
// odd last digit instead of reading past the end.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(EncodedWordsReference, AgreesWithPythonEmailHeader) {
    std::string command =
        "python3 " MAVO_SOURCE_DIR "/tests/jcodec/mailtext/header_reference.py --count 3000";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe) << "cannot start python3";
    std::string table;
    char buf[65536];
    size_t n;
    // The whole output is gathered before it is split, as a row may lie across two reads.
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
        table.append(buf, n);
    int cases = 0, failures = 0;
    size_t line = 0;
    while (line < table.size()) {
        size_t eol = table.find('\n', line);
        if (eol == std::string::npos)
            eol = table.size();
        std::string row = table.substr(line, eol - line);
        line = eol + 1;
        size_t tab = row.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string value = FromHex(row.substr(0, tab));
        std::string want = FromHex(row.substr(tab + 1));
        ++cases;
        std::string got = DecodeEncodedWords(value);
        // Each mismatch is counted, but only the first ten are printed. The count goes up only
        // when the values differ, since && stops before it otherwise.
        if (got != want && ++failures <= 10)
            ADD_FAILURE() << "value: " << value << "\nwant:  " << want << "\ngot:   " << got;
    }
    // popen starts a shell and succeeds even when the script then fails. A short or empty table
    // shows up only in this count.
    EXPECT_EQ(cases, 3000);
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace mailtext
