#pragma once
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The one serial line to the controller, on a POSIX terminal device (a USB adapter, a built-in
// port or a pseudo-terminal). Nothing runs in the background: every call blocks the calling thread
// until it completes or its own deadline passes, so the user-interface thread is never held longer
// than a read's 600 ms or a write's wait.
class CSerialPort
{
public:
    // Result codes of the class itself; any other non-zero result is the errno of the failing call.
    static constexpr std::uint32_t kOk = 0;
    static constexpr std::uint32_t kErrNotOpen = 6;
    static constexpr std::uint32_t kErrAlreadyOpen = 1247;
    static constexpr std::uint32_t kErrTimeout = 1460;
    static constexpr std::uint32_t kErrInvalidArg = 0x80070057u;
    // A wait without a limit of its own: reads end by the read time-outs, writes after 800 ms.
    static constexpr int kInfinite = -1;
    static constexpr int kReadGapMs = 60;    // a read ends this long after the last byte ...
    static constexpr int kReadTotalMs = 600; // ... or this long after it began
    static constexpr int kDefaultWriteMs = 800;

    CSerialPort() = default;
    // Leaves an open device open, as the application's shutdown paths close it themselves; what
    // watches the descriptor is told to let go of it all the same.
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort &) = delete;
    CSerialPort &operator=(const CSerialPort &) = delete;

    // "COM1".."COM8" through the port mapping, or a device path. Opens exclusively, then sets up
    // the event mask, the read time-outs (mode 0) and handshaking (mode 2); a failure of any step
    // closes the device again and is returned.
    virtual std::uint32_t Open(const char *szPort, int nInQueue, int nOutQueue);
    virtual std::uint32_t Close();
    // Baud rate, data bits 5..8, parity 0 none / 1 odd / 2 even, stop bits 0 one / 2 two.
    virtual std::uint32_t Setup(int nBaud, int nDataBits, int nParity, int nStopBits);
    virtual std::uint32_t SetMask(std::uint32_t dwMask);
    // 0: no flow control, DTR and RTS off; 1: XON/XOFF; 2: no flow control, RTS on, DTR unchanged.
    virtual std::uint32_t SetHandshaking(int nMode);
    // 0: reads end 60 ms after the last byte or 600 ms after they began; 1: when all bytes came.
    virtual std::uint32_t SetReadTimeouts(int nMode);
    virtual int GetBaudRate();
    virtual int GetByteSize();
    virtual int GetParity();
    virtual int GetStopBits();
    virtual int GetHandshaking();
    virtual std::uint32_t GetEventMask();

    // Writes the whole buffer within nWaitMs (kInfinite: 800 ms); on expiry the unsent rest is
    // discarded and kErrTimeout returned.
    virtual std::uint32_t Write(const void *pData, int nLength, int *pCount, int nWaitMs);
    virtual std::uint32_t WriteString(const char *szText, int *pCount, int nWaitMs);
    // Reads up to nLength bytes. Success also when the read time-outs end it with fewer bytes;
    // nWaitMs (when not kInfinite) shortens the total limit further.
    virtual std::uint32_t Read(void *pBuffer, int nLength, int *pCount, int nWaitMs);
    // Drops whatever the device has received and not yet been read.
    virtual std::uint32_t PurgeReceive();
    // Appends what the device holds now, without waiting. kOk also when nothing was there; an
    // error when the device failed or hung up (an unplugged adapter, a closed pseudo-terminal).
    virtual std::uint32_t ReadAvailable(std::string &out);

    bool IsOpen() const { return m_hComm >= 0; }

    // What watches the open descriptor for readiness (an exchange's socket notifier) must let go
    // of it before it closes: the system hands the number to the next file opened, and a watcher
    // left on it polls a closed descriptor or another file. release runs once, just before the
    // descriptor closes on any path (Close, an open that fails once the device is open) or the
    // port object goes away, and the watch ends with it. One watch per owner; a new one replaces it.
    void WatchDescriptor(const void *pOwner, std::function<void()> release);
    void UnwatchDescriptor(const void *pOwner);

    QString m_strPort; // the port name the dialog opened
    int m_hComm = -1;  // file descriptor of the open device, -1 when closed
    std::uint32_t m_dwLastError = 0;

    // Messages the class shows itself go through this hook (tests collect them); by default the
    // application's message box.
    static std::function<void(const QString &)> s_showMessage;
    // Opens the device file as ::open does: the descriptor, or -1 with errno set. Tests put a
    // device in its place that refuses as the system would.
    static std::function<int(const char *szPath, int nFlags)> s_openDevice;

protected:
    std::uint32_t Fail(std::uint32_t code)
    {
        m_dwLastError = code;
        return code;
    }
    static void Show(const QString &text);

private:
    std::uint32_t ApplyHandshaking(int nMode);
    // Tells the watchers, then closes the descriptor.
    void CloseDescriptor();
    void ReleaseWatches();

    std::uint32_t m_dwMask = 0;
    int m_nReadMode = 0;
    int m_nHandshake = 0; // what the last SetHandshaking wrote
    std::vector<std::pair<const void *, std::function<void()>>> m_watches;
};

// The application's one serial port.
extern CSerialPort g_serialPort;

namespace comm {

// 1..8 for the port names "COM1".."COM8", 0 for any other name.
int PortNumberOf(const QString &portName);
// The device path behind a port name: "COM1".."COM8" as the settings map them ("Serial/COM1" ..),
// by default the devices of the last scan of the system's ports (CPortScan, scanning now only when
// none has run); an absolute path stands for itself. Nothing when the name maps to no device.
std::optional<std::string> DevicePathOf(const QString &portName);
// The port as messages name it: "COM1 (/dev/ttyUSB0)", the device alone when the name is a path,
// and the port with the words for "no device" when nothing stands behind it.
QString PortLabel(const QString &portName);
// Why a port could not be opened (bSetUp false) or set up once open (true), in the words of the
// string nStringId, naming the port and its device: the system's error err as the user can act on
// it (permission, a port in use, a device that is not a terminal).
struct CPortFailure
{
    int nStringId = 0;
    QString text;
};
CPortFailure PortFailure(const QString &portName, std::uint32_t err, bool bSetUp);
// Asks the system for its serial devices, in the order COM1, COM2, ... take them: USB adapters,
// then modem-class USB devices, then built-in ports. Takes longer than a frame: the window's
// thread uses the last scan (CPortScan) instead.
std::vector<std::string> DefaultDevicePaths();
// Where COM1..COM8 lead: the settings' mappings, the ports without one taking the devices given.
std::array<std::optional<std::string>, 8> PortDevicePaths(const std::vector<std::string> &devices);
// Stores a mapping in the settings; an empty path removes it.
void SetPortDevice(int nPort, const QString &path);

} // namespace comm
