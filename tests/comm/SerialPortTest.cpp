#include "CommTestSupport.h"

#include "comm/PortScan.h"
#include "comm/SerialPort.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Whether text is the string nStringId with its "%1".. fields filled in.
bool IsTextOf(int nStringId, const QString &text)
{
    QString pattern = QRegularExpression::escape(platform::LoadResString(nStringId));
    pattern.replace(QRegularExpression(QStringLiteral("\\\\%\\d")), QStringLiteral(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A pseudo-terminal whose master side the test drives, and the port under test on its slave side
// reached as COM3 through the settings. Messages the port shows are collected.
class SerialPortFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        ASSERT_EQ(::grantpt(m_master), 0);
        ASSERT_EQ(::unlockpt(m_master), 0);
        char name[128] = {};
        ASSERT_EQ(::ptsname_r(m_master, name, sizeof name), 0);
        m_strSlave = name;
        comm::SetPortDevice(3, QString::fromStdString(m_strSlave));
        CSerialPort::s_showMessage = [this](const QString &text) { m_messages.push_back(text); };
    }
    void TearDown() override
    {
        CSerialPort::s_showMessage = nullptr;
        if (m_port.IsOpen())
            m_port.Close();
        if (m_master >= 0)
            ::close(m_master);
    }
    void MasterWrite(const std::string &bytes)
    {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    platform::ScopedTestSettings m_settings;
    int m_master = -1;
    std::string m_strSlave;
    CSerialPort m_port;
    std::vector<QString> m_messages;
};

} // namespace

TEST_F(SerialPortFixture, OpensAMappedPortAt19200EightNoneOne)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_EQ(m_port.Setup(19200, 8, 0, 0), CSerialPort::kOk);
    EXPECT_EQ(m_port.GetBaudRate(), 19200);
    EXPECT_EQ(m_port.GetByteSize(), 8);
    EXPECT_EQ(m_port.GetParity(), 0);
    EXPECT_EQ(m_port.GetStopBits(), 0);
    // Mode 2 switches RTS on without hardware handshaking; a terminal without modem lines accepts it.
    EXPECT_EQ(m_port.SetHandshaking(2), CSerialPort::kOk);
    EXPECT_EQ(m_port.GetHandshaking(), 0);
    EXPECT_EQ(m_port.GetEventMask(), 0xC1u);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SerialPortFixture, OpenOnAnOpenPortKeepsItAndSaysSo)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    const int fd = m_port.m_hComm;
    EXPECT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kErrAlreadyOpen);
    EXPECT_EQ(m_port.m_hComm, fd);
    EXPECT_EQ(m_port.m_dwLastError, CSerialPort::kErrAlreadyOpen);
}

TEST_F(SerialPortFixture, SecondOpenerOfTheSameDeviceIsRefused)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    CSerialPort other;
    EXPECT_NE(other.Open(m_strSlave.c_str(), 2048, 2048), CSerialPort::kOk);
    EXPECT_FALSE(other.IsOpen());
}

// Each failed open is said once; a port that cannot be opened or set up is named with the device
// behind it, and why: with several adapters plugged in, the user must see which one failed.
TEST_F(SerialPortFixture, FailedOpensLeaveThePortClosedAndSayItOnceNamingThePort)
{
    comm::SetPortDevice(4, QStringLiteral("/nonexistent/tty4"));
    const QString com3 = QStringLiteral("COM3 (%1)").arg(QString::fromStdString(m_strSlave));
    struct Case
    {
        const char *what;
        const char *name;
        QString named;  // what the message must say
        int nStringId;  // the message it is
        int nInQueue = 2048;
        std::function<int()> hold = nullptr; // another program's hold on the device, its descriptor
        int nRefusal = 0;          // the system refuses every open so
    };
    const std::vector<Case> cases = {
        {"no such port name", "COM9", QStringLiteral("COM9"), IDS_PORT_OPEN_FAILED},
        {"not a terminal", "/dev/null", QStringLiteral("/dev/null"), IDS_PORT_NOT_TERMINAL},
        {"no such device", "/nonexistent/tty", QStringLiteral("/nonexistent/tty"), IDS_PORT_OPEN_FAILED},
        {"a mapping to nothing", "COM4", QStringLiteral("COM4 (/nonexistent/tty4)"), IDS_PORT_OPEN_FAILED},
        {"locked by another program", "COM3", com3, IDS_PORT_IN_USE, 2048,
         [this] {
             const int fd = ::open(m_strSlave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
             EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
             return fd;
         }},
        {"in another program's exclusive use", "COM3", com3, IDS_PORT_IN_USE, 2048, nullptr, EBUSY},
        {"not the user's to open", "COM3", com3, IDS_PORT_PERMISSION, 2048, nullptr, EACCES},
        {"set-up refused", "COM3", com3, IDS_PORT_SETUP_FAILED, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        const int held = c.hold ? c.hold() : -1;
        std::optional<commtest::ScopedRefusingDevices> refusing;
        if (c.nRefusal != 0)
            refusing.emplace(c.nRefusal);
        EXPECT_NE(m_port.Open(c.name, c.nInQueue, 2048), CSerialPort::kOk);
        refusing.reset();
        if (held >= 0)
            ::close(held);
        EXPECT_FALSE(m_port.IsOpen());
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].contains(c.named)) << m_messages[0].toStdString();
        EXPECT_TRUE(IsTextOf(c.nStringId, m_messages[0])) << m_messages[0].toStdString();
    }
    // The device opens once nothing holds it.
    EXPECT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
}

