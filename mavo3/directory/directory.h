// The loaded staff directory: its definition, its display options, its lines
// in memory and the result set of the last search. Created by LoadDirectory
// and kept by the program until it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/directory/directory_search.h"
#include "mavo3/directory/directory_text.h"
#include "mavo3/directory/notifier.h"
#include "mavo3/directory/search_definition.h"
#include "platform/types.h"

namespace mavo {
class Profile;
}

namespace mavo::directory {

class Directory {
  public:
    Directory(SearchDefinition def, DisplayOptions options, DirectoryText text);

    const SearchDefinition& Definition() const { return def_; }
    const DisplayOptions& Options() const { return options_; }
    const DirectoryText& Text() const { return text_; }
    // Stores new display options and writes them to the profile. Options that
    // do not name every area once are refused.
    bool SetOptions(Profile& profile, const DisplayOptions& options);

    // Discards the previous result set and searches. Past kHitLimit hits the
    // search stops and says so. Returns the number of hits.
    int Search(const std::vector<KeyCondition>& conditions, std::string_view keyword,
               Notifier& notifier);
    int HitCount() const { return static_cast<int>(hits_.size()); }
    // The displayed areas of hit i in display order, joined by two blanks.
    std::string DisplayLine(int i) const;
    std::vector<std::string> DisplayLines() const;
    // The display-name area cut before its first blank.
    std::string HitName(int i) const;
    // The mail-address area without blanks before it and from its first blank on.
    std::string HitAddress(int i) const;
    // The recipients-list entry: the display name cut before its first blank,
    // "!", then the mail-address area.
    std::string RecipientEntry(int i) const;
    void RemoveHit(int i);
    void ClearHits() { hits_.clear(); }

  private:
    std::string_view HitLine(int i) const { return text_.Line(hits_.at(i)); }

    SearchDefinition def_;
    DisplayOptions options_;
    DirectoryText text_;
    std::vector<uint32_t> hits_;
};

// What loading needs from the program.
struct LoadRequest {
    std::string home;           // home directory in effect (program path)
    std::string database;       // the DataBase setting
    bool useLocal = false;      // read `database` as a local file instead of fetching it
    int16_t slot = -1;          // the connection's MAILNET slot, for the FTP fetch
    MAVO_HWND owner = nullptr;  // owner of MAILNET's boxes
    // Sets ConnectionState: 2 before the fetch, 1 after it.
    std::function<void(int)> setConnectionState;
};

// The definition file's name in the home directory.
inline constexpr const char* kDefinitionFile = "MAVOSRCH.INI";

// Loads the directory: without MAVOSRCH.INI in the home directory nothing is
// loaded and nothing said; a local file that cannot be opened gives message
// 201; the FTP fetch reports its own failures. The display options are read
// from `profile` (and rewritten when they do not fit). nullptr on failure.
std::unique_ptr<Directory> LoadDirectory(const LoadRequest& request, Profile& profile,
                                         Notifier& notifier);

}  // namespace mavo::directory
