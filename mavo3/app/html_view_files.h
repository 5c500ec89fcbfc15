// The HTML of shown messages handed to the browser: each written to its
// own file in a directory only the user can enter, all removed when the
// owner goes (at the latest when the program ends).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mavo {

class HtmlViewFiles {
  public:
    HtmlViewFiles() = default;
    ~HtmlViewFiles();
    HtmlViewFiles(const HtmlViewFiles&) = delete;
    HtmlViewFiles& operator=(const HtmlViewFiles&) = delete;

    // Writes UTF-8 HTML to a new file (mode 0600) in the private directory
    // (mode 0700, made on first use under the temporary directory), marked
    // as UTF-8 for the browser whatever the HTML itself declares. Returns
    // its path, "" on failure.
    std::string Write(std::string_view html);

    // The private directory, "" before the first file.
    const std::string& Directory() const { return dir_; }

  private:
    std::string dir_;
    std::vector<std::string> files_;
    int next_ = 0;
};

}  // namespace mavo
