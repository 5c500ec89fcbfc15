// The mail check of the notification window without its window: the minute
// counter, the number of messages known to wait on the server, and the texts
// the window and its notice show.
#pragma once

#include <cstdint>
#include <string>

namespace mavo::notify {

// The window's icons, numbered as the program's icons are.
enum class PostIcon : int { Initial = 127, NoMail = 121, NewMail = 122 };

class MailCheck {
  public:
    // One tick of the one-minute timer with the MailChkTime setting: true
    // when the server is to be asked now (the counter starts again). While
    // `busy` a due check waits for the next tick that finds the connection
    // idle.
    bool Tick(int mailChkTime, bool busy);
    // A check that could not run (the connection was busy) runs at the next
    // tick.
    void Postpone() { postponed_ = true; }

    struct Outcome {
        bool changed = false;   // the count on the server differs from the known one
        int newMail = 0;        // result minus the known count (negative: removed elsewhere)
        bool announce = false;  // new-mail icon, flash, beep and the notice
        bool noMailIcon = false;
    };
    // The result of a check (POPREAD's count, negative on failure). A count
    // below the known one means mail was taken from the server by other
    // means: the count and the title follow the server, nothing is
    // announced, and the icon returns to "no mail" only when nothing waits.
    Outcome Result(int16_t count);

    // MSG_MAIL_COUNT: what a receive left on the server becomes the known
    // count.
    void SetKnown(int count) { known_ = count < 0 ? 0 : count; }
    int Known() const { return known_; }
    int Minutes() const { return minutes_; }
    void ResetMinutes() { minutes_ = 0; }

  private:
    int minutes_ = 0;
    int known_ = 0;
    bool postponed_ = false;
};

// "Mavo3ﾎﾟｽﾄ" (Shift_JIS), the window's base title.
const std::string& PostBaseTitle();
// "%s - [%d]通" with the base title and the known count (Shift_JIS).
std::string PostTitle(const std::string& base, int known);

// The notice box's two texts: string 16 with the name and the number of new
// messages of the latest check, string 17 with the running total.
std::string NoticeMessage(const std::string& name, int newMail);
std::string NoticeTotal(int total);

// The running total of a notice while it stays open.
class NoticeTotalCount {
  public:
    void Open(int n) { total_ = n; }
    // A later check: negative numbers (mail removed elsewhere) never lower
    // what was announced.
    void Add(int n) {
        if (n > 0)
            total_ += n;
    }
    int Total() const { return total_; }

  private:
    int total_ = 0;
};

}  // namespace mavo::notify
