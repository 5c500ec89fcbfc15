/*
 * Hands a text to an external editor through a temporary file and takes the edited text back.
 * WriteFile keeps a copy in handed_; Start spawns the process and leaves its end to a callback,
 * which fills the shared ExitState under its mutex and wakes waiters. The waiting and status
 * methods read only that state, so they work from any moment after Start. LooksHandedOff compares
 * the run time, the exit status and finally the file with the kept copy.
 */
#include "mavo3/compose/editor_session.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/process.h"
#include "taskhook/taskhook.h"

namespace mavo::compose {

// Owned jointly by the session and the exit callback, so the callback can still write here after
// the session is destroyed. The other values count only once ended is true.
struct EditorSession::ExitState {
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
    int status = -1;
    std::chrono::steady_clock::time_point at{};
};

namespace {

int StartCode(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return 2;
        case EACCES:
        case EPERM:
            return 5;
        case ENOMEM:
        case E2BIG:
            return 8;
        case ENOEXEC:
            return 11;
        default:
            return 31;
    }
}

}  // namespace

EditorSession::~EditorSession() {
    StopWatch();
}

bool EditorSession::WriteFile(std::string_view text) {
    if (!file_.Create("mavo"))
        return false;
    File f;
    // A failed close counts as a failed write. The file is then removed, so a partly written text
    // is never offered to the editor.
    if (!f.OpenFs(file_.Path(), File::kWriteBinary) || !f.Write(text) || !f.Close()) {
        file_.Remove();
        return false;
    }
    handed_.assign(text);
    return true;
}

int EditorSession::Start(const std::vector<std::string>& argv, MAVO_HWND window, uint32_t message) {
    // pid_ keeps its value after the process ends, so a session starts at most one editor; a
    // second call gets 2, like an empty argv.
    if (argv.empty() || pid_ > 0)
        return 2;
    // A group of its own: a terminal's interrupt meant for us does not end
    // the editor.
    SpawnOptions options;
    options.ownGroup = true;
    int error = 0;
    ChildProcess child = ChildProcess::Spawn(argv, options, &error);
    if (!child.Started())
        return StartCode(error);

    pid_ = child.Pid();
    started_ = std::chrono::steady_clock::now();
    // The watch opens its handle on the process before anything can reap it,
    // so the number cannot meanwhile name another process.
    if (window) {
        INSTALLNOTIFY(window, static_cast<uint16_t>(message), pid_);
        watching_ = true;
    }
    exit_ = std::make_shared<ExitState>();
    child.Detach([state = exit_](int status) {
        std::lock_guard lock(state->mutex);
        state->ended = true;
        state->status = status;
        state->at = std::chrono::steady_clock::now();
        state->cv.notify_all();
    });
    return 33;
}

std::string EditorSession::StartFailedText(int code) {
    return Utf8ToSjis("外部ｴﾃﾞｨﾀの起動に失敗しました。\nｴﾗｰｺｰﾄﾞ(") + std::to_string(code) + ")";
}

bool EditorSession::WaitForExit(int ms) {
    // No exit state means nothing was started, so there is nothing to wait for.
    if (!exit_)
        return pid_ <= 0;
    std::unique_lock lock(exit_->mutex);
    // The predicate is tested before sleeping, so an end recorded earlier returns at once.
    return exit_->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return exit_->ended; });
}

bool EditorSession::Ended() const {
    if (!exit_)
        return pid_ <= 0;
    std::lock_guard lock(exit_->mutex);
    return exit_->ended;
}

int EditorSession::ExitStatus() const {
    if (!exit_)
        return -1;
    std::lock_guard lock(exit_->mutex);
    return exit_->ended ? exit_->status : -1;
}

bool EditorSession::LooksHandedOff() {
    // The end is posted as the process ends; the reaper may need a moment
    // to record it.
    if (!WaitForExit(200))
        return false;
    {
        std::lock_guard lock(exit_->mutex);
        if (exit_->at - started_ > kHandOffTime)
            return false;
        if (!ExitedCleanly(exit_->status))
            return false;
    }
    std::string now;
    // The limit is one byte above the handed size so that added text shows. With 10 bytes handed
    // and 11 in the file, a limit of 10 would cut the text back to an apparent match.
    return ReadBack(now, handed_.size() + 1) && now == handed_;
}

void EditorSession::StopWatch() {
    if (watching_) {
        UNINSTALLNOTIFY();
        watching_ = false;
    }
}

bool EditorSession::ReadBack(std::string& text, size_t limit, bool* cut) {
    text.clear();
    if (cut)
        *cut = false;
    File f;
    if (!file_.Valid() || !f.OpenFs(file_.Path(), File::kReadBinary))
        return false;
    // One byte more than the limit tells a full file from a longer one: with a limit of 100,
    // reading 101 bytes means cut, reading 100 does not.
    text.resize(limit + 1);
    size_t got = 0;
    while (got < text.size()) {
        size_t n = f.Read(text.data() + got, text.size() - got);
        if (n == 0)
            break;
        got += n;
    }
    // A read of 0 bytes ends the loop for an error as well as for the end of the file.
    if (f.HasError())
        return false;
    text.resize(got);
    if (text.size() > limit) {
        text.resize(limit);
        if (cut)
            *cut = true;
    }
    return true;
}

}  // namespace mavo::compose
