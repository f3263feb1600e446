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

class ClockDialogLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(commtest::UseEmulatorPort(*m_pEmu, m_doc));
        m_doc.m_pOperandTable = std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
        m_view = std::make_unique<CQuillPCView>();
        m_view->SetDocument(&m_doc);
        CController &c = m_view->Controller();
        c.Line().m_total = std::chrono::milliseconds(150);
        c.Line().m_lateQuiet = std::chrono::milliseconds(20);
        c.m_showMessage = [this](const QString &text) { m_messages.push_back(text); };
        c.m_messageSaid = [this](int nId) { m_ids.push_back(nId); };
        c.m_confirm = [](const QString &) { return false; };
        c.m_workflowEnded = [this](bool ok) {
            ++m_nEnded;
            m_bLastOk = ok;
        };
        g_nStationId = 1;
        m_pEmu->SetStationId(1);
        // The controller's own time, which the polls read.
        m_pEmu->SetClock({6, 10, 0, 26, 12, 13});
        platform::ScopedDialogScript script;
        script.Accept();
        m_view->OnConnect();
        ASSERT_TRUE(PumpUntil([this] { return m_nEnded > 0; }) && m_bLastOk);
        // The polls run when the test says.
        m_view->KillAllTimers();
        ASSERT_TRUE(PumpUntil([this] { return !m_view->Controller().IsBusy(); }));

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
        if (m_view)
            m_view->KillAllTimers();
        if (CProtocol::Port().IsOpen())
            CProtocol::Port().Close();
        m_view.reset();
        g_nStationId = 0;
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

    platform::ScopedTestSettings m_settings;
    std::unique_ptr<emu::CControllerEmulator> m_pEmu = std::make_unique<emu::CControllerEmulator>();
    CQuillPCDoc m_doc;
    std::unique_ptr<CQuillPCView> m_view;
    std::unique_ptr<CSetClockDlg> m_pDlg;
    std::vector<QString> m_messages;
    std::vector<int> m_ids;
    int m_nEnded = 0;
    bool m_bLastOk = false;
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
