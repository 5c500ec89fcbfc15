/*
 * Opens a slot's connection in a fixed order: close what was open, find the service, resolve the
 * host, try the addresses, then do TLS and the greeting in the order the security setting needs,
 * and last create the data socket if the service has one. The helpers return a Cause, OpenWith
 * adds the step, and Connect turns the pair into a box for the user. The result lives in the
 * SockControl. Once its control socket is set, each failure goes through `fail`, which closes both
 * sockets.
 */
#include "mailnet/connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

#include "mailnet/cause_messages.h"
#include "mailnet/imap_link.h"
#include "mailnet/line_io.h"
#include "mailnet/notice.h"
#include "mailnet/replies.h"
#include "mailnet/security_settings.h"
#include "mailnet/stream_socket.h"
#include "mailnet/tls_trust.h"

namespace mailnet {
namespace {

// A copy, because the resolver's list is freed before the address is used. sockaddr_storage is
// large enough for IPv4 and IPv6.
struct Address {
    sockaddr_storage addr;
    socklen_t length;
    int family;
};

// Every address of the host, by name or numeric address, IPv6 included, in
// the resolver's order.
std::vector<Address> Resolve(const std::string& host, uint16_t port) {
    std::vector<Address> out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Leaves out families for which this machine has no configured address, so no time goes into
    // attempts that cannot succeed.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    if (host.empty())
        return out;
    std::string service = std::to_string(port);
    int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        // Without a configured address of a family (a loopback-only
        // machine), a numeric address is still tried.
        hints.ai_flags = 0;
        rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    }
    if (rc != 0)
        return out;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6)
            continue;
        Address e{};
        std::memcpy(&e.addr, a->ai_addr, a->ai_addrlen);
        e.length = a->ai_addrlen;
        e.family = a->ai_family;
        out.push_back(e);
    }
    freeaddrinfo(list);
    return out;
}

// Connects to the first address that answers.
Cause ConnectAny(const std::vector<Address>& addresses, StreamSocket& out) {
    // Holds the cause of the latest attempt, which is what the caller gets when none succeeds: no
    // socket for an IPv6 address and then a refused IPv4 one gives kConnectFailed.
    Cause last = Cause::kConnectFailed;
    for (const Address& a : addresses) {
        StreamSocket sock = StreamSocket::Open(a.family);
        if (!sock.Valid()) {
            last = Cause::kNoSocket;
            continue;
        }
        // Each address gets the full time-out, so with 10 seconds set, three silent addresses take
        // about 30 seconds.
        last = sock.Connect(reinterpret_cast<const sockaddr*>(&a.addr), a.length, TimeoutMs());
        if (last == Cause::kNone) {
            out = std::move(sock);
            return Cause::kNone;
        }
    }
    return last;
}

Cause ReadGreeting(SockControl& s, Greeting kind) {
    if (kind == Greeting::kNumeric220)
        return ExpectReply(s, 220);
    ReplyScope scope(s);
    if (Cause why = RecvReplyLine(s, s.greeting); why != Cause::kNone)
        return why;
    if (kind == Greeting::kImapOk) {
        // "* OK ..." or "* PREAUTH ..."; "* BYE ..." turns the client away.
        std::string_view g(s.greeting);
        // Compares only the start of the line and ignores case, so "* ok ready" passes. The size
        // test turns away a greeting shorter than the word.
        auto word = [&](std::string_view w) {
            return g.size() >= w.size() && ImapEqualNoCase(g.substr(0, w.size()), w);
        };
        return word("* OK") || word("* PREAUTH") ? Cause::kNone : Cause::kServerRefused;
    }
    // Only the first character counts: "+OK ready" passes, while "-ERR busy" and an empty line are
    // refusals.
    return !s.greeting.empty() && s.greeting[0] == '+' ? Cause::kNone : Cause::kServerRefused;
}

}  // namespace

Failure Open(SockControl& s, std::string_view service, MAVO_HWND owner) {
    return OpenWith(s, service, SecurityOf(service), owner);
}

Failure OpenWith(SockControl& s, std::string_view service, Security security, MAVO_HWND owner,
                 uint16_t port) {
    if (!s.inUse)
        return {Step::kConnect, Cause::kSlotNotInUse};
    // A connection left open by an earlier call is not carried over.
    CloseSockets(s);
    s.ResetSession();

    auto svc = FindService(service);
    if (!svc)
        return {Step::kConnect, Cause::kUnknownService};
    // Port 0 stands for "not given" and selects the port of the service table.
    if (port == 0)
        port = svc->port;
    std::vector<Address> addresses = Resolve(s.host, port);
    if (addresses.empty())
        return {Step::kConnect, Cause::kHostNotFound};
    StreamSocket sock;
    if (Cause why = ConnectAny(addresses, sock); why != Cause::kNone)
        return {Step::kConnect, why};
    sock.ApplyOptions(TimeoutMs());
    s.control = std::move(sock);
    s.port = port;

    auto fail = [&](Failure f) {
        CloseSockets(s);
        return f;
    };
    // Must come before the greeting is read, because with TLS from the first byte the server sends
    // its greeting inside the encrypted channel.
    if (security == Security::kTls)
        if (Cause why = SecureControl(s, service, owner); why != Cause::kNone)
            return fail({Step::kSecure, why});
    if (Cause greeting = ReadGreeting(s, svc->greeting); greeting != Cause::kNone)
        return fail({Step::kGreeting, greeting});
    if (security == Security::kStartTls) {
        // A service without a STARTTLS step fails here, so a connection set to be secured does not
        // carry on in clear text.
        if (!svc->startTls)
            return fail({Step::kSecure, Cause::kNoStartTls});
        // This step returns its own Failure, which is passed on with its step unchanged.
        if (Failure f = svc->startTls(s, owner); f.cause != Cause::kNone)
            return fail(f);
    }
    if (svc->dataSocket) {
        // The first address need not be the one that answered, so the family is read from the
        // connected socket: if IPv6 was refused and IPv4 answered, the data socket must be
        // AF_INET. The first address serves only when getsockname fails.
        int family = addresses.front().family;
        sockaddr_storage here{};
        socklen_t len = sizeof here;
        if (getsockname(s.control.Fd(), reinterpret_cast<sockaddr*>(&here), &len) == 0)
            family = here.ss_family;
        s.data = StreamSocket::Open(family);
        if (!s.data.Valid())
            return fail({Step::kGreeting, Cause::kNoSocket});
    }
    return {Step::kGreeting, Cause::kNone};
}

int Connect(SockControl& s, MAVO_HWND owner, std::string_view service) {
    if (!s.inUse)
        return -1;
    BusyCursor cursor;
    Failure f = Open(s, service, owner);
    // Ended before Report, so that the busy state does not last while the user reads the box.
    cursor.End();
    if (f.cause == Cause::kNone)
        return 0;
    Report(owner, f, ContextOf(s, service));
    return -1;
}

// The context holds views into the slot and the arguments, so it must be used before the slot is
// changed or freed.
NoticeContext ContextOf(const SockControl& s, std::string_view service, std::string_view to) {
    return NoticeContext{service, s.host, to, s.port, s.certFingerprint};
}

// OpenWith calls this at its start as well, so it also runs on slots that have nothing open.
void CloseSockets(SockControl& s) {
    s.control.Close();
    s.data.Close();
}

}  // namespace mailnet
