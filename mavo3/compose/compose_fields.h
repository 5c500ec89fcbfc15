// The header fields of the compose window: their byte limits and messages,
// the order they are checked in, appending an address, the window title and
// the attachment list. Texts as platform/text_form.h keeps them (Shift_JIS,
// or UTF-8 for what Shift_JIS cannot hold); no windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavo::compose {

enum class HeaderField { To, Cc, Subject, Bcc, ReplyTo };

struct FieldRule {
    size_t limit;      // as LimitLength counts; exactly this many is accepted
    unsigned message;  // shown with the limit in place of "%1"
};
FieldRule RuleOf(HeaderField f);

// The message text when `text` is longer than the field takes.
std::optional<std::string> FieldOverLimit(HeaderField f, std::string_view text);

// The fields checked before a send, in order: all five in normal mode, only
// the subject in recipients-list mode.
std::vector<HeaderField> CheckedFields(bool listMode);

// An inserted address: the new text alone when the field is empty, else
// the old text, "," and the new text.
std::string AppendAddress(std::string_view current, std::string_view added);

// True when the To text is empty or only blanks.
bool BlankRecipient(std::string_view to);

// "Mavo3ｴﾃﾞｨﾀ - " and the subject, or " - 新規ﾒｯｾｰｼﾞ" when it is empty.
std::string ComposeTitle(std::string_view subject);
// "Mavo3ｴﾃﾞｨﾀ", the caption of the window's message boxes.
const std::string& ComposeCaption();

// The attachment field: paths separated by "," (no blanks added).
std::vector<std::string> SplitAttachments(std::string_view field);
std::string JoinAttachments(const std::vector<std::string>& paths);
// True when a listed entry begins with `path` (compared without regard to
// case): the path is then not added again.
bool AttachmentListed(const std::vector<std::string>& listed, std::string_view path);

}  // namespace mavo::compose
