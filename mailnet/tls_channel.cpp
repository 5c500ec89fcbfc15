/*
 * Runs TLS client sessions on a descriptor that the caller keeps and closes. Handshake takes a
 * shared context from the cache, connects under one deadline and records the certificate's
 * fingerprint and verdict; Read and Write then move data on the same session. All three retry the
 * OpenSSL call after WaitFor has polled for the direction it asked for. A certificate that fails
 * verification does not fail the handshake, so the caller must look at Verdict() before sending
 * anything private.
 */
#include "mailnet/tls_channel.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <chrono>
#include <mutex>

namespace mailnet {
namespace {

using Clock = std::chrono::steady_clock;

// Drops one reference only; the context is destroyed when its last holder lets go.
struct CtxFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};

// One client context, made on first use and again when the trust anchors
// change: loading the system store costs more than a handshake.
class ContextCache {
  public:
    // Sessions already running keep the old context through their own references. The next Get()
    // builds a new one with this path.
    void SetExtraTrust(std::string path) {
        std::lock_guard lock(mutex_);
        extra_ = std::move(path);
        ctx_.reset();
    }
    // A new reference to the context, or nullptr.
    SSL_CTX* Get() {
        std::lock_guard lock(mutex_);
        if (!ctx_)
            ctx_.reset(Make());
        // The reference is added under the lock, so a concurrent SetExtraTrust cannot free the
        // context before the caller uses it. The caller must release it with SSL_CTX_free.
        if (ctx_)
            SSL_CTX_up_ref(ctx_.get());
        return ctx_.get();
    }

