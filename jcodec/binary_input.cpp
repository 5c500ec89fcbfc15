/*
 * Presents a file's contents as one block, either a private read-only mapping or a string read
 * from the file. The object owns both, so the data pointer is valid only during its lifetime.
 */
#include "jcodec/binary_input.h"

#include <sys/mman.h>
#include <sys/stat.h>

namespace jcodec::internal {

BinaryInput::~BinaryInput() {
    if (map_ != nullptr)
        munmap(map_, size_);
}

bool BinaryInput::Load(mavo::File& file) {
    struct stat st;
    // The mapping starts at offset 0, so a file already read from takes the other path.
    if (fstat(file.Descriptor(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        file.Tell() == 0) {
        void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE,
                       file.Descriptor(), 0);
        if (p != MAP_FAILED) {
            madvise(p, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL);
            map_ = p;
            data_ = static_cast<const uint8_t*>(p);
            size_ = static_cast<size_t>(st.st_size);
            return true;
        }
    }
    copy_ = file.ReadAll();
    data_ = reinterpret_cast<const uint8_t*>(copy_.data());
    size_ = copy_.size();
    return !file.HasError();
}

}  // namespace jcodec::internal
