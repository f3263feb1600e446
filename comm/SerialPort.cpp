/*
 * Runs the serial line on termios and a non-blocking descriptor, and maps the names COM1 to COM8
 * to device paths. Open finds the path, takes the device for exclusive use, puts it into raw mode
 * and only then stores the descriptor; Setup afterwards sets speed and character format. Read and
 * Write wait with poll against a steady-clock deadline, while ReadAvailable takes what is there
 * without waiting. Code that watches the descriptor registers a release function, which runs
 * before the descriptor is closed.
 */
#include "comm/SerialPort.h"

#include "app/MessageDlg.h"
#include "comm/PortScan.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"

#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

CSerialPort g_serialPort;

// Replacements for the message box and the system's open call. While they are empty, Show and Open
// use the real ones.
std::function<void(const QString &)> CSerialPort::s_showMessage;
std::function<int(const char *, int)> CSerialPort::s_openDevice;

namespace {

using Clock = std::chrono::steady_clock;

// Cuts to whole milliseconds and stops at 0, so a rest of 0.6 ms already counts as expired. The
// steady clock keeps deadlines right when the system time is changed.
int MsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

struct BaudEntry
{
    int baud;
    speed_t speed;
};

// Serves both directions, so a new rate needs one row here. The B constants are codes that need
// not equal the rate, which is why a number cannot be passed to termios directly.
constexpr BaudEntry kBauds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

std::optional<speed_t> SpeedOf(int baud)
{
    for (const BaudEntry &e : kBauds) {
        if (e.baud == baud)
            return e.speed;
    }
    return std::nullopt;
}

// Gives -1 for a speed that is not in the table, the same value GetBaudRate returns when it cannot
// read the settings.
int BaudOf(speed_t speed)
{
    for (const BaudEntry &e : kBauds) {
        if (e.speed == speed)
            return e.baud;
    }
    return -1;
}

// The device has no modem control lines (a pseudo-terminal, some USB bridges): setting RTS or DTR
// there fails with these codes and means nothing for the line itself.
bool IsNoModemLines(int err)
{
    return err == ENOTTY || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// Port 3 gives "Serial/COM3". Reading and storing a mapping must both go through this key, or a
// stored device is not found again.
QString SettingKey(int nPort)
{
    return QStringLiteral("Serial/COM%1").arg(nPort);
}

} // namespace

void CSerialPort::Show(const QString &text)
{
    if (s_showMessage)
        s_showMessage(text);
    else
        ::ShowMessageText(text);
}

// Until m_hComm is set, a failure closes the local descriptor; after that, CloseDescriptor has to
// do it. An already open port is refused without a message and stays as it is.
std::uint32_t CSerialPort::Open(const char *szPort, int nInQueue, int nOutQueue)
{
    m_dwLastError = 0;
    if (IsOpen())
        return Fail(kErrAlreadyOpen);
    const QString name = QString::fromLocal8Bit(szPort ? szPort : "");
    // One message for a port that cannot be opened or set up, naming the port and the device
    // behind it: with several adapters plugged in the user must see which one failed, and why.
    const auto refuse = [this, &name](int err, bool bSetUp) {
        Show(comm::PortFailure(name, static_cast<std::uint32_t>(err), bSetUp).text);
        return Fail(static_cast<std::uint32_t>(err));
    };
    const std::optional<std::string> path = comm::DevicePathOf(name);
    if (!path)
        return refuse(ENODEV, false);
    // O_NONBLOCK keeps open from waiting for a carrier and lets the read and write loops keep
    // their own deadlines. O_NOCTTY keeps the line from becoming the program's controlling
    // terminal, and O_CLOEXEC keeps child programs from inheriting it.
    const int nFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const int fd = s_openDevice ? s_openDevice(path->c_str(), nFlags) : ::open(path->c_str(), nFlags);
    // The message is chosen from errno, so a replacement opener must set it on failure just as
    // open does.
    if (fd < 0)
        return refuse(errno, false);
    // Exclusive: another program (or a second project window) must not share the line. The lock
    // holds for every user; the terminal's own exclusive mode keeps out programs that do not lock.
    int err = 0;
    // The first failing check decides the message. A lock held elsewhere is reported as EBUSY, so
    // that PortFailure shows the same "in use" text as for a device that refuses the open itself.
    if (!::isatty(fd))
        err = ENOTTY;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        err = errno == EWOULDBLOCK ? EBUSY : errno;
    else if (::ioctl(fd, TIOCEXCL) != 0 && !IsNoModemLines(errno))
        err = errno;
    if (err == 0) {
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0) {
            err = errno;
        } else {
            ::cfmakeraw(&tio);
            // CLOCAL ignores the modem status lines and CREAD switches the receiver on. With VMIN
            // and VTIME at 0 a read returns at once, and 0 bytes then means "nothing yet" as well
            // as "end of file"; Read and ReadAvailable both handle that case.
            tio.c_cflag |= CLOCAL | CREAD;
            tio.c_cc[VMIN] = 0;
            tio.c_cc[VTIME] = 0;
            if (::tcsetattr(fd, TCSANOW, &tio) != 0)
                err = errno;
        }
    }
    // The queue sizes are only checked for being negative; nothing else here depends on them.
    if (err == 0 && (nInQueue < 0 || nOutQueue < 0))
        err = EINVAL;
    if (err != 0) {
        // Not yet the port's: nothing can watch it.
        ::close(fd);
        return refuse(err, true);
    }
    // Must come before the calls below, since they refuse to work on a port that is not open.
    m_hComm = fd;
    // Every step counts: a port whose time-outs or handshaking could not be set is not usable.
    std::uint32_t result = SetMask(0xC1);
    if (result == kOk)
        result = SetReadTimeouts(0);
    if (result == kOk)
        result = SetHandshaking(2);
    if (result != kOk) {
        // The result is already saved, so closing cannot change the code that the message and the
        // return value report.
        CloseDescriptor();
        return refuse(static_cast<int>(result), true);
    }
    return kOk;
}

