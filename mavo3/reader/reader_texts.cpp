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
