#pragma once
// The system's serial devices, found off the window's thread. Asking the system for its serial
// ports takes longer than a frame, so the program keeps the last answer and refreshes it in the
// background: at start, and whenever the port dialog opens. Ports without a mapping of their own
// lead to the devices of the last scan, so the port that opens is the one the dialog showed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QThreadPool;

namespace comm {

// Device paths in the order COM1, COM2, ... take them when the settings map them to nothing.
using DeviceList = std::vector<std::string>;

class CPortScan
{
public:
    using Done = std::function<void()>;

    // Starts a scan; once its devices are the last scan's, done runs on the receiver's thread.
    // Destroying this object first abandons the wait: done never runs and nothing is posted to
    // the receiver, which must outlive this object.
    CPortScan(QObject &receiver, Done done);
    ~CPortScan();
    CPortScan(const CPortScan &) = delete;
    CPortScan &operator=(const CPortScan &) = delete;

    // Starts a scan nobody waits for: at program start, so the first port dialog has its list.
    static void Start();
    // The devices of the last finished scan; nothing when no scan has finished yet.
    static std::optional<DeviceList> Last();
    // The devices of the last finished scan; when none has finished, scans on the calling thread.
    static DeviceList LastOrScan();

    // How the system is asked (by default DefaultDevicePaths); empty goes back to that. Forgets
    // the last scan, and a scan already under way leaves no result. The tests' serial devices
    // come from here: the machines they run on have none.
    static void SetScanner(std::function<DeviceList()> scanner);
    // The scans' one worker thread: scans run one after the other.
    static QThreadPool &Workers();

private:
    struct CShared;
    std::shared_ptr<CShared> m_pShared;
};

} // namespace comm
