// Preparing the compose window's text from nothing or from a stored message:
// new message, reply, reply to all, forward and re-edit of a queued message.
// The body goes to a LineSink (the scratch file that the compose window
// loads); the header values come back in a Draft.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "mavo3/compose/message_templates.h"
#include "mavo3/compose/template_expand.h"
#include "mavo3/store/line_sink.h"
#include "mavo3/store/mail_store.h"

namespace mavo::compose {

struct Draft {
    enum class Status {
        Ready,    // body written, fields below filled
        Nothing,  // the folder has no messages: nothing happens
        Refused,  // `message` says why; nothing written
        Failed,   // the message could not be read or the body not written
    };
    Status status = Status::Ready;
    unsigned message = 0;
    std::string to;
    std::string cc;
    std::string subject;
    // Reply: the source's replied mark as set (for the mail list).
    store::MailStore::FlagUpdate replied;
};

// What the preparation needs besides the message.
struct DraftContext {
    const MessageTemplates& templates;
    UserIdentity user;
    std::tm now{};  // local time for $T
};

// New message: the generic template, when it expands to anything.
Draft PrepareNewMessage(const DraftContext& ctx, store::LineSink& body);
// Reply to message m (toAll: reply to all) of the open folder: template,
// quoted body, To, Cc and Subject; marks m replied.
Draft PrepareReply(store::MailStore& store, int32_t m, bool toAll, const DraftContext& ctx,
                   store::LineSink& body);
// Forward of message m: template or two empty lines, the body between the
// forward marks, Subject.
Draft PrepareForward(store::MailStore& store, int32_t m, const DraftContext& ctx,
                     store::LineSink& body);
// Re-edit of outbox message m: its body unchanged, To, Cc and Subject. The
// outbox option lines (Bcc, Reply-To, code, attachments) are read by the
// outbox format's reader.
Draft PrepareReEdit(store::MailStore& store, int32_t m, store::LineSink& body);

// The text parts of a multipart message quoted with "> ": the body of the
// first part whose header has a "Content-Type: text/plain" line, up to the
// next boundary line. Nothing when there is no such part.
bool QuoteMultipartText(store::MailStore& store, int32_t m, std::string_view boundary,
                        store::LineSink& sink);

}  // namespace mavo::compose
