#include "mavo3/compose/send_engine.h"

#include <algorithm>
#include <vector>

#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/outbox_readers.h"
#include "mavo3/compose/outgoing_mail.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/home_layout.h"
#include "mavo3/store/line_sink.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/message_id.h"
#include "platform/tempfile.h"

namespace mavo::compose {
namespace {

const std::string& OutboxName() {
    return store::SystemFolderName(store::kOutbox);
}

// The fingerprints of every message of the open outbox.
bool KeysOf(store::MailStore& box, std::vector<MessageKey>& keys) {
    keys.clear();
    std::string text;
    for (int32_t i = 0; i < box.Count(); ++i) {
        if (!box.MessageText(i, text))
            return false;
        keys.push_back(KeyOf(text));
    }
    return true;
}

// Writes message i's body (stuffing removed) to `path`.
bool WriteBody(store::MailStore& box, int32_t i, const std::string& fsPath) {
    File out;
    if (!out.OpenFs(fsPath, File::kWriteText))
        return false;
    store::FileLineSink sink(out);
    return box.CopyBody(i, sink, false) && out.Close();
}

// The sender of an outbox message's "From: " line ("From: <address>" or
// "From: name <address>").
SenderInfo SenderOf(const std::vector<std::string>& headerLines) {
    SenderInfo s;
    for (const std::string& line : headerLines) {
        if (!line.starts_with("From: "))
            continue;
        const size_t open = line.rfind('<');
        const size_t close = line.rfind('>');
        if (open == std::string::npos || close == std::string::npos || close < open)
            return s;
        s.address = line.substr(open + 1, close - open - 1);
        std::string name = line.substr(6, open - 6);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        s.realName = name;
        return s;
    }
    return s;
}

// The outgoing mail of an outbox message whose body is in `body`.
OutgoingMail MailOf(const OutboxHeader& h, const TempFile& body) {
    OutgoingMail mail;
    mail.utf8 = h.utf8;
    mail.addresses = {h.to, h.cc, h.bcc, h.replyTo};
    mail.subject = h.subject;
    mail.bodyPath = FromFsName(body.Path());
    mail.attachments = h.attachments;
    mail.type = h.type;
    mail.kanjiCode = h.kanjiCode;
    return mail;
}

// Files the saved copy of outbox message i, as the send would have (in the
// code it went in), with the sender of its own "From: " line. True when it
// asks for none.
bool FileMissingCopy(store::MailStore& box, int32_t i, std::string_view home) {
    std::vector<std::string> lines;
    if (!box.HeaderLines(i, lines))
        return false;
    const OutboxHeader h = OutboxHeaderOf(lines);
    if (!h.keepCopy)
        return true;
    TempFile body("mavo");
    if (!WriteBody(box, i, body.Path()))
        return false;
    OutgoingMail mail = MailOf(h, body);
    // The copy holds the text only: the attachments are not encoded again.
    mail.type = kTypeText;
    PreparedMail prepared;
    return prepared.Prepare(mail, SenderOf(lines), nullptr) &&
           prepared.FileSavedCopy(home, h.to, h.cc);
}

}  // namespace

SendGate CheckSendAll(int connectionState) {
    if (connectionState == 0)
        return SendGate::kStop;
    if (connectionState == 1)
        return SendGate::kGo;
    return SendGate::kBusy;
}

std::string SendJournalPath(std::string_view home) {
    return store::HomeLayout(home).Home() + "outbox.jnl";
}

int RecoverOutbox(std::string_view home, const std::string& journalPath) {
    SendJournal journal(journalPath.empty() ? SendJournalPath(home) : journalPath);
    if (!journal.Exists())
        return 0;
    JournalState state = journal.Load();
    store::MailStore box(home);
    std::vector<MessageKey> keys;
    if (!box.Open(OutboxName()) || !KeysOf(box, keys))
        return -1;
    // From the highest position down, so the lower ones stay where they were.
    std::sort(state.toDelete.begin(), state.toDelete.end(),
              [](const auto& a, const auto& b) { return a.position > b.position; });
    int removed = 0;
    for (const auto& a : state.toDelete) {
        int32_t at = -1;
        if (a.position >= 0 && a.position < static_cast<int32_t>(keys.size()) &&
            keys[a.position] == a.key) {
            at = a.position;
        } else {
            // The outbox changed since (a message taken back for editing):
            // find the message by its fingerprint.
            for (int32_t k = static_cast<int32_t>(keys.size()) - 1; k >= 0; --k) {
                if (keys[k] == a.key) {
                    at = k;
                    break;
                }
            }
        }
        if (at < 0)
            continue;  // already gone
        // Taken before the crash and its copy not filed: filed now, before
        // the message that holds the text leaves. A copy that cannot be
        // filed is lost as in a run; the message must go all the same.
        if (!a.copied && FileMissingCopy(box, at, home))
            journal.Copied(a.position);
        if (!box.Delete(at))
            return -1;
        keys.erase(keys.begin() + at);
        journal.Deleted(a.position);
        ++removed;
    }
    std::erase_if(state.held, [&keys](const auto& h) {
        return std::find(keys.begin(), keys.end(), h.key) == keys.end();
    });
    if (!journal.Compact(state.held))
        return -1;
    return box.Close() ? removed : -1;
}

SendAllResult SendAll(SmtpTransport& smtp, const SendAllOptions& options,
                      const SendAllHooks& hooks) {
    using Status = SendAllResult::Status;
    SendAllResult result;
    const std::string journalPath =
        options.journalPath.empty() ? SendJournalPath(options.home) : options.journalPath;
    int recovered = RecoverOutbox(options.home, journalPath);
    if (recovered < 0) {
        result.status = Status::kStoreFailed;
        result.error = "the outbox could not be brought up to date";
        return result;
    }
    result.recovered = recovered;
    SendJournal journal(journalPath);
    std::vector<JournalState::Held> held = journal.Load().held;

    store::MailStore box(options.home);
    if (!box.Open(OutboxName())) {
        result.status = Status::kStoreFailed;
        result.error = box.LastError();
        return result;
    }
    const int32_t count = box.Count();
    if (count == 0) {
        result.status = Status::kEmpty;
        return result;
    }
    if (!smtp.Login()) {
        result.status = Status::kLoginFailed;
        return result;
    }

    const std::string mailer = options.mailer.empty() ? MailerText() : options.mailer;
    const SenderInfo sender{options.realName, options.fromAddress, false};
    TempFile body("mavo");
    SendProgress progress;
    progress.total = count;
    std::vector<int32_t> accepted;
    bool reconnect = false;
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (hooks.cancel && hooks.cancel->load()) {
            result.status = Status::kCancelled;
            break;
        }
        std::vector<std::string> lines;
        if (!box.MessageText(i, text) || !box.HeaderLines(i, lines) ||
            !WriteBody(box, i, body.Path())) {
            result.status = Status::kStoreFailed;
            result.error = box.LastError();
            break;
        }
        const MessageKey key = KeyOf(text);
        const OutboxHeader h = OutboxHeaderOf(lines);
        progress.done = i + 1;

        std::string messageId;
        auto heldAt =
            std::find_if(held.begin(), held.end(), [&key](const auto& e) { return e.key == key; });
        if (heldAt != held.end()) {
            HeldMessage m{i, h.subject, h.to, heldAt->messageId};
            if (!hooks.resendHeld || !hooks.resendHeld(m)) {
                ++result.heldBack;
                progress.heldBack = result.heldBack;
                if (hooks.progress)
                    hooks.progress(progress);
                continue;
            }
            // Sent again under the same Message-ID, so a receiver can tell.
            messageId = heldAt->messageId;
            journal.Release(key);
            held.erase(heldAt);
        } else {
            messageId = MakeMessageId(options.fromAddress);
        }

        const OutgoingMail mail = MailOf(h, body);
        // The encoder reports attached files it cannot read; the message
        // goes without them.
        PreparedMail prepared;
        if (!prepared.Prepare(mail, sender, options.owner)) {
            result.status = Status::kStoreFailed;
            result.error = "a temporary file cannot be made";
            break;
        }

        if (reconnect) {
            // A message of unknown delivery ended the last connection.
            smtp.Logout();
            if (!smtp.Login()) {
                result.status = Status::kConnectionLost;
                break;
            }
            reconnect = false;
        }
        const std::optional<SendOutcome> outcome = prepared.Deliver(
            smtp, mail.addresses, messageId, mailer, JournalEntry{journal, i, key});
        if (!outcome) {
            // Without the record a crash could send it twice: stop here.
            result.status = Status::kStoreFailed;
            result.error = "the send journal cannot be written";
            break;
        }
        switch (*outcome) {
            case SendOutcome::kAccepted:
                accepted.push_back(i);
                ++result.sent;
                break;
            case SendOutcome::kRefused:
                ++result.refused;
                break;
            case SendOutcome::kUnknown:
                held.push_back({key, messageId});
                ++result.unknown;
                reconnect = true;
                break;
        }
        // The copy is filed after every attempt, as the message asks.
        if (h.keepCopy) {
            if (!prepared.FileSavedCopy(options.home, h.to, h.cc))
                ++result.copyFailures;
            else if (*outcome == SendOutcome::kAccepted)
                journal.Copied(i);
        }
        progress.sent = result.sent;
        progress.refused = result.refused;
        progress.unknown = result.unknown;
        if (hooks.progress)
            hooks.progress(progress);
    }
    smtp.Logout();

    // Taken messages leave the outbox, the last first.
    for (auto it = accepted.rbegin(); it != accepted.rend(); ++it) {
        if (!box.Delete(*it)) {
            result.status = Status::kStoreFailed;
            result.error = box.LastError();
            return result;  // the journal still names the rest
        }
        journal.Deleted(*it);
    }
    if (!journal.Compact(held) && result.status == Status::kDone) {
        result.status = Status::kStoreFailed;
        result.error = "the send journal cannot be written";
    }
    if (!box.Close() && result.status == Status::kDone) {
        result.status = Status::kStoreFailed;
        result.error = box.LastError();
    }
    return result;
}

}  // namespace mavo::compose