TEST_F(SerialPortFixture, CloseOnAClosedPortShowsTheMessageAndSucceeds)
{
    EXPECT_EQ(m_port.Close(), CSerialPort::kOk);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], QStringLiteral("method called when device is not open!"));
}

namespace {

// A port whose lines cannot be set up once its device is open; onOpened runs as its descriptor
// becomes the port's, as a watcher put on then would.
class CLinesRefusingPort : public CSerialPort
{
public:
    std::uint32_t SetMask(std::uint32_t dwMask) override
    {
        if (m_onOpened)
            m_onOpened();
        return CSerialPort::SetMask(dwMask);
    }
    std::uint32_t SetHandshaking(int) override { return Fail(EIO); }
    std::function<void()> m_onOpened;
};

} // namespace

// What watches the descriptor lets go of it while it is still open, on every path that closes
// it; a port that goes away leaves its descriptor open but lets its watchers go all the same.
TEST_F(SerialPortFixture, WatchersLetGoWhileTheDescriptorIsStillOpen)
{
    struct Watcher
    {
        int nReleases = 0;
        bool bOpenAtRelease = false;
    };
    const auto watch = [](CSerialPort &port, Watcher &w) {
        const int fd = port.m_hComm;
        port.WatchDescriptor(&w, [&w, fd] {
            ++w.nReleases;
            w.bOpenAtRelease = ::fcntl(fd, F_GETFD) != -1;
        });
    };
    {
        SCOPED_TRACE("Close");
        Watcher w;
        ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
        const int fd = m_port.m_hComm;
        watch(m_port, w);
        m_port.Close();
        EXPECT_EQ(w.nReleases, 1);
        EXPECT_TRUE(w.bOpenAtRelease);
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "closed";
        ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
        m_port.Close();
        EXPECT_EQ(w.nReleases, 1) << "a watch ends with its release";
    }
    {
        SCOPED_TRACE("an open whose set-up fails");
        Watcher w;
        CLinesRefusingPort port;
        int fd = -1;
        port.m_onOpened = [&] {
            fd = port.m_hComm;
            watch(port, w);
        };
        EXPECT_NE(port.Open("COM3", 2048, 2048), CSerialPort::kOk);
        EXPECT_EQ(w.nReleases, 1);
        EXPECT_TRUE(w.bOpenAtRelease);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "closed";
    }
    {
        SCOPED_TRACE("the port goes away");
        Watcher w;
        auto port = std::make_unique<CSerialPort>();
        ASSERT_EQ(port->Open("COM3", 2048, 2048), CSerialPort::kOk);
        const int fd = port->m_hComm;
        watch(*port, w);
        port.reset();
        EXPECT_EQ(w.nReleases, 1);
        EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "left open";
        ::close(fd);
    }
}

TEST_F(SerialPortFixture, CallsOnAClosedPortFailWithNotOpen)
{
    char buffer[4];
    int count = 7;
    EXPECT_EQ(m_port.Read(buffer, 4, &count, CSerialPort::kInfinite), CSerialPort::kErrNotOpen);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(m_port.Write("x", 1, nullptr, 800), CSerialPort::kErrNotOpen);
    EXPECT_EQ(m_port.GetBaudRate(), -1);
    EXPECT_EQ(m_port.GetEventMask(), 0u);
}

TEST_F(SerialPortFixture, ReadTimeoutModeOtherThanZeroOrOneIsRefused)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    EXPECT_EQ(m_port.SetReadTimeouts(2), CSerialPort::kErrInvalidArg);
    EXPECT_EQ(m_port.m_dwLastError, CSerialPort::kErrInvalidArg);
}

TEST_F(SerialPortFixture, WriteReachesTheOtherSide)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    int count = 0;
    ASSERT_EQ(m_port.WriteString("\x02?011MR72\x03", &count, 800), CSerialPort::kOk);
    EXPECT_EQ(count, 10);
    char buffer[16] = {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(::read(m_master, buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), "\x02?011MR72\x03");
}

TEST_F(SerialPortFixture, ShortAnswerEndsTheReadAfterTheGap)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    MasterWrite(std::string(14, 'x'));
    char buffer[24];
    int count = 0;
    const auto start = Clock::now();
    EXPECT_EQ(m_port.Read(buffer, 24, &count, CSerialPort::kInfinite), CSerialPort::kOk);
    const long long ms = MsSince(start);
    EXPECT_EQ(count, 14);
    EXPECT_GE(ms, 55);
    EXPECT_LT(ms, 550); // ended by the gap, not by the total limit
}

