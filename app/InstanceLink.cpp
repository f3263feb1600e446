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
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    const QString path = QString::fromUtf8(socket->readLine()).trimmed();
                    if (m_onPath)
                        m_onPath(path);
                }
            });
        }
    });
    return true;
}
