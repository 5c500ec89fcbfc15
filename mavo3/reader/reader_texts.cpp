#include "mavo3/reader/reader_texts.h"

#include "platform/encoding.h"

namespace mavo::reader_texts {

const std::string& TitleFormat() {
    static const std::string s = Utf8ToSjis("%s - %s[%d]通");
    return s;
}

const std::string& Ready() {
    static const std::string s = Utf8ToSjis("ﾚﾃﾞｨ");
    return s;
}

std::string UnknownCharsetNotice(std::string_view charset) {
    std::string name;
    for (char c : charset.substr(0, 40))
        name += (c > 0x20 && c < 0x7F) ? c : '?';
    return Utf8ToSjis("文字ｺｰﾄﾞ " + name + " には対応していないため、変換せずに表示しています");
}

const std::string& SizeNotice() {
    static const std::string s =
        Utf8ToSjis("\r\n--- サイズが大きいためこれ以上のデータは表示できません ---\r\n");
    return s;
}

const std::string& MemoryNotice() {
    static const std::string s =
        Utf8ToSjis("\r\n--- メモリが確保できないため表示できません ---\r\n");
    return s;
}

}  // namespace mavo::reader_texts
