// The whole contents of a file opened for reading: mapped when it is a
// regular file, else read into memory.
//
// Only for files the program itself has just written for the call (the
// attachment text the decoders get is cut out of a message into a file of
// its own): a mapped file that another program cuts short ends the process,
// so files of the user's are read instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace jcodec::internal {

class BinaryInput {
  public:
    BinaryInput() = default;
    ~BinaryInput();
    BinaryInput(const BinaryInput&) = delete;
    BinaryInput& operator=(const BinaryInput&) = delete;

    // False when the file cannot be read.
    bool Load(mavo::File& file);
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

  private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    void* map_ = nullptr;
    std::string copy_;
};

}  // namespace jcodec::internal
