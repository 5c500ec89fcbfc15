// aiosmtpd on loopback for the sending tests, an outbox filler, and a
// scripted SMTP peer for outcomes real servers do not give on demand.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "compose_fixture.h"
#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/smtp_transport.h"
#include "platform/file.h"
#include "python_servers.h"

namespace mavo::compose::testing {

inline bool QueueMessage(const Home& h, const OutboxFields& f, const std::string& body,
                         bool keep = false, std::time_t when = kWhen) {
    File src;
    if (!src.Open(h.TextFile("queued-body.txt", body), File::kReadText))
        return false;
    return WriteOutbox(h.Path(), f, {S("山田太郎"), "yamada@example.jp", keep}, src, when);
}

inline OutboxFields Text(const std::string& subject, const std::string& to = "to@example.jp") {
    OutboxFields f;
    f.subject = subject;
    f.to = to;
    return f;
}

// Records what it is asked to send and answers from a script.
class ScriptedSmtp : public SmtpTransport {
  public:
    std::function<SendOutcome(int n)> answer = [](int) { return SendOutcome::kAccepted; };
    bool loginOk = true;
    std::vector<std::string> subjects;  // of every Send, in order
    std::vector<std::string> messageIds;

    bool Login() override { return loginOk; }
    SendOutcome Send(const MailRecord& r, const char*, const std::string& messageId) override {
        subjects.push_back(r.subject);
        messageIds.push_back(messageId);
        return answer(static_cast<int>(subjects.size()) - 1);
    }
    void Logout() override {}
};

}  // namespace mavo::compose::testing