// Closing a port that is not open shows a message but still returns kOk, so a caller cannot tell
// the two cases apart by the result.
std::uint32_t CSerialPort::Close()
{
    m_dwLastError = 0;
    if (!IsOpen()) {
        Show(QStringLiteral("method called when device is not open!"));
        return kOk;
    }
    CloseDescriptor();
    return kOk;
}

CSerialPort::~CSerialPort()
{
    ReleaseWatches();
}

// Keeps one watch per owner. Registering again replaces the earlier release function without
// calling it, and so does unwatching.
void CSerialPort::WatchDescriptor(const void *pOwner, std::function<void()> release)
{
    UnwatchDescriptor(pOwner);
    m_watches.emplace_back(pOwner, std::move(release));
}

void CSerialPort::UnwatchDescriptor(const void *pOwner)
{
    std::erase_if(m_watches, [pOwner](const auto &watch) { return watch.first == pOwner; });
}

// The list taken out lives until the loop ends, so a watch added by a release function stays in
// m_watches for the next close and is not run in this round.
void CSerialPort::ReleaseWatches()
{
    // Taken out first: a watcher that lets go may unwatch, or watch again, from its release.
    for (auto &[pOwner, release] : std::exchange(m_watches, {}))
        release();
}

// Watchers let go while the number still belongs to this port; once closed, the system may give
// the same number to the next file opened. Callers make sure that the port is open.
void CSerialPort::CloseDescriptor()
{
    ReleaseWatches();
    ::close(m_hComm);
    m_hComm = -1;
}

// Parity is 0 for none, 1 for odd and 2 for even; stop bits are 0 for one and 2 for two. All
// changes are made in a local copy and applied in one call, so a refused argument leaves the line
// as it was.
std::uint32_t CSerialPort::Setup(int nBaud, int nDataBits, int nParity, int nStopBits)
{
    m_dwLastError = 0;
    if (!IsOpen())
        return Fail(kErrNotOpen);
    termios tio{};
    if (::tcgetattr(m_hComm, &tio) != 0)
        return Fail(static_cast<std::uint32_t>(errno));
    const std::optional<speed_t> speed = SpeedOf(nBaud);
    if (!speed || nDataBits < 5 || nDataBits > 8 || nParity < 0 || nParity > 2 ||
        (nStopBits != 0 && nStopBits != 2))
        return Fail(kErrInvalidArg);
    ::cfsetispeed(&tio, *speed);
    ::cfsetospeed(&tio, *speed);
    // The size is a field of several bits, so the old value must be cleared first: or-ing CS7 onto
    // CS8 would leave CS8.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // 5 data bits pick entry 0 and 8 pick entry 3; the range check above keeps the index inside
    // the table.
    tio.c_cflag |= kSizes[nDataBits - 5];
    if (nParity != 0)
        tio.c_cflag |= PARENB | (nParity == 1 ? PARODD : 0);
    if (nStopBits == 2)
        tio.c_cflag |= CSTOPB;
    if (::tcsetattr(m_hComm, TCSANOW, &tio) != 0)
        return Fail(static_cast<std::uint32_t>(errno));
    return kOk;
}

