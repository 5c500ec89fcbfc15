// Test folders: messages written as a mailbox file under a temporary home
// directory (CR LF lines, each message ended by "."), opened through a real
// MailStore, which builds the index.
#pragma once

#include <string>
#include <vector>

#include "mavo3/store/mail_store.h"
#include "platform/testing/server_fixture.h"
#include "tests/support/mail_text.h"

namespace mavo::testing {

// One message from its lines (LF-joined text without the final "."). Lines
// that begin with "." must be given doubled, as they are stored.
std::string Message(const std::vector<std::string>& lines);

// A plain message with the usual headers.
std::string SimpleMessage(const std::string& from, const std::string& subject,
                          const std::string& date, const std::string& body = "body\n");

class TestHome {
  public:
    TestHome();
    const std::string& Home() const { return home_; }
    // Writes folder `name` holding the messages (each as from Message());
    // the mailbox is converted to CR LF. Any index of the folder is removed.
    void WriteFolder(const std::string& name, const std::vector<std::string>& messages);
    // The mailbox offset of message `k`'s line `line` (0 = first header line).
    static long OffsetOf(const std::vector<std::string>& messages, size_t k, size_t line);

  private:
    TempDir dir_;
    std::string home_;
};

}  // namespace mavo::testing
