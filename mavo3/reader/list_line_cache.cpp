/*
 * Keeps list lines with a flag for each, and asks the source for a line the first time it is read.
 */
#include "mavo3/reader/list_line_cache.h"

namespace mavo {

void ListLineCache::Reset(int32_t count, Source source) {
    source_ = std::move(source);
    lines_.assign(count > 0 ? size_t(count) : 0, std::string());
    built_.assign(lines_.size(), false);
}

const std::string& ListLineCache::Line(int32_t position) {
    static const std::string kEmpty;
    if (position < 0 || position >= Count())
        return kEmpty;
    // The flag is separate from the text because an empty line is a valid result and must not be
    // built again.
    if (!built_[position]) {
        if (source_)
            lines_[position] = source_(position);
        built_[position] = true;
    }
    return lines_[position];
}

bool ListLineCache::IsBuilt(int32_t position) const {
    return position >= 0 && position < Count() && built_[position];
}

void ListLineCache::Replace(int32_t position, std::string line) {
    if (position < 0 || position >= Count())
        return;
    lines_[position] = std::move(line);
    built_[position] = true;
}

void ListLineCache::Remove(int32_t position) {
    if (position < 0 || position >= Count())
        return;
    // Lines not yet built are later requested at their new positions, so the source must have
    // moved up as well.
    lines_.erase(lines_.begin() + position);
    built_.erase(built_.begin() + position);
}

}  // namespace mavo
