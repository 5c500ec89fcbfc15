// One run of the external editor for a compose window: the editor file (a
// temporary file holding the prepared text), the started process, the watch
// that reports its end to the window, and the reaping of the process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tempfile.h"
#include "platform/types.h"

namespace mavo::compose {

class EditorSession {
  public:
    EditorSession() = default;
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // Creates the editor file (prefix "mavo") holding `text`. False when it
    // cannot be created or written.
    bool WriteFile(std::string_view text);
    // The editor file's path (file-system form), "" when there is none.
    const std::string& FilePath() const { return file_.Path(); }
    bool HasFile() const { return file_.Valid(); }

    // Starts argv (argv[0] a path; no shell, no PATH search) with the
    // program's environment, standard input from /dev/null and a process
    // group of its own. Returns a number of 32 or more when it started, else
    // a code below 32: 2 no such program, 5 not allowed, 8 no memory, 11 not
    // an executable, 31 anything else. With `window`, the end of the process
    // is posted to it as `message` (wParam 0, lParam 0) through TASKHOOK's
    // INSTALLNOTIFY. The process is reaped when it ends either way.
    int Start(const std::vector<std::string>& argv, MAVO_HWND window, uint32_t message);
    // The message box "外部ｴﾃﾞｨﾀの起動に失敗しました。\nｴﾗｰｺｰﾄﾞ(%d)" for a code.
    static std::string StartFailedText(int code);

    pid_t Pid() const { return pid_; }
    // Waits up to `ms` for the process to end; true when it has ended.
    bool WaitForExit(int ms);
    bool Ended() const;
    // The wait status of the ended process (-1 when not known).
    int ExitStatus() const;

    // True when the editor returned at once (within kHandOffTime, with exit
    // status 0) and the file still holds exactly the text handed to it: an
    // editor that passed the file to a running instance of itself. The
    // window then asks the user to confirm the end (message 212) instead of
    // loading the untouched text.
    bool LooksHandedOff();
    static constexpr std::chrono::milliseconds kHandOffTime{1500};

    // Removes the TASKHOOK registration (on the posted message's arrival).
    void StopWatch();
    // Reads the edited text (at most `limit` bytes); `cut` tells whether the
    // file held more. False when the file cannot be read.
    bool ReadBack(std::string& text, size_t limit, bool* cut = nullptr);
    // Deletes the editor file.
    void Discard() { file_.Remove(); }

  private:
    struct ExitState;
    TempFile file_;
    std::string handed_;
    pid_t pid_ = -1;
    bool watching_ = false;
    std::chrono::steady_clock::time_point started_{};
    std::shared_ptr<ExitState> exit_;
};

}  // namespace mavo::compose
