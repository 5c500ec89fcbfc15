// A TLS client session over a connected socket (OpenSSL). The socket is put
// into non-blocking mode, so every handshake, read and write waits through
// poll() and keeps to the time it is given, however the peer trickles bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "mailnet/cause.h"

typedef struct ssl_st SSL;

namespace mailnet {

// What the peer's certificate turned out to be after the handshake.
enum class CertVerdict : uint8_t {
    kTrusted,      // chain to a trust anchor, host name matches, in date
    kUntrusted,    // self-signed or from an unknown issuer
    kWrongHost,    // the certificate names another host
    kExpired,      // out of date (expired or not yet valid)
    kOtherFailure  // any other verification failure
};

class TlsChannel {
  public:
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // Runs the handshake on `fd` within `timeoutMs` for the whole of it,
    // asking for `host` (server name and the name the certificate must
    // carry). nullptr with `why` set (kTlsHandshake) on a failure.
    static std::unique_ptr<TlsChannel> Handshake(int fd, const std::string& host, int timeoutMs,
                                                 Cause& why);

    CertVerdict Verdict() const { return verdict_; }
    // The SHA-256 of the peer's certificate (DER), as uppercase hexadecimal
    // pairs joined by ":"; empty when the peer sent none.
    const std::string& Fingerprint() const { return fingerprint_; }

    struct Received {
        size_t count;
        Cause cause;  // as StreamSocket::Receive
    };
    // Waits at most `waitMs` for decrypted bytes.
    Received Read(char* buffer, size_t size, int waitMs);
    // kNone, or kSendFailed when not all could be written within `waitMs`
    // of no progress.
    Cause Write(std::string_view bytes, int waitMs);
    // Sends the closure alert without waiting for the peer's.
    void Shutdown();

  private:
    TlsChannel(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
    // Waits for what the last call wanted; false on a time-out or error.
    bool WaitFor(int sslError, int waitMs);

    int fd_;
    SSL* ssl_;
    CertVerdict verdict_ = CertVerdict::kOtherFailure;
    std::string fingerprint_;
};

// The test-only extra trust anchor file (PEM), empty for none. The system's
// trust store is always used as well.
void SetExtraTrustFile(std::string path);

}  // namespace mailnet
