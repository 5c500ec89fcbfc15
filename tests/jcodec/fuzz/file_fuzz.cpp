// The three file functions on any file: no crash, a 0 or 1 answer, decoded
// files within what their lines can hold, and any file back from its own
// encoding.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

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

struct Place {
    Place() {
        char tmpl[] = "/tmp/jcodecfuzzXXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            Fail("no temporary directory");
        dir = tmpl;
        mavo::SetMessageBoxService(&boxes);
    }
    ~Place() {
        for (const char* f : {"/in", "/out", "/enc", "/b64"})
            unlink((dir + f).c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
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
    const std::string in = place.dir + "/in", out = place.dir + "/out";
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!Write(in, bytes))
        Fail("cannot write the input");

    int r = MIME_FILEDECODE(nullptr, in.c_str(), out.c_str());
    if (r != 1 || Read(out).size() > size)
        Fail("MIME_FILEDECODE");
    r = UU_FILEDECODE(nullptr, in.c_str(), out.c_str());
    if (r != 0 && r != 1)
        Fail("UU_FILEDECODE result");
    // Short lines are read padded with spaces, so each line may give up
    // to 57 bytes (longer counts fail), but no more.
    if (Read(out).size() > 57 * size)
        Fail("UU_FILEDECODE wrote more than its lines hold");

    // Encode, keep the base64 lines, decode: the bytes come back.
    const std::string enc = place.dir + "/enc", b64 = place.dir + "/b64";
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