std::uint32_t CSerialPort::SetMask(std::uint32_t dwMask)
{
    m_dwLastError = 0;
    if (!IsOpen())
        return Fail(kErrNotOpen);
    // The line is polled by the reads themselves; the mask is kept for GetEventMask.
    m_dwMask = dwMask;
    return kOk;
}

std::uint32_t CSerialPort::SetHandshaking(int nMode)
{
    m_dwLastError = 0;
    if (!IsOpen())
        return Fail(kErrNotOpen);
    return ApplyHandshaking(nMode);
}

// Modes 0 and 1 drop DTR and RTS, and mode 2 raises RTS and leaves DTR alone. Another number
// changes neither flags nor lines, keeps the stored mode and still returns kOk.
std::uint32_t CSerialPort::ApplyHandshaking(int nMode)
{
    termios tio{};
    if (::tcgetattr(m_hComm, &tio) != 0)
        return Fail(static_cast<std::uint32_t>(errno));
    int setLines = 0;
    int clearLines = 0;
    switch (nMode) {
    case 0:
        tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        clearLines = TIOCM_DTR | TIOCM_RTS;
        break;
    case 1:
        tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        tio.c_iflag |= IXON | IXOFF;
        clearLines = TIOCM_DTR | TIOCM_RTS;
        break;
    case 2:
        tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        setLines = TIOCM_RTS;
        break;
    default:
        break;
    }
    // The flags go to the driver before the lines are touched: while CRTSCTS is on, the driver
    // moves RTS itself and a level set by hand would not last.
    if (::tcsetattr(m_hComm, TCSANOW, &tio) != 0)
        return Fail(static_cast<std::uint32_t>(errno));
    if (setLines != 0 && ::ioctl(m_hComm, TIOCMBIS, &setLines) != 0 && !IsNoModemLines(errno))
        return Fail(static_cast<std::uint32_t>(errno));
    if (clearLines != 0 && ::ioctl(m_hComm, TIOCMBIC, &clearLines) != 0 && !IsNoModemLines(errno))
        return Fail(static_cast<std::uint32_t>(errno));
    // Reached only when every step worked, so the stored mode is the last one fully applied.
    if (nMode >= 0 && nMode <= 2)
        m_nHandshake = nMode;
    return kOk;
}

// In mode 0 a read also ends after a pause between bytes and is capped at kReadTotalMs. In mode 1
// only the caller's wait time counts.
std::uint32_t CSerialPort::SetReadTimeouts(int nMode)
{
    m_dwLastError = 0;
    if (!IsOpen())
        return Fail(kErrNotOpen);
    if (nMode != 0 && nMode != 1)
        return Fail(kErrInvalidArg);
    m_nReadMode = nMode;
    return kOk;
}

int CSerialPort::GetBaudRate()
{
    m_dwLastError = 0;
    termios tio{};
    if (!IsOpen() || ::tcgetattr(m_hComm, &tio) != 0) {
        if (IsOpen())
            Show(QStringLiteral("unable to obtain DCB information"));
        Fail(IsOpen() ? static_cast<std::uint32_t>(errno) : kErrNotOpen);
        return -1;
    }
    return BaudOf(::cfgetospeed(&tio));
}

int CSerialPort::GetByteSize()
{
    m_dwLastError = 0;
    termios tio{};
    if (!IsOpen() || ::tcgetattr(m_hComm, &tio) != 0)
        return -1;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    // CSIZE has just four values, so what remains here is CS8.
    default:
        return 8;
    }
}

