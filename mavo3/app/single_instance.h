// One running instance per user: the first start listens on a per-user local
// socket named after the main window's class; a later start finds it, hands
// it what its command line asks for (a mailto: link, files to attach), asks
// it to come forward and ends without creating any window.
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <map>

#include "mavo3/app/command_line.h"

class QLocalSocket;

namespace mavo {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name` empty: the per-user default (DefaultName()).
    explicit SingleInstance(QString name = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only instance (it now listens). False when
    // another instance answered; that one was handed `request` and asked to
    // come forward.
    bool Claim(const LaunchRequest& request = {});
    const QString& Name() const { return name_; }

    // "MavoMainWClass" in $XDG_RUNTIME_DIR, else in the temporary directory
    // with the user id in the name; only the user can connect.
    static QString DefaultName();

    // What a later start sends: "activate" alone, or "open", one line per
    // field ("mailto", "attach", "token" and the value percent-encoded) and
    // "end".
    static QByteArray EncodeRequest(const LaunchRequest& request);
    // The request of a complete message; false while more is to come.
    static bool DecodeRequest(const QByteArray& data, LaunchRequest& request);

  signals:
    // Another start asked this instance to come forward and to do what it
    // was asked (an empty request: only come forward).
    void activationRequested(const mavo::LaunchRequest& request);

  private:
    bool AskRunningInstance(const QByteArray& message);
    void OnConnection();
    void OnData(QLocalSocket* s);

    QString name_;
    QLocalServer server_;
    std::map<QLocalSocket*, QByteArray> pending_;
};

}  // namespace mavo
