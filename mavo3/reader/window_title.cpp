#include "mavo3/reader/window_title.h"

#include <cstdio>
#include <vector>

#include "mavo3/reader/reader_texts.h"

namespace mavo {
namespace {

// Columns of the sender bracket of a list line: "[", 20 columns, "]".
constexpr size_t kBracketWidth = 21;

}  // namespace

std::string FolderTitle(std::string_view folder, int count) {
    const std::string& format = reader_texts::TitleFormat();
    std::string name(folder);
    std::vector<char> buf(format.size() + name.size() + 32);
    std::snprintf(buf.data(), buf.size(), format.c_str(), reader_texts::kAppTitle, name.c_str(),
                  count);
    return buf.data();
}

std::string_view ListLineSubject(std::string_view line) {
    // The bracket that closes the sender column; a "]" inside the sender
    // itself must not be taken for it.
    size_t close = std::string_view::npos;
    size_t open = line.find('[');
    if (open != std::string_view::npos && open + kBracketWidth < line.size() &&
        line[open + kBracketWidth] == ']')
        close = open + kBracketWidth;
    else
        close = line.find(']');
    if (close == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(close + 1);
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    return rest;
}

std::string TitleWithSubject(std::string_view title, std::string_view subject,
                             std::string_view folderTitle) {
    std::string out(title);
    const size_t from = !folderTitle.empty() && out.compare(0, folderTitle.size(), folderTitle) == 0
                            ? folderTitle.size()
                            : 0;
    size_t colon = out.find(':', from);
    if (colon != std::string::npos)
        out.resize(colon > from ? colon - 1 : from);
    if (!subject.empty()) {
        out += reader_texts::kTitleSubjectSeparator;
        out.append(subject);
    }
    return out;
}

}  // namespace mavo
