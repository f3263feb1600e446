#include "app/InstanceLink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

CInstanceLink::CInstanceLink(QString serverName) : m_strName(std::move(serverName)) {}

CInstanceLink::~CInstanceLink() = default;

QString CInstanceLink::DefaultServerName()
{
    const QByteArray home = QDir::homePath().toUtf8();
    return QStringLiteral("QuillPC-") +
           QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(12));
}

bool CInstanceLink::HandOver(const QString &path, int nTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_strName);
    if (!socket.waitForConnected(nTimeoutMs))
        return false;
    // The running program has another current directory: send the path it can open.
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    socket.write(absolute.toUtf8() + '\n');
    socket.flush();
    socket.waitForBytesWritten(nTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool CInstanceLink::Listen(std::function<void(const QString &)> onPath)
{
    m_onPath = std::move(onPath);
    m_pServer = std::make_unique<QLocalServer>();
    if (!m_pServer->listen(m_strName)) {
        // A name left behind by a program that crashed: take it over.
        QLocalServer::removeServer(m_strName);
        if (!m_pServer->listen(m_strName))
            return false;
    }
    connect(m_pServer.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_pServer->nextPendingConnection()) {
            // The socket handlers only collect paths. Opening a path may show a message box,
            // whose event loop would deliver the socket's disconnect and delete the socket under
            // a handler still reading it.
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadLines(*socket, false); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                ReadLines(*socket, true);
                socket->deleteLater();
            });
            ReadLines(*socket, false);
        }
    });
    return true;
}

void CInstanceLink::ReadLines(QLocalSocket &socket, bool bFinal)
{
    bool bAdded = false;
    while (socket.canReadLine()) {
        m_pending.push_back(QString::fromUtf8(socket.readLine()).trimmed());
        bAdded = true;
    }
    // A sender that ended without a line break still meant its path.
    if (bFinal && socket.bytesAvailable() > 0) {
        m_pending.push_back(QString::fromUtf8(socket.readAll()).trimmed());
        bAdded = true;
    }
    if (bAdded && !m_bDeliveryQueued) {
        m_bDeliveryQueued = true;
        QMetaObject::invokeMethod(this, &CInstanceLink::DeliverPending, Qt::QueuedConnection);
    }
}

void CInstanceLink::DeliverPending()
{
    m_bDeliveryQueued = false;
    // Called again from a dialog's event loop while an earlier path is being opened: the outer
    // call takes the new paths once that dialog has closed, so boxes never stack.
    if (m_bDelivering)
        return;
    m_bDelivering = true;
    while (!m_pending.empty()) {
        const QString path = std::move(m_pending.front());
        m_pending.pop_front();
        if (m_onPath)
            m_onPath(path);
    }
    m_bDelivering = false;
}
