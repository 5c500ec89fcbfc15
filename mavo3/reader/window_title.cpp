#include "mavo3/reader/window_title.h"

#include <cstdio>
#include <vector>

#include "mavo3/reader/reader_texts.h"

namespace mavo {

std::string FolderTitle(std::string_view folder, int count) {
    const std::string& format = reader_texts::TitleFormat();
    std::string name(folder);
    std::vector<char> buf(format.size() + name.size() + 32);
    std::snprintf(buf.data(), buf.size(), format.c_str(), reader_texts::kAppTitle, name.c_str(),
                  count);
    return buf.data();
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
