// Arbitrary MAVOSRCH.INI files and directory texts through the parser, the
// search and the result lines. The input is split at the first "\n====\n":
// the definition before it, the directory after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mavo3/directory/directory.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/tempfile.h"

namespace {

const std::string& IniPath() {
    static mavo::TempFile file("mavofz");
    static const std::string path = file.Path();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mavo::directory;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t cut = in.find("\n====\n");
    std::string_view ini = in.substr(0, cut);
    std::string_view text = cut == std::string_view::npos ? in : in.substr(cut + 6);

    {
        // A plain write: the file is scratch, and a sync per input would be slow.
        mavo::File f;
        if (!f.OpenFs(IniPath(), mavo::File::kWriteBinary) || !f.Write(ini) || !f.Close())
            return 0;
    }
    mavo::Profile profile(IniPath());
    SearchDefinition def = ReadSearchDefinition(profile);
    if (def.AreaCount() > kMaxAreas)
        __builtin_trap();
    for (const SelectionKey& k : def.keys) {
        if (k.choices.size() > static_cast<size_t>(kMaxKeyChoices))
            __builtin_trap();
    }
    DirectoryText lines;
    if (lines.Assign(text) != DirectoryText::LoadResult::kOk)
        return 0;
    for (size_t i = 0; i < lines.LineCount(); ++i) {
        if (lines.Line(i).size() > kMaxLineBytes)
            __builtin_trap();
    }
    // The display options as read back from the same (fuzzed) file.
    DisplayOptions options = ReadDisplayOptions(profile, def.AreaCount());
    Directory d(std::move(def), std::move(options), std::move(lines));
    const std::string keyword(text.substr(0, std::min<size_t>(text.size(), 3)));
    std::vector<KeyCondition> conditions;
    for (int k = 1; k <= kKeyCount; ++k) {
        if (d.Definition().keys[k - 1].InUse() && !d.Definition().keys[k - 1].choices.empty())
            conditions.push_back({k, 1});
    }
    SearchOutcome found = FindLines(d.Definition(), d.Text(), conditions, keyword, 5);
    for (uint32_t line : found.lines) {
        if (line >= d.Text().LineCount())
            __builtin_trap();
    }
    class Quiet : public Notifier {
        int Show(std::string_view, unsigned) override { return 1; }
    } quiet;
    for (int i = 0, n = d.Search(conditions, keyword, quiet); i < n; ++i) {
        d.DisplayLine(i);
        d.RecipientEntry(i);
        d.HitAddress(i);
    }
    return 0;
}