int CSerialPort::GetParity()
{
    m_dwLastError = 0;
    termios tio{};
    if (!IsOpen() || ::tcgetattr(m_hComm, &tio) != 0)
        return -1;
    // Without PARENB the odd flag has no effect, so it is looked at only afterwards. The results
    // are the codes Setup takes.
    if ((tio.c_cflag & PARENB) == 0)
        return 0;
    return (tio.c_cflag & PARODD) != 0 ? 1 : 2;
}

int CSerialPort::GetStopBits()
{
    m_dwLastError = 0;
    termios tio{};
    if (!IsOpen() || ::tcgetattr(m_hComm, &tio) != 0)
        return -1;
    // One stop bit is given as 0, the code Setup takes for it.
    return (tio.c_cflag & CSTOPB) != 0 ? 2 : 0;
}

// Reads the driver's flags, not m_nHandshake. After Open, which applies mode 2, the result is
// therefore 0.
int CSerialPort::GetHandshaking()
{
    m_dwLastError = 0;
    termios tio{};
    if (!IsOpen() || ::tcgetattr(m_hComm, &tio) != 0)
        return -1;
    // Only hardware handshaking counts as 2: mode 2 of SetHandshaking switches RTS on without it.
    if ((tio.c_cflag & CRTSCTS) != 0)
        return 2;
    if ((tio.c_iflag & IXON) != 0 && (tio.c_iflag & IXOFF) != 0)
        return 1;
    return 0;
}

std::uint32_t CSerialPort::GetEventMask()
{
    m_dwLastError = 0;
    return IsOpen() ? m_dwMask : 0;
}

// Success means that the system has taken all bytes, not that they have left the line. On failure
// the count still tells how many were taken. A wait of 0 allows writing as long as bytes are
// accepted and gives up at the first stall.
std::uint32_t CSerialPort::Write(const void *pData, int nLength, int *pCount, int nWaitMs)
{
    int localCount = 0;
    int &count = pCount ? *pCount : localCount;
    // Set before the first check, so the caller reads 0 and no old value when the port is not
    // open.
    count = 0;
    m_dwLastError = 0;
    if (!IsOpen())
        return Fail(kErrNotOpen);
    const auto deadline = Clock::now() + std::chrono::milliseconds(nWaitMs < 0 ? kDefaultWriteMs : nWaitMs);
    const auto *bytes = static_cast<const std::uint8_t *>(pData);
    while (count < nLength) {
        const ssize_t n = ::write(m_hComm, bytes + count, static_cast<std::size_t>(nLength - count));
        if (n > 0) {
            // A write may take only part: if 12 of 20 bytes go, the next round starts at byte 12
            // with 8 left.
            count += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return Fail(static_cast<std::uint32_t>(errno));
        const int left = MsUntil(deadline);
        pollfd pfd{m_hComm, POLLOUT, 0};
        // Any other outcome of poll, including an interruption or a device error, goes back to
        // write, which then either continues or reports the error.
        if (left == 0 || (::poll(&pfd, 1, left) == 0 && MsUntil(deadline) == 0)) {
            // Cancel: what is still queued must not go out after the exchange gave up on it.
            ::tcflush(m_hComm, TCOFLUSH);
            return Fail(kErrTimeout);
        }
    }
    return kOk;
}

// A null text is sent as an empty one, which writes nothing. The closing zero byte is not sent.
std::uint32_t CSerialPort::WriteString(const char *szText, int *pCount, int nWaitMs)
{
    const std::string text = szText ? szText : "";
    return Write(text.data(), static_cast<int>(text.size()), pCount, nWaitMs);
}

// Running out of time is no error: the result is kOk with a count below nLength, so callers must
// check the count. A device failure is reported only if no byte had arrived.
std::uint32_t CSerialPort::Read(void *pBuffer, int nLength, int *pCount, int nWaitMs)
{
    int localCount = 0;
    int &count = pCount ? *pCount : localCount;
    count = 0;
    m_dwLastError = 0;
    if (!IsOpen()) {
        Show(QStringLiteral("Device is not opened!"));
        return Fail(kErrNotOpen);
    }
    // A negative wait means kReadTotalMs in both modes. A longer wait than that is cut down in
    // mode 0 and kept in mode 1.
    const int total =
        nWaitMs < 0 ? kReadTotalMs : std::min(nWaitMs, m_nReadMode == 0 ? kReadTotalMs : nWaitMs);
    const auto start = Clock::now();
    const auto totalDeadline = start + std::chrono::milliseconds(total);
    auto *bytes = static_cast<std::uint8_t *>(pBuffer);
    Clock::time_point lastByte{};
    while (count < nLength) {
        auto deadline = totalDeadline;
        // Once a byte has arrived, a silence of kReadGapMs ends the read, so a short reply does
        // not use up the whole wait. Before the first byte only the total applies.
        if (count > 0 && m_nReadMode == 0)
            deadline = std::min(deadline, lastByte + std::chrono::milliseconds(kReadGapMs));
        const int left = MsUntil(deadline);
        if (left == 0)
            break;
        pollfd pfd{m_hComm, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, left);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Fail(static_cast<std::uint32_t>(errno));
        }
        // Goes back to the deadline check, which ends the loop when the time is really up.
        if (ready == 0)
            continue;
        const ssize_t n = ::read(m_hComm, bytes + count, static_cast<std::size_t>(nLength - count));
        if (n > 0) {
            count += static_cast<int>(n);
            lastByte = Clock::now();
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // The device went away (an unplugged adapter, a closed pseudo-terminal).
            const int err = errno;
            // Bytes already received are worth more than the error, so they are handed over with
            // kOk and a short count.
            if (count > 0)
                break;
            Show(QStringLiteral("Unable to read the data!"));
            return Fail(static_cast<std::uint32_t>(err));
        } else if (n == 0 || (pfd.revents & (POLLHUP | POLLERR)) != 0) {
            // End of file or a hang-up without data: wait out the deadline without spinning.
            ::poll(nullptr, 0, std::min(MsUntil(deadline), 5));
        }
    }
    return kOk;
}

