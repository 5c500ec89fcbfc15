// The three file functions on any file: the decoders as the literal model,
// and any file back from its own encoding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "../reference_model.h"
#include "guarded.h"
#include "jcodec/jcodec.h"
#include "platform/file.h"
#include "platform/ui.h"

using jcodec::fuzz::Fail;

namespace {

class QuietBoxes : public mavo::MessageBoxService {
  public:
    int Show(MAVO_HWND, std::string_view, std::string_view, unsigned) override { return 1; }
};

// The files live in memory (memfd), named through /proc/self/fd, so that a
// run leaves nothing behind however it ends.
struct Place {
    Place() {
        for (int& fd : fds) {
            fd = memfd_create("jcodecfuzz", MFD_CLOEXEC);
            if (fd < 0)
                Fail("no memory file");
        }
        mavo::SetMessageBoxService(&boxes);
    }
    std::string Path(int k) const { return "/proc/self/fd/" + std::to_string(fds[k]); }
    int fds[4];
    QuietBoxes boxes;
};

bool Write(const std::string& path, const std::string& data) {
    mavo::File f;
    return f.Open(path, mavo::File::kWriteBinary) && f.Write(data) && f.Close();
}

std::string Read(const std::string& path) {
    std::string s;
    mavo::ReadFile(path, s);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Place place;
    const std::string in = place.Path(0), out = place.Path(1);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!Write(in, bytes))
        Fail("cannot write the input");

    if (MIME_FILEDECODE(nullptr, in.c_str(), out.c_str()) != 1 ||
        Read(out) != jcodec::reference::Base64FileDecode(bytes))
        Fail("MIME_FILEDECODE differs from the model");
    jcodec::reference::UuResult want = jcodec::reference::UuFileDecode(bytes);
    if (UU_FILEDECODE(nullptr, in.c_str(), out.c_str()) != want.result || Read(out) != want.output)
        Fail("UU_FILEDECODE differs from the model");

    // Encode, keep the base64 lines, decode: the bytes come back.
    const std::string enc = place.Path(2), b64 = place.Path(3);
    if (MIME_FILEENCODE(nullptr, in.c_str(), enc.c_str()) != 1)
        Fail("MIME_FILEENCODE");
    std::string text = Read(enc);
    size_t first = text.find("\r\n");
    if (first == std::string::npos)
        Fail("no name line");
    std::string lines = text.substr(first + 2);
    if (lines.size() < 2 || lines.compare(lines.size() - 2, 2, "\r\n") != 0)
        Fail("no closing empty line");
    if (!Write(b64, lines))
        Fail("cannot write the lines");
    if (MIME_FILEDECODE(nullptr, b64.c_str(), out.c_str()) != 1 || Read(out) != bytes)
        Fail("encoded file does not decode to itself");
    return 0;
}
