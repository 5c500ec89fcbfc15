// One iconv conversion descriptor, closed with its owner: the one wrapper of
// iconv for the program and the libraries.
#pragma once

#include <errno.h>
#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace mavo {

class IconvConverter {
  public:
    IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvConverter() {
        if (Ok())
            iconv_close(cd_);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // False when iconv does not know one of the two encodings.
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts src from its start state and ends it in the start state again.
    // On a sequence that does not convert, or one cut off at the end,
    // `onBad(in, left, out)` must consume at least one input byte (it may
    // append to out). Without a descriptor, src comes back as it is.
    template <typename OnBad>
    std::string Run(std::string_view src, OnBad onBad) {
        std::string out;
        if (!Ok()) {
            out.assign(src);
            return out;
        }
        out.reserve(src.size() + src.size() / 2 + 8);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(src.data());
        size_t inLeft = src.size();
        char buf[4096];
        while (inLeft > 0) {
            char* o = buf;
            size_t oLeft = sizeof buf;
            size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            out.append(buf, static_cast<size_t>(o - buf));
            if (r == static_cast<size_t>(-1) && errno != E2BIG)
                onBad(in, inLeft, out);  // EILSEQ, or EINVAL at the end
        }
        char* o = buf;
        size_t oLeft = sizeof buf;
        iconv(cd_, nullptr, nullptr, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        return out;
    }

  private:
    iconv_t cd_;
};

}  // namespace mavo
