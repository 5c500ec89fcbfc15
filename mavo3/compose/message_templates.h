// The three user-editable texts that open a reply, a forward and a new
// message, their switches and the quote string; kept in profile section
// [Msg], each text as its length and its bytes in hexadecimal.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace mavo {
class Profile;
}

namespace mavo::compose {

enum class TemplateKind : int { Reply = 0, Forward = 1, Generic = 2 };

struct MessageTemplates {
    // Indexed by TemplateKind.
    std::array<bool, 3> off{false, true, true};
    std::array<std::string, 3> text;  // Shift_JIS, line ends "\r\n"
    bool nameInQuotePrefix = false;   // "UseUserName"
    bool notUseReadFile = false;      // no generic template when a file is opened
    std::string quoteString = ">";    // at most kQuoteStringLimit bytes

    MessageTemplates();

    bool& Off(TemplateKind k) { return off[static_cast<int>(k)]; }
    bool Off(TemplateKind k) const { return off[static_cast<int>(k)]; }
    std::string& Text(TemplateKind k) { return text[static_cast<int>(k)]; }
    const std::string& Text(TemplateKind k) const { return text[static_cast<int>(k)]; }

    // Reads section [Msg]; missing keys give the defaults.
    void Load(const Profile& profile);
    // Writes every key of section [Msg] at once. False when the file could
    // not be written.
    bool Save(Profile& profile) const;
};

inline constexpr std::string_view kTemplateSection = "Msg";
inline constexpr size_t kQuoteStringLimit = 2;
// The default reply template (Shift_JIS).
const std::string& DefaultReplyTemplate();

// A text as two lowercase hexadecimal digits per byte, and back: the first
// `size` bytes of the digit pairs (fewer when the digits end early or a pair
// is not hexadecimal).
std::string HexEncode(std::string_view bytes);
std::string HexDecode(std::string_view hex, size_t size);

}  // namespace mavo::compose
