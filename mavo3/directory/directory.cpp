/*
 * Loads a staff directory into memory, searches it and formats the hits. A hit is stored as a line
 * number into the text, and its name, address and display line are cut out of that line on each
 * request. Hit numbers are positions in the current result set, so a search, RemoveHit or
 * ClearHits changes what they refer to. LoadDirectory builds the object only when both the
 * definition file and the text are available.
 */
#include "mavo3/directory/directory.h"

#include <utility>

#include "mailnet/mailnet.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/tempfile.h"
#include "platform/ui.h"

namespace mavo::directory {
namespace {

// Without a blank, find gives npos and the whole text is kept. A tab does not end it.
std::string_view CutAtBlank(std::string_view s) {
    return s.substr(0, s.find(' '));
}

std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// Reports a load failure of the text itself; false always.
bool ReportTextFailure(DirectoryText::LoadResult r, Notifier& notifier) {
    // A read failure shares the file-open message with a failed open. The shift by 20 turns the
    // byte bound into megabytes.
    if (r == DirectoryText::LoadResult::kTooLarge)
        notifier.Show(res::Format(res::Sjis("ﾃﾞｰﾀﾍﾞｰｽが大きすぎるため読み込めません。\n"
                                            "(%1 MB または 8388608 行まで)"),
                                  std::to_string(DirectoryText::kMaxBytes >> 20)),
                      MB_OK | MB_ICONEXCLAMATION);
    else
        notifier.ShowId(res::kMsgFileOpenFailed, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

}  // namespace

Directory::Directory(SearchDefinition def, DisplayOptions options, DirectoryText text)
    : def_(std::move(def)), options_(std::move(options)), text_(std::move(text)) {}

// Refused options leave both the object and the profile as they were. Accepted ones take effect in
// memory even if the write fails; the return value then reports the failed write.
bool Directory::SetOptions(Profile& profile, const DisplayOptions& options) {
    if (!DisplayOptionsValid(options, def_.AreaCount()))
        return false;
    options_ = options;
    return WriteDisplayOptions(profile, options_);
}

int Directory::Search(const std::vector<KeyCondition>& conditions, std::string_view keyword,
                      Notifier& notifier) {
    hits_.clear();
    SearchOutcome found;
    {
        // The scope ends before any message is shown, so the wait cursor does not stay up behind
        // the box.
        WaitCursorScope wait;
        found = FindLines(def_, text_, conditions, keyword, kHitLimit);
    }
    hits_ = std::move(found.lines);
    // The hits collected so far remain usable: with 251 matching lines the message appears and 250
    // is returned.
    if (found.overLimit)
        notifier.Show(
            res::ReplaceFirst(res::Sjis("該当者が%d名を越えました。\n以降の検索を中断します。"),
                              "%d", std::to_string(kHitLimit)),
            MB_OK);
    return HitCount();
}

// A hit number out of range makes HitLine throw through at(), as it does in the other accessors
// that read a hit.
std::string Directory::DisplayLine(int i) const {
    std::string_view line = HitLine(i);
    std::string out;
    for (size_t k = 0; k < options_.shown.size(); ++k) {
        if (k > 0)
            out += "  ";
        out += def_.AreaOf(line, options_.shown[k]);
    }
    return out;
}

std::vector<std::string> Directory::DisplayLines() const {
    std::vector<std::string> lines;
    lines.reserve(hits_.size());
    for (int i = 0; i < HitCount(); ++i)
        lines.push_back(DisplayLine(i));
    return lines;
}

std::string Directory::HitName(int i) const {
    return std::string(CutAtBlank(def_.AreaOf(HitLine(i), def_.nameArea)));
}

// Leading blanks go first, otherwise the cut would give an empty address: "  a@b x" becomes "a@b".
std::string Directory::HitAddress(int i) const {
    return std::string(CutAtBlank(SkipBlanks(def_.AreaOf(HitLine(i), def_.mailArea))));
}

std::string Directory::RecipientEntry(int i) const {
    return HitName(i) + "!" + std::string(def_.AreaOf(HitLine(i), def_.mailArea));
}

// Later hits move down by one, so a caller removing several must start from the highest number.
// Numbers out of range are ignored.
void Directory::RemoveHit(int i) {
    if (i >= 0 && i < HitCount())
        hits_.erase(hits_.begin() + i);
}

std::unique_ptr<Directory> LoadDirectory(const LoadRequest& request, Profile& profile,
                                         Notifier& notifier) {
    std::string iniPath = request.home;
    if (!iniPath.empty() && iniPath.back() != '/')
        iniPath += '/';
    iniPath += kDefinitionFile;
    // An empty home is tested as well, because the path would then be the bare file name, looked
    // up in the current directory. This comes before the text is loaded, so without a definition
    // nothing is fetched.
    if (request.home.empty() || !IsRegularFile(iniPath))
        return nullptr;

    DirectoryText text;
    if (request.useLocal) {
        DirectoryText::LoadResult r = text.Load(request.database);
        if (r != DirectoryText::LoadResult::kOk) {
            ReportTextFailure(r, notifier);
            return nullptr;
        }
    } else {
        // The fetched copy only lives until it has been read into memory.
        TempFile copy("mavo");
        if (!copy.Valid())
            return nullptr;
        const std::string local = FromFsName(copy.Path());
        if (request.setConnectionState)
            request.setConnectionState(2);
        const int16_t rc =
            FTPTEXTFILE(request.slot, request.owner, request.database.c_str(), local.c_str());
        // Reset before the result is checked, so a failed fetch also leaves the state at 1.
        if (request.setConnectionState)
            request.setConnectionState(1);
        if (rc != 0)
            return nullptr;
        DirectoryText::LoadResult r = text.Load(local);
        if (r != DirectoryText::LoadResult::kOk) {
            ReportTextFailure(r, notifier);
            return nullptr;
        }
    }

    Profile ini(ToFsName(iniPath));
    SearchDefinition def = ReadSearchDefinition(ini);
    // The definition must be read first, since the display options are checked against its number
    // of areas.
    DisplayOptions options = ReadDisplayOptions(profile, def.AreaCount());
    return std::make_unique<Directory>(std::move(def), std::move(options), std::move(text));
}

}  // namespace mavo::directory