// Drops bytes that have arrived but were not read, so that they are not taken for part of a later
// reply. Output still queued is left alone.
std::uint32_t CSerialPort::PurgeReceive()
{
    m_dwLastError = 0;
    if (!IsOpen())
        return Fail(kErrNotOpen);
    if (::tcflush(m_hComm, TCIFLUSH) != 0)
        return Fail(static_cast<std::uint32_t>(errno));
    return kOk;
}

// Appends to the string without clearing it, and what was gathered before an error stays in it. If
// 300 bytes are waiting, they may come as 256 and 44 before the loop finds nothing more.
std::uint32_t CSerialPort::ReadAvailable(std::string &out)
{
    m_dwLastError = 0;
    if (!IsOpen())
        return Fail(kErrNotOpen);
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(m_hComm, chunk, sizeof chunk);
        if (n > 0) {
            out.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return kOk;
        if (n < 0)
            return Fail(static_cast<std::uint32_t>(errno));
        // No data: a hang-up tells the device is gone, otherwise there is just nothing yet.
        pollfd pfd{m_hComm, POLLIN, 0};
        // Asked only after the pending bytes are read, so the last data before a hang-up still
        // reaches the caller. The time-out of 0 keeps the call from waiting.
        if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return Fail(EIO);
        return kOk;
    }
}

namespace comm {

// The order decides the default numbers, since the first path serves COM1, the second COM2 and so
// on. USB adapters come first, then ttyACM, then ttyS, then the rest.
std::vector<std::string> DefaultDevicePaths()
{
    struct Found
    {
        int group;
        QString base;
        int number;
        std::string path;
    };
    std::vector<Found> found;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString name = info.portName();
        int group = 3;
        QString base;
        if (name.startsWith(QStringLiteral("ttyUSB")))
            group = 0, base = QStringLiteral("ttyUSB");
        else if (name.startsWith(QStringLiteral("ttyACM")))
            group = 1, base = QStringLiteral("ttyACM");
        else if (name.startsWith(QStringLiteral("ttyS")))
            group = 2, base = QStringLiteral("ttyS");
        // Walks back over the digits at the end: "ttyUSB12" stops at 6 and leaves "12". A name
        // without digits gets number 0.
        int i = static_cast<int>(name.size());
        while (i > 0 && name[i - 1].isDigit())
            --i;
        if (base.isEmpty())
            base = name.left(i);
        found.push_back({group, base, name.mid(i).toInt(), info.systemLocation().toStdString()});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.base != b.base)
            return a.base < b.base;
        // Compared as numbers, so ttyUSB2 comes before ttyUSB10; as text it would be the other way
        // round.
        if (a.number != b.number)
            return a.number < b.number;
        return a.path < b.path;
    });
    std::vector<std::string> paths;
    for (const Found &f : found)
        paths.push_back(f.path);
    return paths;
}

