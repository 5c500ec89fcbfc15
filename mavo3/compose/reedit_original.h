// The queued message a re-edit started from stays in the outbox until the
// edited message has been queued or sent: closing the compose window without
// either loses nothing. It is found again by its stored text, since other
// commands may have changed the outbox's order meanwhile.
#pragma once

#include <string>
#include <string_view>

namespace mavo::compose {

enum class OriginalRemoval { Removed, NotFound, Failed };

// Moves the first outbox message of `home` whose stored text is `text` to
// "ごみ箱". The caller closes any other store of the outbox first.
OriginalRemoval RemoveReEditedOriginal(std::string_view home, const std::string& text);

}  // namespace mavo::compose
