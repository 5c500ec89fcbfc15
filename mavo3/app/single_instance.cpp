/*
 * Keeps one running instance per socket name and passes a later start's request to it. Claim()
 * encodes the request and offers it to whoever listens on the name; when nobody does, it tries to
 * listen there itself. In the running instance OnConnection() opens a buffer for each connection
 * and OnData() fills it until DecodeRequest() finds a complete message, then answers "ok" and
 * emits activationRequested. Asking works by blocking waits, but receiving needs the event loop.
 */
#include "mavo3/app/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QPointer>

namespace mavo {
namespace {

// Applies to connecting, writing and the answer separately, so one ask can block for about three
// seconds.
constexpr int kWaitMs = 1000;
// A request larger than this is no request of ours: the connection is dropped.
constexpr qsizetype kRequestLimit = 1 << 20;

}  // namespace

QString SingleInstance::DefaultName() {
    // The runtime directory counts only if it exists. The fallback name carries the user id
    // because users share the temporary directory: user 1000 gets "/tmp/MavoMainWClass-1000" when
    // that directory is /tmp.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime) + "/MavoMainWClass";
    return QDir::tempPath() + QString("/MavoMainWClass-%1").arg(::getuid());
}

// Percent-encoding turns spaces and line ends inside a value into %20 and %0A, so one space and
// one line end are enough to frame a field. A file "/a b" gives "open\nattach %2Fa%20b\nend\n".
QByteArray SingleInstance::EncodeRequest(const LaunchRequest& request) {
    if (request.Empty() && request.activationToken.empty())
        return "activate\n";
    QByteArray out = "open\n";
    auto add = [&out](const char* key, const std::string& value) {
        out += key;
        out += ' ';
        out += QByteArray::fromStdString(value).toPercentEncoding();
        out += '\n';
    };
    if (!request.mailto.empty())
        add("mailto", request.mailto);
    for (const std::string& f : request.files)
        add("attach", f);
    if (!request.activationToken.empty())
        add("token", request.activationToken);
    out += "end\n";
    return out;
}

bool SingleInstance::DecodeRequest(const QByteArray& data, LaunchRequest& request) {
    request = {};
    if (data.startsWith("activate\n"))
        return true;
    if (!data.startsWith("open\n") || !data.endsWith("\nend\n"))
        return false;
    for (const QByteArray& line : data.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        // The lines "open" and "end" have no space and drop out here.
        if (space < 0)
            continue;
        const QByteArray key = line.left(space);
        const std::string value =
            QByteArray::fromPercentEncoding(line.mid(space + 1)).toStdString();
        if (key == "mailto")
            request.mailto = value;
        else if (key == "attach")
            request.files.push_back(value);
        else if (key == "token")
            request.activationToken = value;
    }
    return true;
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(name.isEmpty() ? DefaultName() : std::move(name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

SingleInstance::~SingleInstance() {
    server_.close();
}

bool SingleInstance::AskRunningInstance(const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(message);
    socket.waitForBytesWritten(kWaitMs);
    // Wait for the running instance to take the request.
    socket.waitForReadyRead(kWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Claim(const LaunchRequest& request) {
    const QByteArray message = EncodeRequest(request);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (AskRunningInstance(message))
            return false;
        // Nobody answers: a socket left by a program that died, or none.
        QLocalServer::removeServer(name_);
        // listen() can fail because another start took the name in the meantime; the next round
        // then asks that one.
        if (server_.listen(name_))
            return true;
    }
    return true;  // no way to tell; run rather than refuse to start
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* s = server_.nextPendingConnection()) {
        pending_[s];
        connect(s, &QLocalSocket::disconnected, this, [this, s] {
            // Does nothing when OnData() has already removed the entry. The socket is inside its
            // own signal here, hence deleteLater().
            pending_.erase(s);
            s->deleteLater();
        });
        connect(s, &QLocalSocket::readyRead, this, [this, s] { OnData(s); });
    }
}

void SingleInstance::OnData(QLocalSocket* s) {
    auto it = pending_.find(s);
    if (it == pending_.end())
        return;
    QByteArray& data = it->second;
    data += s->readAll();
    if (data.size() > kRequestLimit) {
        // The entry goes before abort(), because abort() can emit disconnected, whose handler
        // erases by the same key and would leave `it` dangling.
        pending_.erase(it);
        s->abort();
        return;
    }
    LaunchRequest request;
    if (!DecodeRequest(data, request))
        return;
    // Without its entry the connection's further data is ignored, so it yields one request. The
    // answer goes out before the signal, so the other start does not wait for the slots.
    pending_.erase(it);
    s->write("ok\n");
    s->flush();
    emit activationRequested(request);
}

}  // namespace mavo
