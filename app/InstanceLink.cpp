#include "app/InstanceLink.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A descriptor closed when it goes.
class CFd
{
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() { Reset(); }
    CFd(const CFd &) = delete;
    CFd &operator=(const CFd &) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

QByteArray SocketPath(const QString &name)
{
    return QFile::encodeName(name.contains(QLatin1Char('/')) ? name : QDir::tempPath() + QLatin1Char('/') + name);
}

std::optional<sockaddr_un> AddressOf(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

int RemainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

// One sender: its descriptor, the bytes it has sent so far and the watch on it.
class CInstanceLink::CConnection : public QObject
{
public:
    CConnection(int fd, QObject *parent) : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read) {}

    CFd m_fd;
    QSocketNotifier m_notifier;
    QByteArray m_buffer;
};

CInstanceLink::CInstanceLink(QString serverName) : m_strName(std::move(serverName)) {}

CInstanceLink::~CInstanceLink()
{
    m_pListener.reset();
    if (m_nListenFd >= 0) {
        ::close(m_nListenFd);
        // The name is free again for the next start.
        ::unlink(m_socketPath.constData());
    }
}

QString CInstanceLink::DefaultServerName()
{
    const QByteArray home = QDir::homePath().toUtf8();
    return QStringLiteral("QuillPC-") +
           QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(12));
}

bool CInstanceLink::HandOver(const QString &path, int nTimeoutMs)
{
    const std::optional<sockaddr_un> address = AddressOf(SocketPath(m_strName));
    if (!address)
        return false;
    CFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0)
        return false;
    const QDeadlineTimer deadline(nTimeoutMs);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) != 0) {
        // A listener whose queue is full takes the connection once it has room.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return false;
        pollfd p{fd.Get(), POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof(error);
        if (::poll(&p, 1, RemainingMs(deadline)) != 1 ||
            ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }
    // The running program has another current directory: send the path it can open.
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    const QByteArray line = absolute.toUtf8() + '\n';
    qsizetype sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(fd.Get(), line.constData() + sent, static_cast<std::size_t>(line.size() - sent),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        pollfd p{fd.Get(), POLLOUT, 0};
        if (n < 0 && errno == EAGAIN && ::poll(&p, 1, RemainingMs(deadline)) == 1)
            continue;
        break;
    }
    return true;
}

bool CInstanceLink::Listen(std::function<void(const QString &)> onPath)
{
    m_onPath = std::move(onPath);
    const QByteArray path = SocketPath(m_strName);
    const std::optional<sockaddr_un> address = AddressOf(path);
    if (!address)
        return false;
    CFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0)
        return false;
    const auto bind = [&] {
        return ::bind(fd.Get(), reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) == 0;
    };
    if (!bind()) {
        // A name left behind by a program that crashed: take it over.
        if (errno != EADDRINUSE || ::unlink(path.constData()) != 0 || !bind())
            return false;
    }
    if (::listen(fd.Get(), 16) != 0) {
        ::unlink(path.constData());
        return false;
    }
    m_socketPath = path;
    m_nListenFd = fd.Release();
    m_pListener = std::make_unique<QSocketNotifier>(m_nListenFd, QSocketNotifier::Read);
    connect(m_pListener.get(), &QSocketNotifier::activated, this, [this] { AcceptConnections(); });
    return true;
}

void CInstanceLink::AcceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing more waiting
        }
        // The watch only collects paths. Opening a path may show a message box, whose event loop
        // would deliver the sender's end and drop the connection under a handler still reading it.
        auto *connection = new CConnection(fd, this);
        connect(&connection->m_notifier, &QSocketNotifier::activated, this, [this, connection] {
            char chunk[4096];
            for (;;) {
                const ssize_t n = ::read(connection->m_fd.Get(), chunk, sizeof(chunk));
                if (n > 0) {
                    connection->m_buffer.append(chunk, n);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && errno == EAGAIN) {
                    TakeLines(connection->m_buffer, false);
                    return;
                }
                // The sender has finished (or failed): what it sent is all there is.
                TakeLines(connection->m_buffer, true);
                connection->m_notifier.setEnabled(false);
                connection->deleteLater();
                return;
            }
        });
    }
}

void CInstanceLink::TakeLines(QByteArray &buffer, bool bFinal)
{
    bool bAdded = false;
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
        m_pending.push_back(QString::fromUtf8(buffer.left(end)).trimmed());
        buffer.remove(0, end + 1);
        bAdded = true;
    }
    // A sender that ended without a line break still meant its path.
    if (bFinal && !buffer.isEmpty()) {
        m_pending.push_back(QString::fromUtf8(buffer).trimmed());
        buffer.clear();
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