TEST_F(SerialPortFixture, SilentLineEndsTheReadAtTheTotalLimit)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    char buffer[24];
    int count = 5;
    const auto start = Clock::now();
    EXPECT_EQ(m_port.Read(buffer, 24, &count, CSerialPort::kInfinite), CSerialPort::kOk);
    const long long ms = MsSince(start);
    EXPECT_EQ(count, 0);
    EXPECT_GE(ms, 590);
    EXPECT_LT(ms, 1500);
}

TEST_F(SerialPortFixture, SlowTricklingAnswerStillEndsAtTheTotalLimit)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    std::thread trickle([this] {
        for (int i = 0; i < 60; ++i) {
            ::write(m_master, "y", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    char buffer[64];
    int count = 0;
    const auto start = Clock::now();
    EXPECT_EQ(m_port.Read(buffer, 64, &count, CSerialPort::kInfinite), CSerialPort::kOk);
    const long long ms = MsSince(start);
    trickle.join();
    // Bytes keep coming for 600 ms and more; the read still ends at its limit (or earlier, when
    // a busy machine stretches a pause beyond the gap).
    EXPECT_GE(count, 1);
    EXPECT_LT(count, 60);
    EXPECT_LT(ms, 800);
}

TEST_F(SerialPortFixture, WriteThatCannotFinishTimesOutAndIsCancelled)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    // Nobody reads the master side: the terminal's buffer fills and the write cannot finish.
    const std::string big(1 << 20, 'z');
    int count = 0;
    const auto start = Clock::now();
    EXPECT_EQ(m_port.Write(big.data(), static_cast<int>(big.size()), &count, 200), CSerialPort::kErrTimeout);
    const long long ms = MsSince(start);
    EXPECT_LT(count, static_cast<int>(big.size()));
    EXPECT_GE(ms, 190);
    EXPECT_LT(ms, 1500);
    EXPECT_EQ(m_port.m_dwLastError, CSerialPort::kErrTimeout);
}

TEST_F(SerialPortFixture, PurgeDropsWhatArrivedBefore)
{
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    MasterWrite("stale");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_port.PurgeReceive(), CSerialPort::kOk);
    MasterWrite("fresh");
    char buffer[5];
    int count = 0;
    EXPECT_EQ(m_port.Read(buffer, 5, &count, CSerialPort::kInfinite), CSerialPort::kOk);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(std::string(buffer, 5), "fresh");
}

TEST_F(SerialPortFixture, PortNamesMapThroughTheSettings)
{
    EXPECT_EQ(comm::DevicePathOf(QStringLiteral("COM3")), m_strSlave);
    EXPECT_EQ(comm::DevicePathOf(QStringLiteral("/dev/ttyUSB7")), std::string("/dev/ttyUSB7"));
    EXPECT_FALSE(comm::DevicePathOf(QStringLiteral("COM0")));
    EXPECT_FALSE(comm::DevicePathOf(QStringLiteral("LPT1")));
    comm::SetPortDevice(3, QString());
    const std::vector<std::string> defaults = comm::DefaultDevicePaths();
    EXPECT_EQ(comm::DevicePathOf(QStringLiteral("COM3")).value_or(""),
              defaults.size() >= 3 ? defaults[2] : "");
    // The defaults come in the same order every time.
    EXPECT_EQ(comm::DefaultDevicePaths(), defaults);
}

// A port without a mapping opens the device the last scan found, the one the port dialog showed,
// and naming the port asks the system nothing more; only before any scan has come back does the
// caller wait for one.
TEST_F(SerialPortFixture, UnmappedPortOpensTheDeviceOfTheLastScan)
{
    comm::SetPortDevice(3, QString());
    commtest::ScriptedPortScan scan({"/dev/quill-first", "/dev/quill-second", m_strSlave});
    EXPECT_FALSE(comm::CPortScan::Last());
    EXPECT_EQ(comm::DevicePathOf(QStringLiteral("COM3")), m_strSlave);
    EXPECT_EQ(scan.Scans(), 1);
    ASSERT_EQ(m_port.Open("COM3", 2048, 2048), CSerialPort::kOk);
    EXPECT_EQ(comm::PortLabel(QStringLiteral("COM3")), QStringLiteral("COM3 (%1)").arg(QString::fromStdString(m_strSlave)));
    EXPECT_EQ(scan.Scans(), 1);
    m_port.Close();
    // A scan in the background replaces the list; the port follows it.
    commtest::ScriptedPortScan moved({m_strSlave});
    comm::CPortScan::Start();
    comm::CPortScan::Workers().waitForDone();
    EXPECT_EQ(moved.Scans(), 1);
    EXPECT_FALSE(comm::DevicePathOf(QStringLiteral("COM3")));
    EXPECT_EQ(m_port.Open("COM1", 2048, 2048), CSerialPort::kOk);
    EXPECT_EQ(moved.Scans(), 1);
}
