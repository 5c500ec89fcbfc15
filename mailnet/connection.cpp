#include "mailnet/connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "mailnet/cause_messages.h"
#include "mailnet/notice.h"
#include "mailnet/replies.h"
#include "mailnet/stream_socket.h"

namespace mailnet {
namespace {

// The first IPv4 address of the host, by name or dotted address.
bool Resolve(const std::string& host, sockaddr_in& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
        return false;
    out = *reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    freeaddrinfo(list);
    return true;
}

}  // namespace

Failure Open(SockControl& s, std::string_view service) {
    if (!s.inUse)
        return {Step::kConnect, Cause::kSlotNotInUse};
    // A connection left open by an earlier call is not carried over.
    CloseSockets(s);
    s.ResetReceive();

    auto svc = FindService(service);
    if (!svc)
        return {Step::kConnect, Cause::kUnknownService};
    sockaddr_in addr{};
    if (!Resolve(s.host, addr))
        return {Step::kConnect, Cause::kHostNotFound};
    addr.sin_port = htons(svc->port);
    StreamSocket sock = StreamSocket::Open();
    if (!sock.Valid())
        return {Step::kConnect, Cause::kNoSocket};
    if (Cause why = sock.Connect(addr, TimeoutMs()); why != Cause::kNone)
        return {Step::kConnect, why};
    sock.ApplyOptions(TimeoutMs());
    s.control = std::move(sock);

    Cause greeting = svc->greeting == Greeting::kPlus ? ExpectOk(s) : ExpectReply(s, 220);
    if (greeting != Cause::kNone) {
        CloseSockets(s);
        return {Step::kGreeting, greeting};
    }
    if (service == "ftp") {
        s.data = StreamSocket::Open();
        if (!s.data.Valid()) {
            CloseSockets(s);
            return {Step::kGreeting, Cause::kNoSocket};
        }
    }
    return {Step::kGreeting, Cause::kNone};
}

int Connect(SockControl& s, MAVO_HWND owner, std::string_view service) {
    if (!s.inUse)
        return -1;
    BusyCursor cursor;
    Failure f = Open(s, service);
    cursor.End();
    if (f.cause == Cause::kNone)
        return 0;
    Report(owner, f, {service, s.host, {}});
    return -1;
}

void CloseSockets(SockControl& s) {
    s.control.Close();
    s.data.Close();
}

}  // namespace mailnet
