// Where CopyBody sends message lines: any object that can take a line and be
// told that the text is complete.
#pragma once

#include <string>
#include <string_view>

namespace mavo {
class File;
}

namespace mavo::store {

class LineSink {
  public:
    virtual ~LineSink() = default;
    // One line, ending in "\n". False when it could not be taken.
    virtual bool Append(std::string_view line) = 0;
    // The text is complete. False when it could not be finished.
    virtual bool Finish() = 0;
};

// Writes the lines to an open file (text mode writes CR LF); Finish flushes.
class FileLineSink : public LineSink {
  public:
    explicit FileLineSink(mavo::File& file) : file_(file) {}
    bool Append(std::string_view line) override;
    bool Finish() override;

  private:
    mavo::File& file_;
};

// Collects the lines in a string.
class StringLineSink : public LineSink {
  public:
    bool Append(std::string_view line) override {
        text_.append(line);
        return true;
    }
    bool Finish() override {
        finished_ = true;
        return true;
    }
    const std::string& Text() const { return text_; }
    bool Finished() const { return finished_; }

  private:
    std::string text_;
    bool finished_ = false;
};

}  // namespace mavo::store
