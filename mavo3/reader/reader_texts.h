// The reading panes' own texts, as Shift_JIS byte strings (converted once
// from the UTF-8 source).
#pragma once

#include <string>
#include <string_view>

namespace mavo::reader_texts {

// The program's title.
inline constexpr const char* kAppTitle = "Mavo3";
// "%s - %s[%d]通": program title, folder name, message count.
const std::string& TitleFormat();
// Put between the title and the shown message's subject.
inline constexpr const char* kTitleSubjectSeparator = " : ";
// Status-bar idle prompt.
const std::string& Ready();
// Stands in the body for the encoded data of an attachment.
inline constexpr const char* kAttachmentMarker = "//----- Attachment File Data -----//\r\n\r\n\r\n";
// The status bar's note on a shown text in a charset that cannot be
// converted (its bytes are shown as they are): the charset named as declared,
// printable ASCII only, at most 40 characters.
std::string UnknownCharsetNotice(std::string_view charset);
// Ends a body cut short because it is too large to show.
const std::string& SizeNotice();
// The whole body when no text could be shown for lack of memory.
const std::string& MemoryNotice();

}  // namespace mavo::reader_texts
