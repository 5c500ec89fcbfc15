/*
 * Decides when a mail check is due and what its count means, and builds the title and notice
 * texts. Tick works on the minute counter and Result on the known count, so neither disturbs the
 * other.
 */
#include "mavo3/notify/mail_check.h"

#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"

namespace mavo::notify {
bool MailCheck::Tick(int mailChkTime, bool busy) {
    ++minutes_;
    // With a setting of 10 the tenth tick is due; if busy, the counter stays at 10 and the next
    // tick is due again.
    if (minutes_ < mailChkTime && !postponed_)
        return false;
    if (busy)
        return false;
    minutes_ = 0;
    postponed_ = false;
    return true;
}

MailCheck::Outcome MailCheck::Result(int16_t count) {
    Outcome o;
    if (count < 0 || count == known_)
        return o;
    o.changed = true;
    // Known 3 and count 5 give 2 and an announcement; count 0 gives -3 and the no-mail icon.
    o.newMail = count - known_;
    known_ = count;
    o.announce = o.newMail > 0;
    o.noMailIcon = !o.announce && known_ == 0;
    return o;
}

const std::string& PostBaseTitle() {
    static const std::string title = res::Sjis("Mavo3ﾎﾟｽﾄ");
    return title;
}

std::string PostTitle(const std::string& base, int known) {
    return base + " - [" + std::to_string(known) + "]" + res::Sjis("通");
}

std::string NoticeMessage(const std::string& name, int newMail) {
    // The number first: a name may hold "%d" itself.
    return res::ReplaceFirst(
        res::ReplaceFirst(res::String(res::kStrNoticeMessage), "%d", std::to_string(newMail)), "%s",
        name);
}

std::string NoticeTotal(int total) {
    return res::ReplaceFirst(res::String(res::kStrNoticeTotal), "%d", std::to_string(total));
}

}  // namespace mavo::notify
