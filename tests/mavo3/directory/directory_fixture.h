// A small staff directory for the tests: a definition file with four areas
// and two keys, and lines laid out in its columns.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "mavo3/res/strings.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace mavo::directory::testing {

inline std::string S(std::string_view utf8) {
    return Utf8ToSjis(utf8);
}

// Areas: 名前 12, 所属 10, 内線 4, ﾒｰﾙ 24; mail in area 4, name in area 1.
// Key 1: 所属, prefix, a list with an alternative; key 2: 内線, anywhere,
// numbers 1 to 3 with the unit "番台".
inline const char kDefinition[] =
    "[FindArea]\n"
    "AreaCnt=4\n"
    "MailRecNo=4\n"
    "DispRecNo=1\n"
    "Area1=名前,12\n"
    "Area2=所属,10\n"
    "Area3=内線,4\n"
    "Area4=ﾒｰﾙ,24\n"
    "[DisplayKey1]\n"
    "DisplayTitle=所属\n"
    "FindArea=2\n"
    "FindType=TOP\n"
    "KeyType=string\n"
    "KeyCnt=2\n"
    "Key1=営業,営業\n"
    "Key2=管理部門,総務|経理\n"
    "[DisplayKey2]\n"
    "DisplayTitle=内線\n"
    "FindArea=3\n"
    "FindType=all\n"
    "KeyType=BIN\n"
    "KeyStart=1\n"
    "KeyEnd=3\n"
    "KeyName=番台\n";

// One directory line (Shift_JIS) from UTF-8 fields padded to the widths of
// kDefinition, each followed by one blank.
inline std::string Row(std::initializer_list<std::string_view> fields) {
    static const int widths[] = {12, 10, 4, 24};
    std::string line;
    int i = 0;
    for (std::string_view f : fields) {
        std::string s = S(f);
        if (i < 4)
            s.resize(widths[i], ' ');
        line += s;
        if (++i < static_cast<int>(fields.size()))
            line += ' ';
    }
    return line;
}

inline const std::string& StaffText() {
    static const std::string text =
        Row({"山田 太郎", "営業一課", "1234", "yamada@example.jp"}) + "\n" +
        Row({"鈴木 花子", "総務課", "2345", "suzuki@example.jp"}) + "\n" +
        Row({"佐藤 次郎", "経理課", "2134", "sato@example.jp"}) + "\n" +
        Row({"田中 三郎", "第二営業", "3456", "tanaka@example.jp"}) + "\n";
    return text;
}

// A home directory holding MAVOSRCH.INI.
class Home {
  public:
    explicit Home(std::string_view definitionUtf8 = kDefinition) {
        std::string ini;
        for (char c : S(definitionUtf8)) {
            if (c == '\n')
                ini += '\r';
            ini += c;
        }
        dir_.Write("MAVOSRCH.INI", ini);
    }
    std::string Path() const { return FromFsName(dir_.Path()); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        return FromFsName(dir_.Write(name, bytes));
    }
    std::string IniPath() const { return dir_.File("MAVOSRCH.INI"); }
    std::string ProfilePath() const { return dir_.File("MAVO3.INI"); }

  private:
    mavo::testing::TempDir dir_{"mavodir"};
};

}  // namespace mavo::directory::testing
