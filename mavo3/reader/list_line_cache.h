// The lines of the mail list, built on first use and kept until the list is
// refilled. A folder without list keys builds each line by parsing that
// message's header; the cache makes that happen once per line instead of
// once per repaint, and only for the lines that are ever looked at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mavo {

class ListLineCache {
  public:
    // Builds the line at a list position (for example MailStore::ListLine).
    using Source = std::function<std::string(int32_t position)>;

    // Forgets every line; the list now holds `count` lines taken from `source`.
    void Reset(int32_t count, Source source);
    void Clear() { Reset(0, nullptr); }

    int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
    // The line at a position, built now when it has not been yet; "" when
    // the position is out of range.
    const std::string& Line(int32_t position);
    bool IsBuilt(int32_t position) const;
    // Puts a changed line in place (a status letter set).
    void Replace(int32_t position, std::string line);
    // Takes a line out; the lines after it move up.
    void Remove(int32_t position);

  private:
    Source source_;
    std::vector<std::string> lines_;
    std::vector<bool> built_;
};

}  // namespace mavo
