// One running instance per user: the first start listens on a per-user local
// socket named after the main window's class; a later start finds it, asks it
// to come forward and ends without creating any window.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace mavo {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name` empty: the per-user default (DefaultName()).
    explicit SingleInstance(QString name = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only instance (it now listens). False when
    // another instance answered; that one was asked to come forward.
    bool Claim();
    const QString& Name() const { return name_; }

    // "MavoMainWClass" in $XDG_RUNTIME_DIR, else in the temporary directory
    // with the user id in the name; only the user can connect.
    static QString DefaultName();

  signals:
    // Another start asked this instance to come forward.
    void activationRequested();

  private:
    bool AskRunningInstance();
    void OnConnection();

    QString name_;
    QLocalServer server_;
};

}  // namespace mavo
