// The clock dialog against a controller: the view's connection, the real serial port on a
// pseudo-terminal and the controller emulator on the other side, with the connection's clock poll
// running beside the dialog's exchanges.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "comm/DeviceDialogs.h"
#include "comm/Protocol.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "view/QuillPCView.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using commtest::PumpUntil;

class ClockDialogLink : public commtest::EmulatorViewTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpView());
        // The controller's own time, which the polls read.
        m_pEmu->SetClock({6, 10, 0, 26, 12, 13});
        // The polls run when the test says.
        ASSERT_TRUE(ConnectQuiet());

        m_pDlg = std::make_unique<CSetClockDlg>(m_view.get(), m_view->DeviceLink());
        m_pDlg->show();
        m_pDlg->OnInitDialog();
        ASSERT_TRUE(PumpUntil([this] { return m_pDlg->m_bRead && !m_pDlg->IsBusy(); }));
        ASSERT_EQ(m_pDlg->Field(IDC_CLOCK_HOUR)->text(), QStringLiteral("10")) << "the controller's, as read";
        m_messages.clear();
        m_ids.clear();
    }
    void TearDown() override
    {
        m_pDlg.reset();
        EmulatorViewTest::TearDown();
    }
    // 2025-03-04 (a Tuesday) 08:15 typed into the fields.
    void TypeTheTime()
    {
        m_pDlg->Field(IDC_CLOCK_YEAR)->setText(QStringLiteral("25"));
        m_pDlg->Field(IDC_CLOCK_MONTH)->setText(QStringLiteral("3"));
        m_pDlg->Field(IDC_CLOCK_DAY)->setText(QStringLiteral("4"));
        m_pDlg->Field(IDC_CLOCK_HOUR)->setText(QStringLiteral("8"));
        m_pDlg->Field(IDC_CLOCK_MINUTE)->setText(QStringLiteral("15"));
        m_pDlg->Weekday()->setCurrentIndex(2);
    }
    bool Said(int nId) const { return std::count(m_ids.begin(), m_ids.end(), nId) > 0; }
    // The dialog's exchanges and every poll have ended.
    bool Settled()
    {
        return PumpUntil([this] { return !m_pDlg->IsBusy() && !m_view->Controller().IsBusy(); });
    }

    std::unique_ptr<CSetClockDlg> m_pDlg;
};

// A clock poll is on the line as OK is pressed: its reply, the controller's own time, comes in
// between OK and the write. The controller must get the typed time, not its own back.
TEST_F(ClockDialogLink, TheWriteCarriesTheTypedTimeWhateverAPollReadsMeanwhile)
{
    TypeTheTime();
    m_pEmu->ClearLog();
    // The poll's request is on the line, its reply on the way, as OK is pressed.
    m_pEmu->InjectLateReply(std::chrono::milliseconds(80), 1, "BRR");
    m_view->Controller().OnTimer(viewtimers::kConnection);
    const auto letters = [this] {
        std::vector<std::string> sent;
        for (const emu::LogEntry &e : m_pEmu->Log())
            if (e.bFromHost && e.bytes.size() > 7)
                sent.push_back(e.bytes.substr(5, 2));
        return sent;
    };
    ASSERT_TRUE(PumpUntil([&] { return !letters().empty(); }, 2000));
    ASSERT_EQ(letters().front(), "BR");
    m_pDlg->OnOK();
    ASSERT_TRUE(Settled());

    // The station read and the write went out after the poll had its reply.
    EXPECT_EQ(letters(), (std::vector<std::string>{"BR", "IR", "BW"}));

    const emu::ClockState set = m_pEmu->Clock();
    EXPECT_EQ((std::array<int, 6>{set.year, set.month, set.day, set.weekday, set.hour, set.minute}),
              (std::array<int, 6>{25, 3, 4, 2, 8, 15}));
    EXPECT_EQ(m_pDlg->result(), QDialog::Accepted);
    EXPECT_TRUE(m_messages.empty());
}

// OK once the link is lost: the adapter went, and a poll found it gone (which said so). The write
// is not sent; the dialog stays open with the typed time and says why.
TEST_F(ClockDialogLink, OkAfterALostLinkKeepsTheDialogOpenAndSaysWhy)
{
    m_pEmu.reset();
    m_view->Controller().OnTimer(viewtimers::kConnection);
    ASSERT_TRUE(PumpUntil([this] { return !m_view->m_bPortOpen && !m_view->Controller().IsBusy(); }));
    ASSERT_TRUE(Said(IDS_COMM_PORT_FAILED)) << "the loss is said as it happens";
    m_messages.clear();
    m_ids.clear();

    TypeTheTime();
    m_pDlg->OnOK();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(m_ids, std::vector<int>{IDS_PANEL_NEEDS_CONNECTION});
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_NE(m_pDlg->result(), QDialog::Accepted);
    EXPECT_EQ(m_pDlg->Field(IDC_CLOCK_HOUR)->text(), QStringLiteral("8"));
}

} // namespace
