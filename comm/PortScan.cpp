// The last scan of the system's serial devices, and the scans on a worker thread.
#include "comm/PortScan.h"

#include "comm/SerialPort.h"
#include "comm/WorkerReply.h"

#include <QThreadPool>

#include <mutex>
#include <utility>

namespace comm {
namespace {

struct CRecord
{
    std::mutex mutex;
    std::function<DeviceList()> scanner; // empty: the system's own list
    std::optional<DeviceList> last;
    unsigned generation = 0; // counts the scanner's changes
};

CRecord &Record()
{
    static CRecord record;
    return record;
}

// One scan with the scanner in use; its devices become the last scan's unless the scanner changed
// while it ran (they would belong to the one before).
DeviceList Scan()
{
    CRecord &record = Record();
    std::function<DeviceList()> scanner;
    unsigned generation = 0;
    {
        const std::lock_guard lock(record.mutex);
        scanner = record.scanner;
        generation = record.generation;
    }
    DeviceList devices = scanner ? scanner() : DefaultDevicePaths();
    const std::lock_guard lock(record.mutex);
    if (record.generation == generation)
        record.last = devices;
    return devices;
}

struct CScanWorkers : QThreadPool
{
    CScanWorkers() { setMaxThreadCount(1); }
};

} // namespace

struct CPortScan::CShared : CWorkerReply<Done>
{
    using CWorkerReply::CWorkerReply;
};

QThreadPool &CPortScan::Workers()
{
    // The record first: it must outlive the workers, whose destruction waits for a scan under way.
    Record();
    static CScanWorkers workers;
    return workers;
}

CPortScan::CPortScan(QObject &receiver, Done done) : m_pShared(std::make_shared<CShared>(std::move(done)))
{
    Workers().start([shared = m_pShared, pReceiver = &receiver] {
        // Scanned even when abandoned already: the record is everyone's.
        Scan();
        CWorkerReply<Done>::Post(shared, pReceiver, [](Done &done) { done(); });
    });
}

CPortScan::~CPortScan()
{
    m_pShared->Abandon();
}

void CPortScan::Start()
{
    Workers().start([] { Scan(); });
}

std::optional<DeviceList> CPortScan::Last()
{
    CRecord &record = Record();
    const std::lock_guard lock(record.mutex);
    return record.last;
}

DeviceList CPortScan::LastOrScan()
{
    if (std::optional<DeviceList> last = Last())
        return std::move(*last);
    return Scan();
}

void CPortScan::SetScanner(std::function<DeviceList()> scanner)
{
    CRecord &record = Record();
    const std::lock_guard lock(record.mutex);
    record.scanner = std::move(scanner);
    record.last.reset();
    ++record.generation;
}

} // namespace comm
