// A home directory for the outbox and sending tests, texts in Shift_JIS and
// the clock of the Date lines in Japan's zone.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace mavo::compose::testing {

// Tue, 03 Feb 1998 09:05:07 +0900
constexpr std::time_t kWhen = 886464307;
inline const char* const kWhenLine = "Date: Tue, 03 Feb 1998 09:05:07 +0900";

inline std::string S(const char* utf8) {
    return Utf8ToSjis(utf8);
}

inline void UseJapanTime() {
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
}

inline const std::string& Outbox() {
    return store::SystemFolderName(store::kOutbox);
}
inline const std::string& Storage() {
    return store::SystemFolderName(store::kStorage);
}

class Home {
  public:
    Home() { UseJapanTime(); }
    const std::string& Path() const { return dir_.Path(); }
    // A text file (Shift_JIS given as is; LF stored as CR LF).
    std::string TextFile(const std::string& name, const std::string& sjis) const {
        std::string path = dir_.File(name);
        File f;
        f.Open(path, File::kWriteText);
        f.Write(sjis);
        f.Close();
        return path;
    }
    int Count(const std::string& folder) const {
        store::MailStore s(Path());
        return s.Open(folder) ? s.Count() : -1;
    }
    std::string Message(const std::string& folder, int i) const {
        store::MailStore s(Path());
        std::string text;
        if (s.Open(folder))
            s.MessageText(i, text);
        return text;
    }

  private:
    mavo::testing::TempDir dir_{"mavocompose"};
};

}  // namespace mavo::compose::testing
