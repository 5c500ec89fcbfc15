#include "mavo3/app/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>

namespace mavo {
namespace {

constexpr char kActivate[] = "activate\n";
constexpr int kWaitMs = 1000;

}  // namespace

QString SingleInstance::DefaultName() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime) + "/MavoMainWClass";
    return QDir::tempPath() + QString("/MavoMainWClass-%1").arg(::getuid());
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(name.isEmpty() ? DefaultName() : std::move(name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

SingleInstance::~SingleInstance() {
    server_.close();
}

bool SingleInstance::AskRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(kWaitMs);
    // Wait for the running instance to take the request.
    socket.waitForReadyRead(kWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Claim() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (AskRunningInstance())
            return false;
        // Nobody answers: a socket left by a program that died, or none.
        QLocalServer::removeServer(name_);
        if (server_.listen(name_))
            return true;
    }
    return true;  // no way to tell; run rather than refuse to start
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* s = server_.nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            const QByteArray data = s->readAll();
            if (data.contains("activate")) {
                s->write("ok\n");
                s->flush();
                emit activationRequested();
            }
        });
    }
}

}  // namespace mavo