// Takes COM1 to COM8 in any case, so "com3" gives 3. "COM", "COM9" and other names give 0, which
// callers treat as "no such port". The limit of 8 must match the array in PortDevicePaths.
int PortNumberOf(const QString &name)
{
    if (!name.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = name.mid(3).toInt(&ok);
    return ok && n >= 1 && n <= 8 ? n : 0;
}

// An absolute path is used as it is, then a device stored in the settings wins over the default
// list. With ttyUSB0 and ttyACM0 found and nothing stored, COM2 gives the path of ttyACM0. Whether
// the device exists shows only when it is opened.
std::optional<std::string> DevicePathOf(const QString &portName)
{
    if (portName.startsWith(QLatin1Char('/')))
        return portName.toStdString();
    const int nPort = PortNumberOf(portName);
    if (nPort == 0)
        return std::nullopt;
    platform::CSettings settings;
    const QString mapped = settings.Store().value(SettingKey(nPort)).toString();
    if (!mapped.isEmpty())
        return mapped.toStdString();
    const DeviceList defaults = CPortScan::LastOrScan();
    if (static_cast<std::size_t>(nPort) <= defaults.size())
        return defaults[static_cast<std::size_t>(nPort - 1)];
    return std::nullopt;
}

// The specific causes are tested before bSetUp, so a port in use gets the same message whether the
// open or the lock was refused. The general set-up message shows the bare number, the open message
// the system's text for it.
CPortFailure PortFailure(const QString &portName, std::uint32_t err, bool bSetUp)
{
    const QString label = PortLabel(portName);
    if (err == EACCES || err == EPERM)
        return {IDS_PORT_PERMISSION, platform::LoadResString(IDS_PORT_PERMISSION).arg(label)};
    // A terminal in exclusive use refuses the open itself; one another program has locked
    // refuses the lock.
    if (err == EBUSY)
        return {IDS_PORT_IN_USE, platform::LoadResString(IDS_PORT_IN_USE).arg(label)};
    if (err == ENOTTY)
        return {IDS_PORT_NOT_TERMINAL, platform::LoadResString(IDS_PORT_NOT_TERMINAL).arg(label)};
    if (bSetUp)
        return {IDS_PORT_SETUP_FAILED, platform::LoadResString(IDS_PORT_SETUP_FAILED).arg(label).arg(err)};
    return {IDS_PORT_OPEN_FAILED, platform::LoadResString(IDS_PORT_OPEN_FAILED)
                                      .arg(label, QString::fromLocal8Bit(std::strerror(static_cast<int>(err))))};
}

// Gives a text such as "COM3 (/dev/ttyUSB0)", or the "no device" text in the brackets. A path
// already names its device and stays as it is.
QString PortLabel(const QString &portName)
{
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    const std::optional<std::string> path = DevicePathOf(portName);
    const QString device = path ? QString::fromStdString(*path) : platform::LoadResString(IDS_PORT_NO_DEVICE);
    return QStringLiteral("%1 (%2)").arg(portName, device);
}

// Follows the same precedence as DevicePathOf, but takes the defaults from the caller's list. A
// stored mapping does not shift the others: with COM1 mapped, COM2 still gets the second device,
// so one device can appear under two ports.
std::array<std::optional<std::string>, 8> PortDevicePaths(const std::vector<std::string> &devices)
{
    std::array<std::optional<std::string>, 8> paths;
    platform::CSettings settings;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QString mapped = settings.Store().value(SettingKey(static_cast<int>(i) + 1)).toString();
        if (!mapped.isEmpty())
            paths[i] = mapped.toStdString();
        else if (i < devices.size())
            paths[i] = devices[i];
    }
    return paths;
}

// An empty path removes the entry, which puts the port back on its default device.
void SetPortDevice(int nPort, const QString &path)
{
    platform::CSettings settings;
    if (path.isEmpty())
        settings.Store().remove(SettingKey(nPort));
    else
        settings.Store().setValue(SettingKey(nPort), path);
    // Writes the change out at once, so another running copy of the program can read it.
    settings.Store().sync();
}

} // namespace comm
