// The port dialog against scans of the system's serial ports that come back while it is open, or
// after it has gone.
#include "CommTestSupport.h"

#include "comm/CommDialogs.h"
#include "comm/PortScan.h"
#include "comm/SerialPort.h"
#include "platform/Settings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

using commtest::PumpUntil;
using commtest::ScriptedPortScan;

QString PortText(QDialog &dlg, int nPort)
{
    return dlg.findChild<QRadioButton *>(QStringLiteral("1011_%1").arg(nPort))->text();
}

QLineEdit &DeviceField(QDialog &dlg)
{
    return *dlg.findChild<QLineEdit *>(QStringLiteral("devicePath"));
}

class PortScanFixture : public ::testing::Test
{
protected:
    platform::ScopedTestSettings m_settings;
    // Two adapters; the scan waits until the test lets it come back.
    ScriptedPortScan m_scan{{"/dev/ttyUSB0", "/dev/ttyUSB1"}, true};
};

} // namespace

TEST_F(PortScanFixture, DialogListsTheDevicesOfAScanThatComesBackAfterItOpened)
{
    comm::SetPortDevice(3, QStringLiteral("/dev/quill-mapped"));
    CCommPortDlg dlg;
    dlg.show();
    // No scan has come back yet: the mappings alone, at once.
    EXPECT_EQ(PortText(dlg, 0), CCommPortDlg::PortLabel(0, std::nullopt));
    EXPECT_EQ(PortText(dlg, 2), CCommPortDlg::PortLabel(2, std::string("/dev/quill-mapped")));
    EXPECT_TRUE(DeviceField(dlg).text().isEmpty());
    m_scan.Release();
    ASSERT_TRUE(PumpUntil([&] { return PortText(dlg, 0) == CCommPortDlg::PortLabel(0, std::string("/dev/ttyUSB0")); }));
    EXPECT_EQ(PortText(dlg, 1), CCommPortDlg::PortLabel(1, std::string("/dev/ttyUSB1")));
    EXPECT_EQ(PortText(dlg, 2), CCommPortDlg::PortLabel(2, std::string("/dev/quill-mapped")));
    EXPECT_EQ(PortText(dlg, 3), CCommPortDlg::PortLabel(3, std::nullopt));
    // The field showed the chosen port's device, nothing, and now shows what the scan found.
    EXPECT_EQ(DeviceField(dlg).text(), QStringLiteral("/dev/ttyUSB0"));
    // Mapping a port asks the system for nothing: the devices stay those of the last scan.
    const int nScans = m_scan.Scans();
    dlg.findChild<QRadioButton *>(QStringLiteral("1011_1"))->click();
    DeviceField(dlg).setText(QStringLiteral("/dev/pts/7"));
    dlg.findChild<QPushButton *>(QStringLiteral("mapPort"))->click();
    EXPECT_EQ(PortText(dlg, 1), CCommPortDlg::PortLabel(1, std::string("/dev/pts/7")));
    EXPECT_EQ(PortText(dlg, 0), CCommPortDlg::PortLabel(0, std::string("/dev/ttyUSB0")));
    EXPECT_EQ(m_scan.Scans(), nScans);
    // The next dialog shows the last scan's devices at once, before its own scan is back.
    CCommPortDlg next;
    EXPECT_EQ(PortText(next, 0), CCommPortDlg::PortLabel(0, std::string("/dev/ttyUSB0")));
    EXPECT_EQ(DeviceField(next).text(), QStringLiteral("/dev/ttyUSB0"));
}

TEST_F(PortScanFixture, PathTypedBeforeTheScanComesBackIsKept)
{
    CCommPortDlg dlg;
    dlg.show();
    DeviceField(dlg).setText(QStringLiteral("/dev/pts/9"));
    m_scan.Release();
    ASSERT_TRUE(PumpUntil([&] { return PortText(dlg, 0) == CCommPortDlg::PortLabel(0, std::string("/dev/ttyUSB0")); }));
    EXPECT_EQ(DeviceField(dlg).text(), QStringLiteral("/dev/pts/9"));
    // OK maps the typed path, so the port opens what the user typed.
    dlg.accept();
    EXPECT_EQ(comm::DevicePathOf(QStringLiteral("COM1")), std::string("/dev/pts/9"));
}

TEST_F(PortScanFixture, DialogClosedBeforeItsScanComesBackGetsNothing)
{
    {
        CCommPortDlg dlg;
        dlg.show();
    }
    m_scan.Release();
    comm::CPortScan::Workers().waitForDone();
    // Anything posted to the closed dialog would run here, on freed memory.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The scan still counts for everyone else.
    EXPECT_EQ(comm::CPortScan::Last(), (comm::DeviceList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
}
