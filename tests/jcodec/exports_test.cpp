// The library exports every name of its export list, with the ordinal the
// program binds to, and nothing of the C ABI beyond it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

const std::map<std::string, int> kOrdinals = {
    {"MIME_DECODE", 2},     {"MIME_ENCODE", 3},   {"MIME_FILEDECODE", 4}, {"MIME_FILEENCODE", 5},
    {"EUC_TO_SJIS", 6},     {"SJIS_TO_EUC", 7},   {"SJIS_TO_JIS", 8},     {"JIS_TO_SJIS", 9},
    {"CHECKEUCORSJIS", 10}, {"UU_FILEDECODE", 11}};

TEST(Exports, ListKeepsNamesAndOrdinals) {
    std::ifstream in(std::string(MAVO_SOURCE_DIR) + "/jcodec/jcodec.map");
    ASSERT_TRUE(in) << "jcodec/jcodec.map missing";
    std::stringstream text;
    text << in.rdbuf();
    std::string map = text.str();
    std::map<std::string, int> listed;
    std::regex entry(R"(([A-Z_]+);\s*/\*\s*@(\d+)\s*\*/)");
    for (std::sregex_iterator it(map.begin(), map.end(), entry), end; it != end; ++it)
        listed[(*it)[1]] = std::stoi((*it)[2]);
    EXPECT_EQ(listed, kOrdinals);
}

TEST(Exports, EveryNameResolves) {
    void* lib = dlopen("libjcodec.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const auto& [name, ordinal] : kOrdinals)
        EXPECT_NE(dlsym(lib, name.c_str()), nullptr) << name << " (ordinal " << ordinal << ")";
    // Internal helpers stay inside.
    EXPECT_EQ(dlsym(lib, "_ZN6jcodec8internal14CheckEucOrSjisEPKhm"), nullptr);
    dlclose(lib);
}

}  // namespace
