#pragma once
// One running program per user: a second start hands its command-line project to the first over
// a local socket and ends. Plain POSIX sockets, watched by the event loop: the program does not
// load a network library for this at every start.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QSocketNotifier;

class CInstanceLink : public QObject
{
    Q_OBJECT
public:
    // serverName: the socket's name (a file of that name in the temporary folder, unless it is a
    // path); the default is per user.
    explicit CInstanceLink(QString serverName = DefaultServerName());
    ~CInstanceLink() override;

    // When another instance listens, sends it the path (absolute; empty for none) and returns
    // true. Returns false when no instance runs.
    bool HandOver(const QString &path, int nTimeoutMs = 1000);
    // Starts listening; each path handed over arrives at onPath, one at a time and in the order
    // they came, from the event loop. onPath may run a modal dialog: paths arriving meanwhile
    // wait until it has returned. False when the name is taken.
    bool Listen(std::function<void(const QString &)> onPath);

    static QString DefaultServerName();

private:
    class CConnection;

    void AcceptConnections();
    // Takes the complete lines of a sender's bytes (all of them once it has closed) as paths.
    void TakeLines(QByteArray &buffer, bool bFinal);
    void DeliverPending();

    QString m_strName;
    QByteArray m_socketPath; // the socket file while listening
    int m_nListenFd = -1;
    std::unique_ptr<QSocketNotifier> m_pListener;
    std::function<void(const QString &)> m_onPath;
    std::deque<QString> m_pending;
    bool m_bDelivering = false;
    bool m_bDeliveryQueued = false;
};
