// The table of connection slots and the fixed service table.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailnet/cause.h"
#include "mailnet/stream_socket.h"
#include "platform/types.h"

namespace mailnet {

inline constexpr int kSlotCount = 8;
// User name, password and host hold at most this many bytes.
inline constexpr size_t kFieldLimit = 64;
// Bytes received per receive call and buffered per slot.
inline constexpr size_t kReceiveBufferSize = 16 * 1024;

// One connection slot: the account and the sockets of its current
// connection. Bytes received on the control connection and not yet handed
// out wait in `received` between `readPos` and `endPos`.
struct SockControl {
    bool inUse = false;
    std::string user;
    std::string password;
    std::string host;
    StreamSocket control;
    StreamSocket data;  // FTP only: the listening, then the accepted data socket
    std::array<char, kReceiveBufferSize> received{};
    size_t readPos = 0;
    size_t endPos = 0;

    // The connection: the port it reached, the greeting line (POP3), and
    // for an SMTP session opened with EHLO the keywords the server offered.
    uint16_t port = 0;
    std::string greeting;
    bool extended = false;
    std::vector<std::string> smtpKeywords;
    // The fingerprint a certificate notice names.
    std::string certFingerprint;

    // The reply being read: it must end by `replyDeadline`, which is set
    // when its first byte arrives (see ReplyScope).
    bool replyOpen = false;
    std::optional<std::chrono::steady_clock::time_point> replyDeadline;

    // Forgets buffered bytes (a new connection starts clean).
    void ResetReceive() {
        readPos = 0;
        endPos = 0;
    }
    // Forgets what is known of the connection.
    void ResetSession() {
        ResetReceive();
        port = 0;
        greeting.clear();
        extended = false;
        smtpKeywords.clear();
        certFingerprint.clear();
        replyOpen = false;
        replyDeadline.reset();
    }
    // Closes the sockets, overwrites the password and clears every field.
    void Clear();
};

class SlotTable {
  public:
    // The first free slot filled with the account; -1 when a text is longer
    // than kFieldLimit, a text is missing or every slot is taken.
    int Allocate(const char* user, const char* password, const char* host);
    // A free slot filled with the account of slot `slot`; -1 when that slot
    // is not in use or every slot is taken.
    int Copy(int slot);
    // Closes what is still open and clears the slot.
    void Free(int slot);
    // The slot when the number is valid and the slot is in use, else nullptr.
    SockControl* InUse(int slot);

  private:
    std::mutex mutex_;
    std::array<SockControl, kSlotCount> slots_{};
};

SlotTable& Slots();

// The service table: name, port, the greeting each service sends, how it
// turns to TLS after the greeting, and whether it has a data connection.
enum class Greeting { kNumeric220, kPlus, kImapOk };
// The STARTTLS step of a service (STLS for POP3), run after the greeting.
using StartTlsStep = Failure (*)(SockControl& s, MAVO_HWND owner);
struct Service {
    const char* name;
    uint16_t port;
    Greeting greeting;
    StartTlsStep startTls;  // nullptr: the service cannot turn to TLS
    bool dataSocket;        // a data socket beside the control connection (FTP)
};
// The service named exactly `name` (case-sensitive).
std::optional<Service> FindService(std::string_view name);
// Changes the port of "smtp", "pop3" or "ftp"; false for any other name.
bool SetServicePort(std::string_view name, uint16_t port);

// Time-out of connecting, sending and receiving.
int TimeoutMs();
void SetTimeoutMs(int ms);

}  // namespace mailnet
