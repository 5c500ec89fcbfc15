/*
 * Reduces a declared charset name to one of a few known values. The name is first stripped of
 * surrounding space, language suffix and quotes, then compared without regard to case against a
 * list of aliases.
 */
#include "jcodec/mailtext/charset.h"

#include <array>
#include <utility>

#include "jcodec/mailtext/ascii.h"

namespace mailtext {

Charset CharsetFromName(std::string_view name) {
    name = Trim(name);
    if (size_t star = name.find('*'); star != std::string_view::npos)
        name = name.substr(0, star);
    // The length test keeps a single quote character from being taken as both the opening and the
    // closing one.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    if (name.empty())
        return Charset::kUnknown;
    // The size must follow the list: too many entries do not compile, and too few leave empty
    // names at the end.
    static constexpr std::array<std::pair<std::string_view, Charset>, 27> kNames = {{
        {"us-ascii", Charset::kUsAscii},
        {"ascii", Charset::kUsAscii},
        {"ansi_x3.4-1968", Charset::kUsAscii},
        {"iso646-us", Charset::kUsAscii},
        {"utf-8", Charset::kUtf8},
        {"utf8", Charset::kUtf8},
        {"x-utf-8", Charset::kUtf8},
        {"iso-2022-jp", Charset::kIso2022Jp},
        {"iso2022jp", Charset::kIso2022Jp},
        {"csiso2022jp", Charset::kIso2022Jp},
        {"jis", Charset::kIso2022Jp},
        {"shift_jis", Charset::kShiftJis},
        {"shift-jis", Charset::kShiftJis},
        {"sjis", Charset::kShiftJis},
        {"x-sjis", Charset::kShiftJis},
        {"cp932", Charset::kShiftJis},
        {"ms932", Charset::kShiftJis},
        {"windows-31j", Charset::kShiftJis},
        {"csshiftjis", Charset::kShiftJis},
        {"ms_kanji", Charset::kShiftJis},
        {"euc-jp", Charset::kEucJp},
        {"eucjp", Charset::kEucJp},
        {"x-euc-jp", Charset::kEucJp},
        {"iso-8859-1", Charset::kIso8859_1},
        {"iso8859-1", Charset::kIso8859_1},
        {"latin1", Charset::kIso8859_1},
        {"l1", Charset::kIso8859_1},
    }};
    for (const auto& [known, charset] : kNames) {
        if (EqualNoCase(name, known))
            return charset;
    }
    // Two more spellings of Latin-1, compared outside the table.
    if (EqualNoCase(name, "iso_8859-1") || EqualNoCase(name, "latin-1"))
        return Charset::kIso8859_1;
    // A name was given but matches no alias, which callers can tell from kUnknown, where none was
    // given.
    return Charset::kOther;
}

}  // namespace mailtext
