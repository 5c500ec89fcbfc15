// The main window's title while reading: the folder with its message count,
// and the subject of the shown message after " : ".
#pragma once

#include <string>
#include <string_view>

namespace mavo {

// "Mavo3 - <folder>[<count>]通"
std::string FolderTitle(std::string_view folder, int count);

// The title cut before the character that precedes its first ":", then, when
// `subject` is not empty, " : " and the subject appended. When the title
// begins with `folderTitle` (the title set for the folder, whose name may
// itself hold a ":"), the cut is made after it instead.
std::string TitleWithSubject(std::string_view title, std::string_view subject,
                             std::string_view folderTitle = {});

}  // namespace mavo