  private:
    SSL_CTX* Make() const {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        if (!c)
            return nullptr;
        SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(c);
        if (!extra_.empty())
            SSL_CTX_load_verify_locations(c, extra_.c_str(), nullptr);
        // The chain is judged after the handshake, so that an untrusted
        // certificate can be put to the user; nothing is sent before that.
        SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        // Partial writes let Write advance after each piece that was taken. The moving-buffer mode
        // allows a retry from a different address with the same contents.
        SSL_CTX_set_mode(c, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
        return c;
    }

    std::mutex mutex_;
    std::string extra_;
    std::unique_ptr<SSL_CTX, CtxFree> ctx_;
};

ContextCache& Contexts() {
    static ContextCache cache;
    return cache;
}

// The buffer has the size of an IPv6 address, 16 bytes, which also holds the 4 bytes of IPv4.
bool IsAddress(const std::string& host) {
    unsigned char buf[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// OpenSSL reports a single code, so a certificate with several defects gets the verdict for that
// code alone.
CertVerdict VerdictOf(long result) {
    switch (result) {
        case X509_V_OK:
            return CertVerdict::kTrusted;
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return CertVerdict::kWrongHost;
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return CertVerdict::kExpired;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            return CertVerdict::kUntrusted;
        default:
            return CertVerdict::kOtherFailure;
    }
}

std::string FingerprintOf(X509* cert) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!cert || X509_digest(cert, EVP_sha256(), md, &n) != 1)
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The high half of each byte comes first, so 0x4F gives "4F". The 32 bytes of a SHA-256 make
    // 95 characters: 64 digits and 31 colons.
    for (unsigned i = 0; i < n; ++i) {
        if (i)
            out.push_back(':');
        out.push_back(kHex[md[i] >> 4]);
        out.push_back(kHex[md[i] & 15]);
    }
    return out;
}

// OpenSSL writes with write(2): a peer that has gone would raise SIGPIPE.
// The signal is held back on this thread while the session writes and a
// signal raised by that write is taken away again.
class SigpipeBlock {
  public:
    SigpipeBlock() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        // Pending state is read before blocking, so the destructor can tell an earlier SIGPIPE
        // from one raised in this scope.
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeBlock() {
        // An earlier pending signal is left for its owner. Otherwise the signal must be consumed
        // before the mask is restored, or it would be delivered at that moment. The zero time-out
        // makes the check return at once.
        if (!wasPending_) {
            timespec zero{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

  private:
    sigset_t pipe_, old_;
    bool wasPending_ = false;
};

// Clamped at 0 because poll() takes a negative time-out as waiting forever.
int Remaining(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

void SetExtraTrustFile(std::string path) {
    Contexts().SetExtraTrust(std::move(path));
}

TlsChannel::~TlsChannel() {
    SSL_free(ssl_);
}

bool TlsChannel::WaitFor(int sslError, int waitMs) {
    // The direction comes from OpenSSL and not from the caller, since a TLS read may need to write
    // and the reverse. Any other error code returns false, which ends the caller's retry loop.
    short events;
    if (sslError == SSL_ERROR_WANT_READ)
        events = POLLIN;
    else if (sslError == SSL_ERROR_WANT_WRITE)
        events = POLLOUT;
    else
        return false;
    pollfd p{fd_, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, waitMs);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

std::unique_ptr<TlsChannel> TlsChannel::Handshake(int fd, const std::string& host, int timeoutMs,
                                                  Cause& why) {
    // Set up front so that every early return reports a failure; it is cleared only at the end.
    why = Cause::kTlsHandshake;
    SSL_CTX* ctx = Contexts().Get();
    if (!ctx)
        return nullptr;
    SSL* ssl = SSL_new(ctx);
    SSL_CTX_free(ctx);  // the session holds its own reference
    if (!ssl)
        return nullptr;
    // From here the channel owns ssl, so early returns free it. The descriptor is not closed with
    // it.
    std::unique_ptr<TlsChannel> ch(new TlsChannel(fd, ssl));
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 || SSL_set_fd(ssl, fd) != 1)
        return nullptr;
    // An address is checked against the certificate's IP entries. A name is also sent as the
    // server name, which TLS does not allow for addresses.
    if (IsAddress(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, host.c_str());
        SSL_set1_host(ssl, host.c_str());
    }
    ERR_clear_error();
    SigpipeBlock quiet;
    // One deadline covers all rounds: with 30000 ms given and 12000 used, the next wait gets at
    // most 18000.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int rc = SSL_connect(ssl);
        if (rc == 1)
            break;
        int err = SSL_get_error(ssl, rc);
        if (!ch->WaitFor(err, Remaining(end)))
            return nullptr;
    }
    X509* peer = SSL_get1_peer_certificate(ssl);
    if (!peer)
        return nullptr;
    ch->fingerprint_ = FingerprintOf(peer);
    X509_free(peer);
    ch->verdict_ = VerdictOf(SSL_get_verify_result(ssl));
    why = Cause::kNone;
    return ch;
}

TlsChannel::Received TlsChannel::Read(char* buffer, size_t size, int waitMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        size_t got = 0;
        // SSL_get_error also looks at this thread's error queue, so a leftover entry would distort
        // the result.
        ERR_clear_error();
        // Reading comes before waiting because OpenSSL may already hold decrypted bytes, which
        // poll() on the socket would not show.
        int rc = SSL_read_ex(ssl_, buffer, size, &got);
        if (rc == 1)
            return {got, Cause::kNone};
        int err = SSL_get_error(ssl_, rc);
        if (err == SSL_ERROR_ZERO_RETURN)
            return {0, Cause::kConnectionClosed};
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
            // WaitFor returns false both for a time-out and for a poll failure; an exhausted
            // deadline tells them apart.
            if (!WaitFor(err, Remaining(end)))
                return {0, Remaining(end) == 0 ? Cause::kTimedOut : Cause::kConnectionLost};
            continue;
        }
        // A close without the closure alert reads as a plain close, as it
        // does on a connection in the clear.
        if (err == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 && errno == 0)
            return {0, Cause::kConnectionClosed};
        if (err == SSL_ERROR_SSL &&
            ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
            return {0, Cause::kConnectionClosed};
        return {0, Cause::kConnectionLost};
    }
}

Cause TlsChannel::Write(std::string_view bytes, int waitMs) {
    SigpipeBlock quiet;
    while (!bytes.empty()) {
        size_t put = 0;
        ERR_clear_error();
        int rc = SSL_write_ex(ssl_, bytes.data(), bytes.size(), &put);
        if (rc == 1) {
            bytes.remove_prefix(put);
            continue;
        }
        int err = SSL_get_error(ssl_, rc);
        // Each wait gets the full waitMs, so the limit applies to a stall and not to the whole
        // write.
        if (!WaitFor(err, waitMs))
            return Cause::kSendFailed;
    }
    return Cause::kNone;
}

void TlsChannel::Shutdown() {
    SigpipeBlock quiet;
    ERR_clear_error();
    SSL_shutdown(ssl_);
}

}  // namespace mailnet
