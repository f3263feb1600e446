// The non-blocking exchange layer and the workflows built on it, against the controller emulator
// on a pseudo-terminal through the real serial port, with the event loop pumped until each ends.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "app/AppResources.h"
#include "app/QuillPCDoc.h"
#include "comm/CommDialogs.h"
#include "comm/Controller.h"
#include "comm/DeviceDialogs.h"
#include "comm/LineExchange.h"
#include "comm/UploadDiagram.h"
#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "model/OperandTable.h"
#include "panel/FrontPanel.h"
#include "panel/LcdCodes.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "sim/SimPanels.h"
#include "view/QuillPCView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <thread>

using comm::Outcome;
using commtest::Frame;

namespace {

using commtest::PumpUntil;

// Runs the event loop for nMs.
void PumpFor(int nMs)
{
    PumpUntil([] { return false; }, nMs);
}

std::string Request(int nIndex, const char *letters)
{
    std::string f = CProtocol::NewRequest(nIndex, letters);
    CProtocol::AppendChecksum(f, static_cast<int>(f.size()));
    return f;
}

// ---- judging replies: a pure table --------------------------------------------------------------

struct JudgeCase
{
    const char *name;
    int nIndex;
    const char *letters;
    std::function<std::string()> reply;
    bool bLive;
    Outcome expected;
    std::size_t nComplete; // 0: the bytes do not complete a frame
    char code = 0;
};

std::string Broken(std::string f, std::size_t at)
{
    f[at] = f[at] == '0' ? '1' : '0';
    return f;
}

class ReplyJudgeTable : public ::testing::TestWithParam<JudgeCase>
{
};

} // namespace

TEST_P(ReplyJudgeTable, GivesTheOutcomeAndTheFrameEnd)
{
    const JudgeCase &c = GetParam();
    commtest::StationGuard station(1);
    const comm::CReplyJudge judge(Request(c.nIndex, c.letters), c.nIndex, c.bLive);
    const std::string reply = c.reply();
    char code = 0;
    EXPECT_EQ(judge.Judge(reply, &code), c.expected) << commtest::Show(reply);
    EXPECT_EQ(judge.CompleteLength(reply), c.nComplete);
    EXPECT_EQ(code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyJudgeTable,
    ::testing::Values(
        JudgeCase{"StateAccepted", comm::CMD_MR, "MR", [] { return Frame("#011MR012080"); }, false,
                  Outcome::Accepted, 16},
        // An "MR" answered by a block-shaped frame with a broken checksum is no empty block.
        JudgeCase{"BlockShapedReplyToStateRead", comm::CMD_MR, "MR",
                  [] { return Broken(Frame("#011DR000000"), 13); }, false, Outcome::BadChecksum, 16},
        // Byte 11 alone tells an empty number, whatever byte 10 and the checksum say.
        JudgeCase{"EmptyBlockByByte11", comm::CMD_DRB, "DRB01",
                  [] { return Broken(Frame("#011DR00010" + std::string(9, '0')), 21); }, false,
                  Outcome::EmptyBlock, 24},
        JudgeCase{"LogicBlockAccepted", comm::CMD_DRB, "DRB01",
                  [] { return Frame("#011DRB0101I01HHH   "); }, false, Outcome::Accepted, 24},
        JudgeCase{"ReplyNamingAnotherBlock", comm::CMD_DRB, "DRB01",
                  [] { return Frame("#011DRB0201I01HHH   "); }, false, Outcome::Garbled, 24},
        JudgeCase{"OperandReplyNamingAnotherOperand", comm::CMD_OR_Q, "ORQ01",
                  [] { return Frame("#011ORQ02B01"); }, false, Outcome::Garbled, 16},
        // A reply of the same length that echoes another request's letters answers that one.
        JudgeCase{"StateReadAnsweredBySettingsLetters", comm::CMD_MR, "MR", [] { return Frame("#011SR111101"); },
                  false, Outcome::Garbled, 16},
        // "Nothing under this number" names the number it speaks of.
        JudgeCase{"EmptyBlockNamingAnotherBlock", comm::CMD_DRB, "DRB01",
                  [] { return Frame("#011DRB0200" + std::string(9, '0')); }, false, Outcome::Garbled, 24},
        JudgeCase{"EmptyBlockNamingThisBlock", comm::CMD_DRB, "DRB01",
                  [] { return Frame("#011DRB0100" + std::string(9, '0')); }, false, Outcome::EmptyBlock, 24},
        JudgeCase{"Refusal", comm::CMD_MR, "MR", [] { return Frame("%0112"); }, false, Outcome::Refused, 9, '2'},
        JudgeCase{"LiveCounterShort", comm::CMD_BRC, "BRC01", [] { return Frame("#011BR000123"); }, true,
                  Outcome::Accepted, 16},
        JudgeCase{"LiveCounterLong", comm::CMD_BRC_LONG, "BRC01", [] { return Frame("#011BR0050000123"); }, true,
                  Outcome::Accepted, 20},
        JudgeCase{"TruncatedState", comm::CMD_MR, "MR", [] { return Frame("#011MR012080").substr(0, 13); },
                  false, Outcome::Garbled, 0},
        JudgeCase{"LowerCaseChecksum", comm::CMD_IR, "IR",
                  [] {
                      std::string f = Frame("#011IR01000");
                      for (char &ch : f)
                          if (&ch >= &f[f.size() - 3] && ch >= 'A' && ch <= 'F')
                              ch = static_cast<char>(ch + 32);
                      return f;
                  },
                  false, Outcome::BadChecksum, 14},
        JudgeCase{"Nothing", comm::CMD_MR, "MR", [] { return std::string(); }, false, Outcome::Silence, 0}),
    [](const ::testing::TestParamInfo<JudgeCase> &info) { return std::string(info.param.name); });

// A complete reply to another request at the front of the bytes is told apart by its letters,
// its subject or a length this request's reply never has; one of this request's shape is not.
TEST(ReplyJudge, TellsALateReplyToAnotherRequestFromThisOnesReply)
{
    commtest::StationGuard station(1);
    const std::string timerRead = Request(comm::CMD_BRT, "BRT02");
    const comm::CReplyJudge judge(timerRead, comm::CMD_BRT, true);
    const std::string clock = Frame("#011BR03123400240517");
    const std::string timer = Frame("#011BR00123");
    ASSERT_EQ(clock.size(), 24u);
    ASSERT_EQ(timer.size(), 15u);
    EXPECT_EQ(judge.ForeignFrameLength(clock + timer), 24u);
    EXPECT_EQ(judge.ForeignFrameLength(timer), 0u);
    EXPECT_EQ(judge.ForeignFrameLength(Frame("#011MR012080") + timer), 16u);
    const comm::CReplyJudge blockRead(Request(comm::CMD_DRB, "DRB01"), comm::CMD_DRB, false);
    EXPECT_EQ(blockRead.ForeignFrameLength(Frame("#011DRB0200" + std::string(9, '0'))), 24u);
    EXPECT_EQ(blockRead.ForeignFrameLength(Frame("#011DRB0101I01HHH   ")), 0u);
    // Two timer reads cannot be told apart by their replies; a clock read and a timer read can.
    EXPECT_TRUE(judge.AlikeWith(Request(comm::CMD_BRT, "BRT01"), comm::CMD_BRT, true));
    EXPECT_FALSE(judge.AlikeWith(Request(comm::CMD_BRR, "BRR01"), comm::CMD_BRR, true));
    EXPECT_FALSE(judge.AlikeWith(timerRead, comm::CMD_BRT, true));
    // Letters tell requests apart only from a controller that echoes them.
    const comm::CReplyJudge stateRead(Request(comm::CMD_MR, "MR"), comm::CMD_MR, false);
    EXPECT_TRUE(stateRead.AlikeWith(Request(comm::CMD_SR, "SR"), comm::CMD_SR, false));
    EXPECT_FALSE(stateRead.AlikeWith(Request(comm::CMD_SR, "SR"), comm::CMD_SR, true));
    EXPECT_FALSE(blockRead.AlikeWith(Request(comm::CMD_DRB, "DRB02"), comm::CMD_DRB, false));
}

// ---- model matching and the port dialog's range --------------------------------------------------

TEST(ModelMatching, CodesMapToTheCatalogueAndFiveBitsDecide)
{
    const std::vector<std::pair<int, int>> table{{0, 1},   {2, 5},   {4, 3},   {6, 6},   {8, 0},   {10, 4},
                                                 {16, 8},  {18, 12}, {20, 10}, {22, 13}, {24, 7},  {26, 11},
                                                 {48, 14}, {52, 15}, {64, 2},  {66, 16}, {80, 9},  {82, 17}};
    for (const auto &[code, index] : table) {
        EXPECT_EQ(comm::ModelIndexOfCode(code), index) << code;
        // The table is the inverse of the model flags.
        EXPECT_EQ(CQuillPCView::GetModelFlags(index), code);
    }
    EXPECT_FALSE(comm::ModelIndexOfCode(1));
    EXPECT_FALSE(comm::ModelIndexOfCode(99));
    struct Fit
    {
        int code, flags;
        bool fits;
    };
    for (const Fit &f : {Fit{0x09, 0x08, false}, Fit{0x0A, 0x08, true}, Fit{0x04, 0x14, false},
                         Fit{0x08, 0x00, false}, Fit{0x00, 0x20, false}, Fit{0xC2, 0x00, true}, Fit{0x30, 0x30, true}})
        EXPECT_EQ(comm::ModelCodeFits(f.code, f.flags), f.fits) << f.code << " " << f.flags;
}

// The link's windows speak the language of the library in use: no text of theirs is fixed in
// the program (the port names and device paths aside).
TEST(LinkDialogs, TakeTheirTextsFromTheLanguageLibrary)
{
    const auto latinText = [](QString text) {
        // A mnemonic in brackets, as "(&S)", is the same key in every language.
        text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
        for (const QChar c : text) {
            if (c.isLetter() && c.unicode() < 0x80)
                return true;
        }
        return false;
    };
    const auto expectTexts = [&](QDialog &dlg, int nTemplate, bool bChinese, const std::string &where) {
        EXPECT_FALSE(dlg.windowTitle().isEmpty()) << where;
        EXPECT_EQ(dlg.windowTitle(), app::DialogCaption(nTemplate)) << where;
        for (const QAbstractButton *b : dlg.findChildren<QAbstractButton *>()) {
            if (b->text().startsWith(QStringLiteral("COM")))
                continue;
            EXPECT_FALSE(b->text().isEmpty()) << where << " " << b->objectName().toStdString();
            if (bChinese) {
                EXPECT_FALSE(latinText(b->text())) << where << " " << b->text().toStdString();
            }
        }
        for (const QLabel *l : dlg.findChildren<QLabel *>()) {
            if (bChinese) {
                EXPECT_FALSE(latinText(l->text())) << where << " " << l->text().toStdString();
            }
        }
    };
    for (const char *library : {"FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll", "FBDsrc.dll"}) {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        const bool bChinese = std::string(library) != "FBDsrc.dll";
        CCommPortDlg port;
        expectTexts(port, IDD_COMM_PORT, bChinese, std::string(library) + " port");
        CStationSearchDlg search;
        expectTexts(search, IDD_STATION_SEARCH, bChinese, std::string(library) + " search");
        CProgressDlg progress;
        expectTexts(progress, IDD_PROGRESS, bChinese, std::string(library) + " progress");
    }
}

TEST(PortDialog, RangeEditsKeepToZeroTo99)
{
    EXPECT_EQ(comm::ClampSearchId(150, 15, 0), 15);
    EXPECT_EQ(comm::ClampSearchId(-5, 15, 0), 0);
    EXPECT_EQ(comm::ClampSearchId(-5, 15, 99), 99);
    EXPECT_EQ(comm::ClampSearchId(42, 15, 99), 42);
}

// ---- the engine on the line ---------------------------------------------------------------------

namespace {

// The serial port, whose writes time out the given number of times before they go out again.
class CWriteTimingOutPort : public CSerialPort
{
public:
    std::uint32_t Write(const void *pData, int nLength, int *pCount, int nTimeoutMs) override
    {
        if (m_nTimeouts > 0) {
            --m_nTimeouts;
            if (pCount)
                *pCount = 0;
            return kErrTimeout;
        }
        return CSerialPort::Write(pData, nLength, pCount, nTimeoutMs);
    }
    int m_nTimeouts = 0;
};

class LineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_emu.IsValid());
        ASSERT_EQ(m_port.Open(m_emu.SlavePath().c_str(), 2048, 2048), CSerialPort::kOk);
        ASSERT_EQ(m_port.Setup(19200, 8, 0, 0), CSerialPort::kOk);
        m_line.SetPort(&m_port);
        g_nStationId = 1;
    }
    void TearDown() override
    {
        if (m_port.IsOpen())
            m_port.Close();
        g_nStationId = 0;
    }
    comm::CExchangeResult Run(comm::CRequest request)
    {
        std::optional<comm::CExchangeResult> result;
        EXPECT_TRUE(m_line.Start(std::move(request), [&result](const comm::CExchangeResult &r) { result = r; }));
        EXPECT_TRUE(PumpUntil([&result] { return result.has_value(); }));
        return result.value_or(comm::CExchangeResult{});
    }

    platform::ScopedTestSettings m_settings;
    std::unique_ptr<emu::CControllerEmulator> m_pEmu = std::make_unique<emu::CControllerEmulator>();
    emu::CControllerEmulator &m_emu = *m_pEmu;
    CWriteTimingOutPort m_port;
    comm::CLineExchange m_line;
};

std::string TimerRead(int n)
{
    std::string f = CProtocol::NewRequest(comm::CMD_BRT, "BRT0");
    f[9] = CProtocol::HexDigit(n);
    CProtocol::AppendChecksum(f, static_cast<int>(f.size()));
    return f;
}

} // namespace

TEST_F(LineFixture, LateReplyIsDrainedNotTakenForTheNextRequest)
{
    m_emu.SetLive('T', 1, 111);
    m_emu.SetLive('T', 2, 222);
    m_emu.InjectFault(emu::Fault::Slow, 1, '1', "BR");
    const comm::CExchangeResult first = Run(comm::Req(comm::CMD_BRT, [] { return TimerRead(1); }, 1));
    EXPECT_EQ(first.outcome, Outcome::Silence);
    const comm::CExchangeResult second = Run(comm::Req(comm::CMD_BRT, [] { return TimerRead(2); }, 1));
    ASSERT_EQ(second.outcome, Outcome::Accepted);
    EXPECT_EQ(second.reply.substr(8, 4), "0222");
}

TEST_F(LineFixture, ReplyEndsAtItsFrameAndTheLoopRunsMeanwhile)
{
    // A silent line for three attempts: the window's loop keeps turning while each of them waits
    // for its reply, not only between them.
    m_emu.InjectFault(emu::Fault::Silence, 3);
    std::set<int> turnedDuring; // the attempts that had reached the controller when the loop turned
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { turnedDuring.insert(m_emu.Requests()); });
    tick.start(0);
    const comm::CExchangeResult silent = Run(comm::Req(comm::CMD_MR, &CProtocol::BuildMR));
    tick.stop();
    EXPECT_EQ(silent.outcome, Outcome::Silence);
    EXPECT_EQ(silent.nAttempts, 3);
    for (const int nAttempt : {1, 2, 3})
        EXPECT_EQ(turnedDuring.count(nAttempt), 1u) << "no turn of the loop during attempt " << nAttempt;

    // A complete reply ends the read at once: with a pause and a limit that would outlast the
    // test, a read that waited for either would never end here.
    m_line.m_gap = std::chrono::minutes(10);
    m_line.m_total = std::chrono::minutes(10);
    const comm::CExchangeResult ok = Run(comm::Req(comm::CMD_MR, &CProtocol::BuildMR));
    EXPECT_EQ(ok.outcome, Outcome::Accepted);
    EXPECT_EQ(ok.nAttempts, 1);
}

TEST_F(LineFixture, RefusalCarriesItsCodeAndGarbleIsRetried)
{
    m_emu.InjectFault(emu::Fault::Refuse, 3, '3');
    const comm::CExchangeResult refused = Run(comm::Req(comm::CMD_MR, &CProtocol::BuildMR));
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_EQ(refused.cCode, '3');
    m_emu.InjectFault(emu::Fault::BadChecksum, 1);
    m_emu.InjectFault(emu::Fault::Truncate, 1);
    const comm::CExchangeResult third = Run(comm::Req(comm::CMD_MR, &CProtocol::BuildMR));
    EXPECT_EQ(third.outcome, Outcome::Accepted);
    EXPECT_EQ(third.nAttempts, 3);
}

// A write that times out is a failed attempt like a reply that does not come: the next attempt
// writes the request again.
TEST_F(LineFixture, WriteThatTimesOutIsTriedAgain)
{
    m_port.m_nTimeouts = 1;
    const comm::CExchangeResult again = Run(comm::Req(comm::CMD_MR, &CProtocol::BuildMR));
    EXPECT_EQ(again.outcome, Outcome::Accepted);
    EXPECT_EQ(again.nAttempts, 2);
    EXPECT_EQ(m_emu.Requests(), 1);
    m_port.m_nTimeouts = 3;
    const comm::CExchangeResult never = Run(comm::Req(comm::CMD_MR, &CProtocol::BuildMR));
    EXPECT_EQ(never.outcome, Outcome::Silence);
    EXPECT_EQ(never.nAttempts, 3);
    EXPECT_EQ(m_emu.Requests(), 1);
    EXPECT_TRUE(m_port.IsOpen());
}

TEST_F(LineFixture, DeviceClosedUnderTheExchangeEndsIt)
{
    m_emu.InjectFault(emu::Fault::Silence, 3);
    std::optional<comm::CExchangeResult> result;
    ASSERT_TRUE(m_line.Start(comm::Req(comm::CMD_MR, &CProtocol::BuildMR),
                             [&result](const comm::CExchangeResult &r) { result = r; }));
    PumpUntil([] { return false; }, 50);
    m_pEmu.reset();
    ASSERT_TRUE(PumpUntil([&result] { return result.has_value(); }));
    EXPECT_EQ(result->outcome, Outcome::PortError);
    m_pEmu = std::make_unique<emu::CControllerEmulator>(); // TearDown's port close needs nothing more
}

// Whoever closes the port (Close port, a lost link, a project closed during a search, the
// program's end), the exchange engine's notifier goes before the descriptor: Qt never polls a
// closed descriptor, nor the next file the system gives its number, and the port opened next is
// watched afresh.
namespace {

enum class LineState
{
    AwaitingReply,        // an attempt's read runs
    WaitingOutALateReply, // the next write waits for the line to go quiet
    Idle,                 // between exchanges
};

class PortClosedUnderTheLine : public LineFixture, public ::testing::WithParamInterface<LineState>
{
};

} // namespace

TEST_P(PortClosedUnderTheLine, TakesTheNotifierFirstAndTheNextOpenIsWatched)
{
    commtest::ScopedNotifierWarnings warnings;
    std::optional<comm::CExchangeResult> result;
    const auto start = [&] {
        return m_line.Start(comm::Req(comm::CMD_MR, &CProtocol::BuildMR, 1),
                            [&result](const comm::CExchangeResult &r) { result = r; });
    };
    ASSERT_EQ(Run(comm::Req(comm::CMD_MR, &CProtocol::BuildMR)).outcome, Outcome::Accepted);
    switch (GetParam()) {
    case LineState::AwaitingReply:
        m_emu.InjectFault(emu::Fault::Silence, 1);
        ASSERT_TRUE(start());
        ASSERT_TRUE(PumpUntil([&] { return m_emu.PendingFaults() == 0; })) << "the request is out";
        break;
    case LineState::WaitingOutALateReply:
        // An attempt left unanswered: the next request waits until the line has been quiet.
        m_emu.InjectFault(emu::Fault::Silence, 1);
        ASSERT_EQ(Run(comm::Req(comm::CMD_MR, &CProtocol::BuildMR, 1)).outcome, Outcome::Silence);
        m_line.m_lateQuiet = std::chrono::milliseconds(1000);
        ASSERT_TRUE(start());
        PumpUntil([] { return false; }, 100);
        ASSERT_EQ(m_emu.Requests(), 2) << "still waiting for the line to go quiet";
        break;
    case LineState::Idle:
        break;
    }
    ASSERT_GE(m_line.WatchedDescriptor(), 0);
    m_port.Close();
    EXPECT_EQ(m_line.WatchedDescriptor(), -1) << "the notifier went with the descriptor";
    if (GetParam() == LineState::Idle) {
        PumpUntil([] { return false; }, 100);
    } else {
        ASSERT_TRUE(PumpUntil([&result] { return result.has_value(); }));
        EXPECT_EQ(result->outcome, Outcome::PortError);
    }

    // The next open most likely gets the number just closed.
    m_line.m_lateQuiet = std::chrono::milliseconds(20);
    ASSERT_EQ(m_port.Open(m_emu.SlavePath().c_str(), 2048, 2048), CSerialPort::kOk);
    ASSERT_EQ(m_port.Setup(19200, 8, 0, 0), CSerialPort::kOk);
    EXPECT_EQ(Run(comm::Req(comm::CMD_MR, &CProtocol::BuildMR)).outcome, Outcome::Accepted);
    EXPECT_EQ(m_line.WatchedDescriptor(), m_port.m_hComm);
    EXPECT_EQ(warnings.Take(), "");
}

INSTANTIATE_TEST_SUITE_P(States, PortClosedUnderTheLine,
                         ::testing::Values(LineState::AwaitingReply, LineState::WaitingOutALateReply, LineState::Idle),
                         [](const ::testing::TestParamInfo<LineState> &info) {
                             switch (info.param) {
                             case LineState::AwaitingReply: return std::string("AwaitingReply");
                             case LineState::WaitingOutALateReply: return std::string("WaitingOutALateReply");
                             default: return std::string("Idle");
                             }
                         });

// A controller that refuses a request does not carry it out: the test controller must not either,
// or a test of a refused write would pass against a controller that took it.
namespace {

struct RefusedWriteCase
{
    const char *name;
    int nIndex;
    std::function<std::string()> build;
    // The part of the controller's state the request would change, as text.
    std::function<std::string(const emu::CControllerEmulator &)> state;
};

std::string BlockRecord()
{
    std::string dw = CProtocol::NewRequest(comm::CMD_DW_LOGIC, "DW");
    dw.replace(7, 12, "B0701I01HHH ");
    CProtocol::AppendChecksum(dw, static_cast<int>(dw.size()));
    return dw;
}

class RefusedWrites : public LineFixture, public ::testing::WithParamInterface<RefusedWriteCase>
{
};

} // namespace

TEST_P(RefusedWrites, LeaveTheControllerAsItWas)
{
    const RefusedWriteCase &c = GetParam();
    const std::string before = c.state(m_emu);
    m_emu.InjectFault(emu::Fault::Refuse, 1, '4');
    const comm::CExchangeResult refused = Run(comm::Req(c.nIndex, c.build, 1));
    ASSERT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_EQ(c.state(m_emu), before);
    // The same request unrefused does change it: the case checks a state the request reaches.
    ASSERT_EQ(Run(comm::Req(c.nIndex, c.build, 1)).outcome, Outcome::Accepted);
    EXPECT_NE(c.state(m_emu), before);
}

INSTANTIATE_TEST_SUITE_P(
    Emulator, RefusedWrites,
    ::testing::Values(
        RefusedWriteCase{"BlockRecord", comm::CMD_DW_LOGIC, &BlockRecord,
                         [](const emu::CControllerEmulator &e) { return std::to_string(e.Blocks().size()); }},
        RefusedWriteCase{"IdNumber", comm::CMD_IW, [] { return CProtocol::BuildIW(7); },
                         [](const emu::CControllerEmulator &e) { return std::to_string(e.StationId()); }},
        RefusedWriteCase{"Run", comm::CMD_RU, &CProtocol::BuildRU,
                         [](const emu::CControllerEmulator &e) { return std::to_string(e.Running()); }},
        RefusedWriteCase{"Clock", comm::CMD_BWR, [] { return CProtocol::BuildBWR(1, 8, 9, 25, 2, 3); },
                         [](const emu::CControllerEmulator &e) {
                             const emu::ClockState k = e.Clock();
                             return std::to_string(k.hour) + ":" + std::to_string(k.minute) + " " +
                                    std::to_string(k.month) + "/" + std::to_string(k.day);
                         }},
        RefusedWriteCase{"Settings", comm::CMD_SW, [] { return CProtocol::BuildSW(0, 1, 0, 0, 0); },
                         [](const emu::CControllerEmulator &e) {
                             std::string s;
                             for (const int v : e.Settings())
                                 s += std::to_string(v);
                             return s;
                         }}),
    [](const ::testing::TestParamInfo<RefusedWriteCase> &info) { return std::string(info.param.name); });

// ---- workflows through the view ----------------------------------------------------------------

namespace {

class ViewFixture : public commtest::EmulatorViewTest
{
public: // the workflow tables reach the fixture from outside
    void SetUp() override
    {
        m_bConfirm = true;
        ASSERT_NO_FATAL_FAILURE(SetUpView());
    }
    // The test's hooks on a view's connection.
    void Hook(CQuillPCView &view) override
    {
        EmulatorViewTest::Hook(view);
        CController &c = view.Controller();
        c.Line().m_lateWindow = std::chrono::milliseconds(300);
        c.m_enableOnlineMenus = [this](bool bEnable) { m_bMenusEnabled = bEnable; };
    }
    bool Confirm(const QString & /*text*/) override { return m_confirmHook ? m_confirmHook() : m_bConfirm; }
    bool Counted(int nId) const { return std::count(m_ids.begin(), m_ids.end(), nId) > 0; }
    void TearDown() override
    {
        EmulatorViewTest::TearDown();
        g_bAutoStationSearch = 0;
    }
    CItemBase &Add(std::unique_ptr<CItemBase> p, const std::string &name, std::vector<std::string> outs, int nInputs)
    {
        return commtest::AddViewBlock(*m_view, std::move(p), name, outs, nInputs);
    }
    void Wire(const std::string &from, const std::string &to, int nPin)
    {
        commtest::WireViewBlocks(*m_view, from, to, nPin);
    }
    void BuildProgram() { commtest::BuildTimerProgram(*m_view); }
    // Connected, with the timer program written to the controller. Call it under
    // ASSERT_NO_FATAL_FAILURE.
    void ConnectAndWriteProgram()
    {
        ASSERT_TRUE(Connect());
        BuildProgram();
        m_view->OnWriteProgram();
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(m_bLastOk) << (m_messages.empty() ? "" : m_messages.back().toStdString());
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < m_view->m_items.GetCount(); ++i)
            names.push_back(m_view->m_items[i]->m_strName);
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Said(const QString &part) const
    {
        return std::any_of(m_messages.begin(), m_messages.end(), [&](const QString &m) { return m.contains(part); });
    }

    std::function<bool()> m_confirmHook;
    bool m_bMenusEnabled = true;
};

} // namespace

TEST_F(ViewFixture, ConnectFindsTheControllerDirectly)
{
    m_emu.SetFirmware(3, 4);
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(m_view->m_bPortOpen);
    EXPECT_EQ(m_view->m_strDeviceVersion, "3.4");
    EXPECT_EQ(m_view->m_nDeviceModel, 0);
    EXPECT_TRUE(m_view->IsTimerSet(TIMER_CONNECTION));
    EXPECT_TRUE(g_pCommView == m_view.get());
    // The link to the view does not outlive it.
    m_view->KillAllTimers();
    CProtocol::Port().Close();
    m_view.reset();
    EXPECT_TRUE(g_pCommView.isNull());
    m_view = std::make_unique<CQuillPCView>();
}

TEST_F(ViewFixture, ConnectSearchesTheRangeWhenTheProjectIdIsSilent)
{
    m_emu.SetStationId(7);
    ASSERT_TRUE(Connect([](platform::ScopedDialogScript &s) {
        commtest::SearchRange(s, 9, 5).Accept();
    }));
    EXPECT_EQ(m_doc.m_nStationNo, 7);
    EXPECT_EQ(m_view->m_nSearchFromId, 5);
    EXPECT_EQ(m_view->m_nSearchToId, 9);
    EXPECT_TRUE(m_view->m_bPortOpen);
}

TEST_F(ViewFixture, SearchCancelledLeavesThePortClosedWithoutAMessage)
{
    m_emu.SetStationId(60);
    platform::ScopedDialogScript script;
    commtest::SearchRange(script, 10, 40).Accept();
    m_view->OnConnect();
    ASSERT_TRUE(PumpUntil([&] { return m_view->Controller().SearchDialog() != nullptr; }));
    CStationSearchDlg *dlg = m_view->Controller().SearchDialog();
    ASSERT_TRUE(PumpUntil([&] { return dlg->Progress()->value() >= 1; }));
    dlg->reject();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > 0; }));
    EXPECT_FALSE(m_bLastOk);
    EXPECT_FALSE(m_view->m_bPortOpen);
    EXPECT_FALSE(CProtocol::Port().IsOpen());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ViewFixture, ModelThatDoesNotFitOpensANewProject)
{
    m_doc.m_nModel = 8; // flags 0x10: the controller's code 8 lacks that bit
    CQuillPCDoc newDoc;
    std::unique_ptr<CQuillPCView> newView;
    const auto saved = CController::s_openProjectForModel;
    CController::s_openProjectForModel = [&](int nModel, int nStation) -> CQuillPCView * {
        newDoc.m_nModel = nModel;
        newDoc.m_nStationNo = nStation;
        newView = std::make_unique<CQuillPCView>();
        newView->SetDocument(&newDoc);
        newView->Controller().m_workflowEnded = [this](bool ok) {
            m_nEnded += 10;
            m_bLastOk = ok;
        };
        return newView.get();
    };
    platform::ScopedDialogScript script;
    script.Accept();
    m_view->OnConnect();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded >= 10; }));
    CController::s_openProjectForModel = saved;
    EXPECT_TRUE(m_bLastOk);
    EXPECT_EQ(newDoc.m_nModel, 0);
    EXPECT_TRUE(newView->m_bPortOpen);
    EXPECT_FALSE(m_view->m_bPortOpen);
    newView->KillAllTimers();
}

TEST_F(ViewFixture, DownloadThenUploadGivesTheSameProgramAndUndoBringsTheOldOneBack)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndWriteProgram());
    EXPECT_EQ(m_emu.Blocks().size(), 2u);
    EXPECT_EQ(m_emu.Operands().count("Q01"), 1u);
    EXPECT_TRUE(Said(QStringLiteral("written")));

    // Read it back into a project holding something else.
    m_view->m_items.RemoveAll();
    m_view->m_pins.RemoveAll();
    m_view->m_wires.RemoveAll();
    Add(std::make_unique<CInput>(), "I05", {"0"}, 0);
    m_view->ResetUndoHistory();
    m_view->OnReadProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded >= 3; }, 20000));
    ASSERT_TRUE(WaitIdle(20000));
    ASSERT_TRUE(m_bLastOk) << m_view->Controller().m_strLastFailure.toStdString()
                           << (m_messages.empty() ? "" : m_messages.back().toStdString());
    EXPECT_EQ(Names(), (std::vector<std::string>{"B01", "B02", "High01", "I01", "Q01", "Q02"}));
    const auto &t = dynamic_cast<const CTimer &>(*m_view->m_items[m_view->m_items.FindByName("B02")]);
    EXPECT_FLOAT_EQ(t.m_fPreset1, 3.5f);
    EXPECT_EQ(m_view->m_wires.GetCount(), 6);
    EXPECT_TRUE(m_doc.IsModified());
    m_view->OnEditUndo();
    EXPECT_EQ(Names(), (std::vector<std::string>{"I05"}));
}

namespace {

// What a block's record carries, as text: equal texts mean the controller gives the block back
// as it was written.
std::string Parameters(const CItemBase &item)
{
    std::ostringstream out;
    out << item.m_nType;
    if (const auto *t = dynamic_cast<const CTimer *>(&item)) {
        out << " mode " << t->m_nMode << " no " << t->m_nNumber << " base " << t->m_nTimeBase1 << " preset "
            << t->m_fPreset1;
        if (t->m_nMode == 6)
            out << " no2 " << t->m_nNumber2 << " base2 " << t->m_nTimeBase2 << " preset2 " << t->m_fPreset2;
    } else if (const auto *c = dynamic_cast<const CCounter *>(&item)) {
        out << " mode " << c->m_nMode << " no " << c->m_nNumber;
        if (c->m_nMode == 7)
            out << " window " << c->m_fFixedTime << " on " << c->m_nUpper << " off " << c->m_nLower;
        else
            out << " preset " << c->m_nPreset;
    } else if (const auto *r = dynamic_cast<const CRTC *>(&item)) {
        out << " mode " << r->m_nMode << " no " << r->m_nNumber;
        if (r->m_nMode == 2)
            out << " on " << std::atoi(r->m_strOnYear.c_str()) << "-" << r->m_nOnMonth << "-" << r->m_nOnDay
                << " off " << std::atoi(r->m_strOffYear.c_str()) << "-" << r->m_nOffMonth << "-" << r->m_nOffDay;
        else
            out << " days " << r->m_nDayFrom << "-" << r->m_nDayTo << " on " << r->m_nOnHour << ":"
                << r->m_nOnMinute << " off " << r->m_nOffHour << ":" << r->m_nOffMinute;
    } else if (const auto *g = dynamic_cast<const CAnalogCompare *>(&item)) {
        out << " mode " << g->m_nMode << " no " << g->m_nNumber << " ref " << g->m_fRef;
    }
    return out.str();
}

// Every wire as "source -> block/pin".
// What feeds each block's input, read through the junction pairs a layout may carry a wire by: an
// exit half stands for whatever feeds its entry half.
std::string SourceOf(const CPinList &pins, const std::string &peer, int depth = 0)
{
    if (!IsJunctionName(peer) || depth > pins.GetCount())
        return peer;
    for (const CPinInfo &pin : pins) {
        if (pin.IsInput() && pin.m_strOwner == diagram::JunctionPartnerName(peer))
            return SourceOf(pins, pin.m_strPeer, depth + 1);
    }
    return {};
}

std::set<std::string> Connections(const CPinList &pins)
{
    std::set<std::string> out;
    for (const CPinInfo &pin : pins) {
        if (pin.IsInput() && !pin.m_strPeer.empty() && !IsJunctionName(pin.m_strOwner))
            out.insert(SourceOf(pins, pin.m_strPeer) + " -> " + pin.m_strOwner + "/" + pin.m_strPin);
    }
    return out;
}

} // namespace

TEST_F(ViewFixture, EveryBlockKindInEveryModeComesBackAsItWasWritten)
{
    // A model with room for every numbered block below.
    m_doc.m_pOperandTable = std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 15, 15, 15, 15);
    ASSERT_TRUE(Connect());
    Add(std::make_unique<CInput>(), "I01", {"0"}, 0);
    Add(std::make_unique<CInput>(), "I02", {"0"}, 0);
    Add(std::make_unique<CInput>(), "I03", {"0"}, 0);
    // The blocks form one chain (each drives the first input of the next; I02 and I03 feed the
    // other inputs) so that every output drives something; a block without inputs hands the
    // chain's signal to a marker instead.
    int nBlock = 0;
    int nMarker = 0;
    std::string previous = "I01";
    const auto chain = [&](std::unique_ptr<CItemBase> p, std::vector<std::string> outputs, int nInputs) -> CItemBase & {
        ++nBlock;
        const std::string name = std::string(nBlock < 10 ? "B0" : "B") + std::to_string(nBlock);
        CItemBase &item = Add(std::move(p), name, std::move(outputs), nInputs);
        if (nInputs == 0) {
            const std::string marker = "M0" + std::to_string(++nMarker);
            Add(std::make_unique<CMarker>(), marker, {"0"}, 1);
            Wire(previous, marker, 1);
        } else {
            Wire(previous, name, 1);
        }
        for (int k = 2; k <= nInputs; ++k)
            Wire("I0" + std::to_string(k), name, k);
        previous = name;
        return item;
    };
    chain(std::make_unique<CAnd>(), {"0"}, 3);
    chain(std::make_unique<CAndEdge>(), {"0"}, 3);
    chain(std::make_unique<CNAnd>(), {"0"}, 3);
    chain(std::make_unique<CNAndEdge>(), {"0"}, 3);
    chain(std::make_unique<COR>(), {"0"}, 3);
    chain(std::make_unique<CNOR>(), {"0"}, 3);
    chain(std::make_unique<CXOR>(), {"0"}, 2);
    chain(std::make_unique<CRSTrigger>(), {"0"}, 2);
    chain(std::make_unique<CNOT>(), {"0"}, 1);
    chain(std::make_unique<CPulse>(), {"0"}, 1);
    const float kTimerPresets[] = {12.34f, 99.9f, 9999.0f, 5.0f, 0.01f, 0.5f, 42.0f};
    for (int mode = 0; mode <= 6; ++mode) {
        // Only the pins in use: the presets are the block's own, not fed.
        auto &t = dynamic_cast<CTimer &>(chain(std::make_unique<CTimer>(),
                                               mode == 6 ? std::vector<std::string>{"0", "1", "2"}
                                                         : std::vector<std::string>{"0", "1"},
                                               1));
        t.m_nMode = mode;
        t.m_nNumber = mode + 1;
        t.m_nNumber2 = 8;
        t.m_nTimeBase1 = mode % 4;
        t.m_fPreset1 = kTimerPresets[mode];
        t.m_nTimeBase2 = 2;
        t.m_fPreset2 = 125.0f;
    }
    for (int mode = 0; mode <= 7; ++mode) {
        // A high-speed counter (modes 6 and 7) counts a high-speed input of its own.
        auto &c = dynamic_cast<CCounter &>(chain(std::make_unique<CCounter>(), {"0", "1"}, mode >= 6 ? 0 : 2));
        c.m_nMode = mode;
        c.m_nNumber = mode + 1;
        c.m_nPreset = 987654 - mode;
        c.m_fFixedTime = 12.34f;
        c.m_nUpper = 500000;
        c.m_nLower = 7;
    }
    for (int mode = 0; mode <= 2; ++mode) {
        auto &r = dynamic_cast<CRTC &>(chain(std::make_unique<CRTC>(), {"0"}, 1));
        r.m_nMode = mode;
        r.m_nNumber = mode + 1;
        r.m_nDayFrom = 1;
        r.m_nDayTo = 5 + mode % 2;
        commtest::SetClockTimesAndDates(r);
    }
    for (int mode = 0; mode <= 4; ++mode) {
        auto &g = dynamic_cast<CAnalogCompare &>(chain(std::make_unique<CAnalogCompare>(), {"0"}, 1));
        g.m_nMode = mode;
        g.m_nNumber = mode + 1;
        g.m_fRef = 4.56f + static_cast<float>(mode);
    }
    Add(std::make_unique<COutput>(), "Q01", {"0"}, 1);
    Wire(previous, "Q01", 1);
    m_view->RebuildOperandUsage();
    m_view->ResetUndoHistory();
    ASSERT_TRUE(m_view->CheckDiagram());

    std::map<std::string, std::string> written;
    for (int i = 0; i < m_view->m_items.GetCount(); ++i)
        written[m_view->m_items[i]->m_strName] = Parameters(*m_view->m_items[i]);
    const std::set<std::string> wiresWritten = Connections(m_view->m_pins);

    m_view->OnWriteProgram();
    ASSERT_TRUE(WaitIdle(30000));
    ASSERT_TRUE(m_bLastOk) << (m_messages.empty() ? "" : m_messages.back().toStdString());
    EXPECT_EQ(m_emu.Blocks().size(), static_cast<std::size_t>(nBlock));

    // Read back into an emptied project.
    m_view->m_items.RemoveAll();
    m_view->m_pins.RemoveAll();
    m_view->m_wires.RemoveAll();
    m_view->ResetUndoHistory();
    const int nEnded = m_nEnded;
    m_view->OnReadProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > nEnded && !m_view->m_bUploadPending; }, 30000));
    ASSERT_TRUE(WaitIdle(30000));
    ASSERT_TRUE(m_bLastOk) << m_view->Controller().m_strLastFailure.toStdString()
                           << (m_messages.empty() ? "" : m_messages.back().toStdString());
    std::map<std::string, std::string> read;
    for (int i = 0; i < m_view->m_items.GetCount(); ++i) {
        if (!IsJunctionName(m_view->m_items[i]->m_strName))
            read[m_view->m_items[i]->m_strName] = Parameters(*m_view->m_items[i]);
    }
    EXPECT_EQ(read, written);
    EXPECT_EQ(Connections(m_view->m_pins), wiresWritten);

}

TEST_F(ViewFixture, FailedUploadLeavesTheDiagramAndSaysWhy)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_doc.SetModifiedFlag(false);
    const int nUndo = m_view->m_undoItems.m_nCurrent;
    m_emu.InjectFault(emu::Fault::Refuse, 3, '3', "DR");
    m_view->OnReadProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded >= 2; }, 20000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(m_bLastOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B01", "B02", "High01", "I01", "Q01", "Q02"}));
    EXPECT_EQ(m_view->m_undoItems.m_nCurrent, nUndo);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_TRUE(Said(QStringLiteral("code 3")));
    EXPECT_FALSE(m_view->m_bUploadPending);
    EXPECT_TRUE(m_view->IsTimerSet(TIMER_CONNECTION));
}

namespace {

// Holds the layout's worker thread from Hold(): a layout handed to it then waits until Release(),
// so a test can act while a read's diagram is still being laid out.
class CHeldLayout
{
public:
    CHeldLayout() = default;
    ~CHeldLayout() { Release(); }
    CHeldLayout(const CHeldLayout &) = delete;
    CHeldLayout &operator=(const CHeldLayout &) = delete;
    void Hold()
    {
        CUploadLayout::Workers().start([this] { m_release.acquire(); });
        m_bHeld = true;
    }
    // Lets the held layout run and waits until it is through.
    void Release()
    {
        if (!std::exchange(m_bHeld, false))
            return;
        m_release.release();
        CUploadLayout::Workers().waitForDone();
    }

private:
    QSemaphore m_release;
    bool m_bHeld = false;
};

// Writes the timer program, then reads it back into the view with the workers held: true once
// every record is in and the layout has been handed over.
bool ReadUntilTheLayout(ViewFixture &f, CHeldLayout &workers, bool &bLayoutStarted)
{
    EXPECT_TRUE(f.Connect());
    f.BuildProgram();
    f.m_view->OnWriteProgram();
    if (!f.WaitIdle() || !f.m_bLastOk)
        return false;
    // The project no longer holds the controller's program.
    f.Add(std::make_unique<CInput>(), "I05", {"0"}, 0);
    f.m_view->ResetUndoHistory();
    f.m_doc.SetModifiedFlag(false);
    f.m_view->Controller().m_uploadLayoutStarted = [&bLayoutStarted] { bLayoutStarted = true; };
    workers.Hold();
    f.m_view->OnReadProgram();
    return PumpUntil([&] { return bLayoutStarted; }, 20000);
}

struct LayoutInterruption
{
    const char *name;
    std::function<void(ViewFixture &)> end; // what ends the read while its layout runs
    int nSaid;                              // the message that says so, 0 for none
};

class ReadEndedWhileLaidOut : public ViewFixture, public ::testing::WithParamInterface<LayoutInterruption>
{};

} // namespace

TEST_F(ViewFixture, ReadCompletesWithTheDiagramLaidOutWhileTheWindowGoesOn)
{
    CHeldLayout workers;
    bool bLayoutStarted = false;
    ASSERT_TRUE(ReadUntilTheLayout(*this, workers, bLayoutStarted));
    const int nEnded = m_nEnded;
    // The window's loop runs while the layout is held; the project has not changed yet.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(m_nEnded, nEnded);
    EXPECT_TRUE(m_view->Controller().IsBusy());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(Names(), (std::vector<std::string>{"B01", "B02", "High01", "I01", "I05", "Q01", "Q02"}));

    workers.Release();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > nEnded; }, 20000));
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(m_bLastOk) << m_view->Controller().m_strLastFailure.toStdString();
    ASSERT_EQ(Names(), (std::vector<std::string>{"B01", "B02", "High01", "I01", "Q01", "Q02"}));
    EXPECT_EQ(m_view->m_wires.GetCount(), 6);
    // Laid out: no two blocks on one spot, each input left of the blocks it drives.
    std::set<std::pair<int, int>> spots;
    for (int i = 0; i < m_view->m_items.GetCount(); ++i)
        spots.emplace(m_view->m_items[i]->m_nX, m_view->m_items[i]->m_nY);
    EXPECT_EQ(spots.size(), 6u);
    const auto x = [this](const char *name) { return m_view->m_items[m_view->m_items.FindByName(name)]->m_nX; };
    EXPECT_LT(x("I01"), x("B01"));
    EXPECT_LT(x("B01"), x("Q01"));
    EXPECT_LT(x("B02"), x("Q02"));
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_P(ReadEndedWhileLaidOut, LeavesTheProjectAsItWas)
{
    CHeldLayout workers;
    bool bLayoutStarted = false;
    ASSERT_TRUE(ReadUntilTheLayout(*this, workers, bLayoutStarted));
    const std::vector<std::string> before = Names();
    const int nUndo = m_view->m_undoItems.m_nCurrent;

    GetParam().end(*this);
    workers.Release();
    if (!m_view) {
        // Nothing reaches the controller that has gone with its view.
        PumpUntil([] { return false; }, 100);
        EXPECT_FALSE(m_doc.IsModified());
        return;
    }
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(m_view->m_undoItems.m_nCurrent, nUndo);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_bLastOk);
    EXPECT_FALSE(m_view->m_bUploadPending);
    if (GetParam().nSaid != 0) {
        EXPECT_TRUE(Counted(GetParam().nSaid));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Read, ReadEndedWhileLaidOut,
    ::testing::Values(
        LayoutInterruption{"Cancelled", [](ViewFixture &f) { f.m_view->Controller().CancelTransfer(); },
                           IDS_READ_FAILED},
        LayoutInterruption{"PortClosed", [](ViewFixture &f) { f.m_view->Controller().Disconnect(); }, 0},
        LayoutInterruption{"ViewClosed", [](ViewFixture &f) { f.m_view.reset(); }, 0}),
    [](const ::testing::TestParamInfo<LayoutInterruption> &info) { return std::string(info.param.name); });

TEST_F(ViewFixture, DownloadRefusesWhatCouldNotBeReadBackBeforeSendingAnything)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    auto &timer = dynamic_cast<CTimer &>(*m_view->m_items[m_view->m_items.FindByName("B02")]);
    const auto refused = [&](const char *block) {
        m_messages.clear();
        m_emu.ClearLog();
        m_view->OnWriteProgram();
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(m_bLastOk);
        EXPECT_TRUE(Said(QString::fromLatin1(block))) << (m_messages.empty() ? "" : m_messages.back().toStdString());
        // The connection poll may ask for the clock meanwhile; nothing of the write went out.
        for (const emu::LogEntry &e : m_emu.Log()) {
            if (e.bFromHost && e.bytes.size() > 6) {
                EXPECT_EQ(e.bytes.substr(5, 2), "BR") << block;
            }
        }
        EXPECT_TRUE(m_emu.Blocks().empty());
    };
    timer.m_nNumber = 16; // no record carries it
    refused("B02");
    timer.m_nNumber = 5; // the model has four timers
    refused("B02");
    timer.m_nNumber = 2;
    // An analog input on an on/off input.
    Add(std::make_unique<CAinput>(), "Ai01", {"0"}, 0);
    Add(std::make_unique<COR>(), "B03", {"0"}, 3);
    Wire("Ai01", "B03", 1);
    Wire("I01", "B03", 2);
    Wire("I01", "B03", 3);
    Add(std::make_unique<COutput>(), "Q03", {"0"}, 1);
    Wire("B03", "Q03", 1);
    m_view->RebuildOperandUsage();
    refused("B03");
}

// A diagram that cannot run is refused before anything is sent, with the message that names the
// block at fault and what it lacks, as the front panel's refusal does.
TEST_F(ViewFixture, AWriteOfAnIncompleteDiagramNamesTheBlockAtFault)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    ASSERT_TRUE(m_view->CheckDiagram());
    struct Case
    {
        const char *block;
        int type;
        int message;
    };
    const Case cases[] = {{"Q03", ITEM_OUTPUT, IDS_CHECK_NO_INPUT}, {"I03", ITEM_INPUT, IDS_CHECK_DRIVES_NOTHING}};
    for (const Case &c : cases) {
        if (c.type == ITEM_INPUT)
            Add(std::make_unique<CInput>(), c.block, {"0"}, 0);
        else
            Add(std::make_unique<COutput>(), c.block, {"0"}, 1);
        m_view->RebuildOperandUsage();
        m_messages.clear();
        m_ids.clear();
        m_emu.ClearLog();
        m_view->OnWriteProgram();
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(m_bLastOk) << c.block;
        EXPECT_EQ(m_ids, std::vector<int>{c.message}) << c.block;
        ASSERT_EQ(m_messages.size(), 1u) << c.block;
        EXPECT_EQ(m_messages.front(), app::LoadString(c.message).arg(c.block)) << c.block;
        for (const emu::LogEntry &e : m_emu.Log()) {
            if (e.bFromHost && e.bytes.size() > 6) {
                EXPECT_EQ(e.bytes.substr(5, 2), "BR") << c.block;
            }
        }
        EXPECT_TRUE(m_emu.Blocks().empty());
        m_view->m_items.RemoveAt(m_view->m_items.FindByName(c.block));
        m_view->RebuildOperandUsage();
    }
}

TEST_F(ViewFixture, RefusedRecordEndsTheDownloadWithTheControllersText)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "DW");
    m_view->OnWriteProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded >= 2; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(m_bLastOk);
    EXPECT_TRUE(Said(QStringLiteral("code 4")));
    EXPECT_TRUE(Said(QStringLiteral("incomplete program")));
    EXPECT_FALSE(m_view->m_bDownloadPending);
    EXPECT_TRUE(m_view->m_bPortOpen);
    // Neither the refused record nor anything after it was stored.
    EXPECT_TRUE(m_emu.Blocks().empty());
}

TEST_F(ViewFixture, OnlineFollowsTheControllerAndStopEndsIt)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_bConfirm = false; // keep the diagram, no program read
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0; }));
    EXPECT_TRUE(m_emu.Running());
    m_emu.SetIo('I', 1, 1);
    m_emu.SetIo('Q', 1, 1);
    // Block 2's state is the second bit of the first character of the block area.
    m_emu.SetIo('B', 2, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_sim.m_ioI[0] == 1 && m_view->m_sim.m_ioQ[0] == 1; }));
    EXPECT_EQ(m_view->m_items[m_view->m_items.FindByName("I01")]->m_nState, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_items[m_view->m_items.FindByName("B02")]->m_nState == 1; }));
    EXPECT_EQ(m_view->m_items[m_view->m_items.FindByName("B01")]->m_nState, 0);
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return !m_emu.Running(); }));
    EXPECT_FALSE(m_view->m_bOnline);
    EXPECT_EQ(m_view->m_sim.m_ioI[0], 0);
    EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kBlockPoll));
    EXPECT_TRUE(m_view->m_bPortOpen);
}

TEST(OnlineMenus, TheEditingAndDrawingMenusByTheirPlaceOnTheBar)
{
    EXPECT_EQ(comm::OnlineMenuPositions(6), (std::array<int, 2>{4, 0}));
    // A maximised project window puts its own menu in front.
    EXPECT_EQ(comm::OnlineMenuPositions(7), (std::array<int, 2>{5, 1}));
}

TEST_F(ViewFixture, OnlineTurnsTheMenusOffAndShowsTheIoPanelLeavingUndoesBoth)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_bConfirm = false;
    m_view->OnOnline();
    EXPECT_FALSE(m_bMenusEnabled) << "off before the first exchange";
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0; }));
    EXPECT_FALSE(m_bMenusEnabled);
    ASSERT_NE(m_view->m_pIOSimDlg, nullptr);
    EXPECT_TRUE(m_view->m_pIOSimDlg->isVisible());
    m_view->OnLeaveOnline();
    EXPECT_TRUE(m_bMenusEnabled);
    EXPECT_EQ(m_view->m_pIOSimDlg, nullptr);
    EXPECT_TRUE(m_emu.Running()) << "leaving without stopping";
}

TEST_F(ViewFixture, OnlineOnTheFrontPanelGoesToTheMainMenuAndBlinksSlower)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_view->OnPanelView();
    ASSERT_TRUE(m_view->m_bPanelMode);
    CFrontPanel &panel = m_view->m_panel;
    // A settings page of the menu, mid-way.
    panel.m_nLcdScreen = 2;
    panel.m_nLcdMenuPage = 5;
    panel.m_nLcdCursor = 40;
    panel.m_nLcdMenuTop = 3;
    panel.m_bHmiKeyMode = 1;
    m_bConfirm = false;
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0; }));
    EXPECT_EQ(panel.m_nLcdMenuPage, 0);
    EXPECT_EQ(panel.m_nLcdCursor, 0);
    EXPECT_EQ(panel.m_nLcdMenuTop, 0);
    EXPECT_EQ(panel.m_nCursorGlyph, lcd::kMenuMarker);
    EXPECT_EQ(panel.m_bHmiKeyMode, 0);
    EXPECT_EQ(panel.m_nPanelEditState, 0);
    EXPECT_EQ(m_view->TimerPeriod(viewtimers::kLcdBlink), 700);
    // The front panel has terminals of its own: the I/O panel waits hidden.
    ASSERT_NE(m_view->m_pIOSimDlg, nullptr);
    EXPECT_FALSE(m_view->m_pIOSimDlg->isVisible());

    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return !m_emu.Running(); }));
    EXPECT_TRUE(m_bMenusEnabled);
    EXPECT_EQ(m_view->m_pIOSimDlg, nullptr);
}

TEST_F(ViewFixture, RefusedOnlineSwitchLeavesTheConnectionAsItWas)
{
    ASSERT_TRUE(Connect());
    m_emu.InjectFault(emu::Fault::Refuse, 3, '5', "SR");
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded >= 2; }));
    EXPECT_FALSE(m_view->m_bOnline);
    EXPECT_TRUE(m_view->IsTimerSet(TIMER_CONNECTION));
    EXPECT_TRUE(Said(QStringLiteral("code 5")));
    EXPECT_TRUE(m_view->CommandStateOf(ID_ONLINE)->enabled);
    EXPECT_TRUE(m_bMenusEnabled);
}

TEST_F(ViewFixture, UnpluggedAdapterMidTransferEndsItWithAMessage)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_emu.SetPacing(true);
    m_view->OnWriteProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_emu.Requests() > 12; }));
    const std::string path = m_emu.SlavePath();
    // The adapter goes: the terminal is closed under the program.
    m_pEmu.reset();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(m_bLastOk);
    EXPECT_TRUE(Said(QStringLiteral("unplugged")));
    // The failed port is named with its device: several adapters may be plugged in.
    EXPECT_TRUE(Said(QStringLiteral("COM1 (%1)").arg(QString::fromStdString(path))));
    EXPECT_FALSE(Said(QStringLiteral("diagram has errors")));
    EXPECT_FALSE(m_view->m_bPortOpen);
    EXPECT_FALSE(m_view->m_bDownloadPending);
}

TEST_F(ViewFixture, PasswordCommandSetsAPasswordThenOffersToChangeIt)
{
    // The password a save writes is the view's.
    m_doc.AttachView(m_view.get(), nullptr);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(m_view->CommandStateOf(ID_PASSWORD)->enabled);
    ASSERT_TRUE(m_view->OnCommand(ID_PASSWORD));
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_dlgSetPassword != nullptr; }));
    EXPECT_EQ(m_view->m_dlgChangePassword, nullptr);
    EXPECT_TRUE(m_view->m_dlgSetPassword->isVisible());
    EXPECT_FALSE(m_doc.IsModified()) << "an open dialog changes nothing";
    m_view->m_dlgSetPassword->Edit()->setText(QStringLiteral("1234"));
    m_view->m_dlgSetPassword->OnOK();
    // The project takes the password once the controller's reply says it has it.
    ASSERT_TRUE(PumpUntil([&] { return m_emu.Password() == 1234 && m_view->m_nPassword == 1234; }));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    EXPECT_TRUE(m_doc.IsModified());

    // The controller now has one: the same command opens the change dialog instead.
    ASSERT_TRUE(m_view->OnCommand(ID_PASSWORD));
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_dlgChangePassword != nullptr; }));
    EXPECT_EQ(m_view->m_dlgSetPassword, nullptr);
    EXPECT_TRUE(m_view->m_dlgChangePassword->isVisible());
    // Cancelled, it leaves the project as it was.
    m_doc.SetModifiedFlag(false);
    m_view->m_dlgChangePassword->reject();
    EXPECT_FALSE(m_doc.IsModified());
    m_doc.AttachView(nullptr, nullptr);
}

TEST_F(ViewFixture, PasswordCommandIsOffWithoutALinkAndAFailedReadOpensNothing)
{
    EXPECT_FALSE(m_view->CommandStateOf(ID_PASSWORD)->enabled);
    ASSERT_TRUE(Connect());
    m_emu.InjectFault(emu::Fault::Refuse, 3, '2', "MR");
    m_view->OnPassword();
    ASSERT_TRUE(PumpUntil([&] { return !m_messages.empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    EXPECT_EQ(m_view->m_dlgSetPassword, nullptr);
    EXPECT_EQ(m_view->m_dlgChangePassword, nullptr);
}

TEST_F(ViewFixture, ClockCommandOpensTheControllersClockWhileConnected)
{
    // Without a link the command only leaves simulation.
    m_view->OnCommand(ID_SET_CLOCK);
    EXPECT_EQ(m_view->m_dlgSetClock, nullptr);
    m_emu.SetClock(emu::ClockState{2, 7, 45, 25, 11, 20});
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(m_view->OnCommand(ID_SET_CLOCK));
    ASSERT_NE(m_view->m_dlgSetClock, nullptr);
    EXPECT_TRUE(m_view->m_dlgSetClock->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_dlgSetClock->m_bRead; }));
    EXPECT_EQ(g_nClockMonth, 11);
    EXPECT_EQ(g_nClockDay, 20);
    EXPECT_EQ(m_view->m_dlgSetClock->Field(IDC_CLOCK_HOUR)->text(), QStringLiteral("7"));
}

TEST_F(ViewFixture, ClockSwitchesFollowTheControllersClockWhileTheLinkIsOpen)
{
    m_emu.SetClock(emu::ClockState{4, 9, 15, 26, 3, 12});
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_sim.m_controllerClock.has_value(); }));
    const CLocalTime t = *m_view->m_sim.m_controllerClock;
    EXPECT_EQ(t.nYear, 26);
    EXPECT_EQ(t.nMonth, 3);
    EXPECT_EQ(t.nDay, 12);
    EXPECT_EQ(t.nWeekday, 4);
    EXPECT_EQ(t.nHour, 9);
    EXPECT_EQ(t.nMinute, 15);
    m_emu.SetClock(emu::ClockState{5, 10, 0, 26, 3, 13});
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_sim.m_controllerClock->nDay == 13; }));
    m_view->Controller().Disconnect();
    EXPECT_FALSE(m_view->m_sim.m_controllerClock.has_value());
}

TEST_F(ViewFixture, MonitoringFollowsTheControllersValuesAndParameters)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndWriteProgram());
    auto &t = dynamic_cast<CTimer &>(*m_view->m_items[m_view->m_items.FindByName("B02")]);
    // The controller holds 3.5 s; the diagram shows something else until the status poll.
    t.m_fPreset1 = 1.0f;
    m_bConfirm = false;
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0; }));
    m_view->KillAllTimers(); // the polls run when the test says so

    // Time base 1 (tenths): 123 on the controller is 12.3 s.
    m_emu.SetLive('T', 2, 123);
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    m_view->Controller().OnTimer(viewtimers::kBlockPoll);
    ASSERT_TRUE(PumpUntil([&] { return t.ShownCurrent1() > 12.0f; }));
    EXPECT_NEAR(t.ShownCurrent1(), 12.3f, 1e-4);

    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    m_emu.ClearLog();
    m_view->Controller().OnTimer(viewtimers::kStatusPoll);
    ASSERT_TRUE(PumpUntil([&] { return t.m_fPreset1 > 3.0f; }));
    EXPECT_FLOAT_EQ(t.m_fPreset1, 3.5f);
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    int nBlockReads = 0;
    for (const auto &e : m_emu.Log())
        nBlockReads += e.bFromHost && e.bytes.find("DRB02") != std::string::npos ? 1 : 0;
    EXPECT_EQ(nBlockReads, 1);

    // A password closes the records: the preset stays as the diagram has it, nothing is asked.
    m_emu.SetPassword(42);
    t.m_fPreset1 = 2.0f;
    m_emu.ClearLog();
    m_view->Controller().OnTimer(viewtimers::kStatusPoll);
    ASSERT_TRUE(PumpUntil([&] { return m_view->Controller().m_bPasswordSet; }));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    EXPECT_FLOAT_EQ(t.m_fPreset1, 2.0f);
    for (const auto &e : m_emu.Log())
        EXPECT_EQ(e.bytes.find("DRB"), std::string::npos);
}

TEST_F(ViewFixture, LiveMarkerWriteReachesTheControllerAndAFailedOneIsSaidWhileThePollGoesOn)
{
    ASSERT_TRUE(Connect());
    m_view->WriteBitToDevice("M03", 1);
    ASSERT_TRUE(PumpUntil([&] { return m_emu.Io('M', 3) == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    EXPECT_TRUE(m_view->IsTimerSet(TIMER_CONNECTION));

    // Marker 16 is not one the controller has: refused and said, and the connection poll runs on
    // (monitoring must not stop behind a view that still shows the link).
    m_view->WriteBitToDevice("M0G", 1);
    ASSERT_TRUE(PumpUntil([&] { return !m_messages.empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    EXPECT_TRUE(m_view->IsTimerSet(TIMER_CONNECTION));
    EXPECT_TRUE(Said(QStringLiteral("code 4")));
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(ViewFixture, OnlineTheHomeScreenShowsTheHmiMessageTheControllerSwitchesOn)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    Add(std::make_unique<CHMI>(), "H01", {"0"}, 1);
    m_view->m_panel.m_nLcdScreen = 1;
    m_bConfirm = false;
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0; }));
    EXPECT_EQ(m_view->m_panel.m_nHmiCount, 0);
    m_emu.SetIo('H', 1, 1);
    EXPECT_TRUE(PumpUntil([&] { return m_view->m_panel.m_nHmiCount == 1; }));
    EXPECT_EQ(m_view->m_panel.m_nHmiScreen, 1);
    m_emu.SetIo('H', 1, 0);
    EXPECT_TRUE(PumpUntil([&] { return m_view->m_panel.m_nHmiCount == 0; }));
    m_view->DestroySimulationPanels();
}

TEST_F(ViewFixture, MarkerClickedOnTheIoPanelWhileOnlineReachesTheController)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    Add(std::make_unique<CMarker>(), "M03", {"0"}, 1);
    m_bConfirm = false; // keep the diagram, no program read
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0; }));
    // Going online shows the I/O panel.
    ASSERT_NE(m_view->m_pIOSimDlg, nullptr);
    auto *button = qobject_cast<QAbstractButton *>(m_view->m_pIOSimDlg->Control(IDC_IOSIM_M_FIRST + 2));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(PumpUntil([&] { return m_emu.Io('M', 3) == 1; }));
    m_view->DestroySimulationPanels();
}

TEST_F(ViewFixture, LiveParameterWriteReachesTheControllersRecord)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndWriteProgram());
    ASSERT_EQ(m_emu.Blocks().count(2), 1u);
    const std::string before = m_emu.Blocks().at(2);
    auto &t = dynamic_cast<CTimer &>(*m_view->m_items[m_view->m_items.FindByName("B02")]);
    t.m_fPreset1 = 2.5f;
    m_view->WriteParamToDevice(t, 2, 0, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_emu.Blocks().at(2) != before; }));
    // The record keeps tenths (time base 1): 2.5 s is 25 where 3.5 s was 35.
    const std::string after = m_emu.Blocks().at(2);
    EXPECT_NE(after.find("00025"), std::string::npos) << after;
    EXPECT_NE(before.find("00035"), std::string::npos) << before;
}

TEST_F(ViewFixture, FailedOnlineSwitchesLeaveMenusAndTimersOffline)
{
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        bool bPasswordAsked;
    };
    const std::vector<Case> cases = {
        {"password refused",
         [this] {
             m_emu.SetPassword(42);
             m_bConfirm = true; // read the program first: the password is asked for
         },
         true},
        // Last: refusals it did not use stay injected.
        {"MR refused", [this] { m_emu.InjectFault(emu::Fault::Refuse, 3, '5', "MR"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Connect());
        m_messages.clear();
        const int before = m_nEnded;
        c.arrange();
        {
            // The password dialog, if it comes, is cancelled.
            platform::ScopedDialogScript script;
            if (c.bPasswordAsked)
                script.Reject();
            m_view->OnOnline();
            ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before; }));
        }
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(m_view->m_bOnline);
        EXPECT_FALSE(m_view->m_bUploadPending);
        EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kBlockPoll));
        EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kStatusPoll));
        EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kGoOnline));
        EXPECT_TRUE(m_view->IsTimerSet(TIMER_CONNECTION));
        EXPECT_TRUE(m_view->CommandStateOf(ID_ONLINE)->enabled);
        EXPECT_FALSE(m_view->CommandStateOf(ID_ONLINE)->checked);
        EXPECT_FALSE(m_messages.empty());
        m_emu.SetPassword(0);
        m_view->Controller().Disconnect();
    }
}

TEST_F(ViewFixture, UnsupportedModelCodeClosesThePortAndSaysWhichCode)
{
    m_emu.SetModelCode(0x3E);
    EXPECT_FALSE(Connect());
    EXPECT_TRUE(Said(QStringLiteral("model code")));
    EXPECT_FALSE(m_view->m_bPortOpen);
    EXPECT_FALSE(CProtocol::Port().IsOpen());
    EXPECT_FALSE(m_view->IsTimerSet(TIMER_CONNECTION));
    EXPECT_TRUE(m_view->CommandStateOf(ID_CONNECT)->enabled);
}

TEST_F(ViewFixture, PortTheUserMayNotOpenNamesTheSerialGroup)
{
    // The system refuses the device as it refuses a user outside the serial group.
    const commtest::ScopedRefusingDevices refusing(EACCES);
    // The port says it, once, naming the port and its device.
    CSerialPort::s_showMessage = [this](const QString &text) { m_messages.push_back(text); };
    const bool bConnected = Connect();
    CSerialPort::s_showMessage = nullptr;
    EXPECT_FALSE(bConnected);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(Said(QStringLiteral("permission denied")));
    EXPECT_TRUE(Said(QStringLiteral("dialout")));
    EXPECT_TRUE(Said(QStringLiteral("COM1 (%1)").arg(QString::fromStdString(m_emu.SlavePath()))));
    EXPECT_FALSE(m_view->m_bPortOpen);
    EXPECT_FALSE(CProtocol::Port().IsOpen());
}

// ---- every workflow against every line fault ----------------------------------------------------
//
// Whatever goes wrong on the line, a workflow ends within its time, never reports a success it did
// not have, says what failed, and leaves the view as it was before it started (menus, timers,
// panels; the diagram for a read).

namespace {

enum class LineFault
{
    Silence,
    Garble,
    BadChecksum,
    Refusal,
    SlowReply,
    DroppedReply,
    DeviceClosed,
};

const char *LineFaultName(LineFault f)
{
    switch (f) {
    case LineFault::Silence: return "Silence";
    case LineFault::Garble: return "Garble";
    case LineFault::BadChecksum: return "BadChecksum";
    case LineFault::Refusal: return "Refusal";
    case LineFault::SlowReply: return "SlowReply";
    case LineFault::DroppedReply: return "DroppedReply";
    case LineFault::DeviceClosed: return "DeviceClosed";
    }
    return "";
}

class WorkflowFaults;

struct WorkflowCase
{
    const char *name;
    // The command letters the fault hits ("" every reply).
    const char *letters;
    std::function<void(WorkflowFaults &)> prepare;
    std::function<void(WorkflowFaults &)> start;
    // The workflow has ended (the fixture waits for it with a deadline).
    std::function<bool(WorkflowFaults &)> ended;
    // The workflow reports success.
    std::function<bool(WorkflowFaults &)> succeeded;
    // The state a failed run must leave.
    std::function<void(WorkflowFaults &)> check;
};

class WorkflowFaults : public ViewFixture,
                       public ::testing::WithParamInterface<std::tuple<WorkflowCase, LineFault>>
{
public:
    void TearDown() override
    {
        m_pClockOrSetup.reset();
        m_script.reset();
        ViewFixture::TearDown();
    }
    void Inject(LineFault fault, const char *letters)
    {
        constexpr int kAlways = 1000;
        switch (fault) {
        case LineFault::Silence: m_emu.InjectFault(emu::Fault::Silence, kAlways, '1', letters); break;
        case LineFault::Garble: m_emu.InjectFault(emu::Fault::Garble, kAlways, '1', letters); break;
        case LineFault::BadChecksum: m_emu.InjectFault(emu::Fault::BadChecksum, kAlways, '1', letters); break;
        case LineFault::Refusal: m_emu.InjectFault(emu::Fault::Refuse, kAlways, '4', letters); break;
        case LineFault::SlowReply: m_emu.InjectFault(emu::Fault::Slow, kAlways, '1', letters); break;
        case LineFault::DroppedReply: m_emu.DropEveryNth(1); break;
        case LineFault::DeviceClosed: break;
        }
    }
    bool Idle()
    {
        return !m_view->m_bDownloadPending && !m_view->m_bUploadPending && !m_view->Controller().IsBusy() &&
               !m_view->IsTimerSet(TIMER_UPLOAD) && !m_view->IsTimerSet(TIMER_DOWNLOAD);
    }
    void GoOnline()
    {
        BuildProgram();
        Add(std::make_unique<CMarker>(), "M03", {"0"}, 1);
        m_bConfirm = false;
        m_view->OnOnline();
        ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0 && !m_view->Controller().IsBusy(); }));
    }
    void Download()
    {
        const int before = m_nEnded;
        m_view->OnWriteProgram();
        ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before && Idle(); }, 20000));
        ASSERT_TRUE(m_bLastOk);
    }

    std::optional<platform::ScopedDialogScript> m_script;
    std::unique_ptr<CDeviceDialog> m_pClockOrSetup;
    std::vector<std::string> m_namesBefore;
    int m_nUndoBefore = 0;
    int m_nEndedBefore = 0;
    std::string m_strBefore;
};

bool DialogFailed(WorkflowFaults &f, const CDeviceDialog *dlg)
{
    return dlg && !dlg->IsBusy() && !f.m_view->Controller().IsBusy() && !f.m_messages.empty();
}

const WorkflowCase kWorkflows[] = {
    {"Connect", "MR", [](WorkflowFaults &) {},
     [](WorkflowFaults &f) {
         f.m_script.emplace();
         f.m_script->Accept();
         f.m_view->OnConnect();
     },
     [](WorkflowFaults &f) { return f.m_nEnded > 0 && !f.m_view->Controller().IsBusy(); },
     [](WorkflowFaults &f) { return f.m_bLastOk; },
     [](WorkflowFaults &f) {
         EXPECT_FALSE(f.m_view->m_bPortOpen);
         EXPECT_FALSE(CProtocol::Port().IsOpen());
         EXPECT_FALSE(f.m_view->IsTimerSet(TIMER_CONNECTION));
     }},
    {"Download", "DW",
     [](WorkflowFaults &f) {
         ASSERT_TRUE(f.Connect());
         f.BuildProgram();
         f.m_nEndedBefore = f.m_nEnded;
     },
     [](WorkflowFaults &f) { f.m_view->OnWriteProgram(); },
     [](WorkflowFaults &f) { return f.m_nEnded > f.m_nEndedBefore && f.Idle(); },
     [](WorkflowFaults &f) { return f.m_bLastOk; },
     [](WorkflowFaults &f) {
         EXPECT_FALSE(f.m_view->m_bDownloadPending);
         EXPECT_EQ(f.m_view->m_pProgressDlg && f.m_view->m_pProgressDlg->isVisible(), false);
     }},
    {"Upload", "DR",
     [](WorkflowFaults &f) {
         ASSERT_TRUE(f.Connect());
         f.BuildProgram();
         f.Download();
         f.m_doc.SetModifiedFlag(false);
         f.m_namesBefore = f.Names();
         f.m_nUndoBefore = f.m_view->m_undoItems.m_nCurrent;
         f.m_nEndedBefore = f.m_nEnded;
     },
     [](WorkflowFaults &f) { f.m_view->OnReadProgram(); },
     [](WorkflowFaults &f) { return f.m_nEnded > f.m_nEndedBefore && f.Idle(); },
     [](WorkflowFaults &f) { return f.m_bLastOk; },
     [](WorkflowFaults &f) {
         EXPECT_EQ(f.Names(), f.m_namesBefore);
         EXPECT_EQ(f.m_view->m_undoItems.m_nCurrent, f.m_nUndoBefore);
         EXPECT_FALSE(f.m_doc.IsModified());
         EXPECT_FALSE(f.m_view->m_bUploadPending);
     }},
    {"Password", "PA",
     [](WorkflowFaults &f) {
         ASSERT_TRUE(f.Connect());
         ASSERT_TRUE(f.m_view->OnCommand(ID_PASSWORD));
         ASSERT_TRUE(PumpUntil([&] { return f.m_view->m_dlgSetPassword != nullptr && !f.m_view->Controller().IsBusy(); }));
         f.m_view->m_dlgSetPassword->Edit()->setText(QStringLiteral("1234"));
     },
     [](WorkflowFaults &f) { f.m_view->m_dlgSetPassword->OnOK(); },
     [](WorkflowFaults &f) { return DialogFailed(f, f.m_view->m_dlgSetPassword.get()) || !f.m_view->m_dlgSetPassword; },
     [](WorkflowFaults &f) { return !f.m_view->m_dlgSetPassword || !f.m_view->m_dlgSetPassword->isVisible(); },
     [](WorkflowFaults &f) {
         // The project keeps the password the controller has.
         EXPECT_EQ(f.m_view->m_nPassword, 0);
     }},
    {"Clock", "BW",
     [](WorkflowFaults &f) {
         ASSERT_TRUE(f.Connect());
         ASSERT_TRUE(f.m_view->OnCommand(ID_SET_CLOCK));
         ASSERT_NE(f.m_view->m_dlgSetClock, nullptr);
         ASSERT_TRUE(PumpUntil([&] { return f.m_view->m_dlgSetClock->m_bRead && !f.m_view->m_dlgSetClock->IsBusy(); }));
         f.m_view->m_dlgSetClock->Field(IDC_CLOCK_HOUR)->setText(QStringLiteral("3"));
     },
     [](WorkflowFaults &f) { f.m_view->m_dlgSetClock->OnOK(); },
     [](WorkflowFaults &f) { return DialogFailed(f, f.m_view->m_dlgSetClock.get()) || !f.m_view->m_dlgSetClock; },
     [](WorkflowFaults &f) { return !f.m_view->m_dlgSetClock || f.m_view->m_dlgSetClock->result() == QDialog::Accepted; },
     [](WorkflowFaults &f) { EXPECT_TRUE(f.m_view->m_dlgSetClock->isVisible()); }},
    {"Monitoring", "CR",
     [](WorkflowFaults &f) {
         ASSERT_TRUE(f.Connect());
         f.GoOnline();
     },
     [](WorkflowFaults &) {},
     [](WorkflowFaults &f) { return !f.m_messages.empty() && !f.m_view->Controller().IsBusy(); },
     [](WorkflowFaults &) { return false; },
     [](WorkflowFaults &f) {
         // Said once, not on every tick, while the link lasts. A controller that answers nothing
         // at all is given up once a poll with retries has looked for it, which is said too.
         PumpFor(1500);
         const QString lost = platform::LoadResString(IDS_CONTROLLER_NOT_FOUND);
         EXPECT_LE(std::count_if(f.m_messages.begin(), f.m_messages.end(),
                                 [&lost](const QString &m) { return m != lost; }),
                   1);
         EXPECT_LE(std::count(f.m_messages.begin(), f.m_messages.end(), lost), 1);
         if (f.m_view->m_bPortOpen) {
             EXPECT_TRUE(f.m_view->IsTimerSet(TIMER_CONNECTION));
         }
         f.m_view->DestroySimulationPanels();
     }},
    {"LiveWrite", "PW",
     [](WorkflowFaults &f) {
         ASSERT_TRUE(f.Connect());
         f.BuildProgram();
         f.Download();
         dynamic_cast<CTimer &>(*f.m_view->m_items[f.m_view->m_items.FindByName("B02")]).m_fPreset1 = 2.5f;
     },
     [](WorkflowFaults &f) {
         auto &t = *f.m_view->m_items[f.m_view->m_items.FindByName("B02")];
         f.m_view->WriteParamToDevice(t, 2, 0, 0, 0);
     },
     [](WorkflowFaults &f) { return !f.m_messages.empty() && !f.m_view->Controller().IsBusy(); },
     [](WorkflowFaults &) { return false; },
     [](WorkflowFaults &f) {
         // A lost reply may follow a write the controller took: only what was said is checked,
         // and the connection poll going on.
         if (f.m_view->m_bPortOpen) {
             EXPECT_TRUE(f.m_view->IsTimerSet(TIMER_CONNECTION));
         }
     }},
    {"Settings", "SW",
     [](WorkflowFaults &f) {
         ASSERT_TRUE(f.Connect());
         f.m_pClockOrSetup = std::make_unique<CDeviceSetupDlg>(f.m_view.get(), f.m_view->DeviceLink());
         f.m_pClockOrSetup->show();
     },
     [](WorkflowFaults &f) { static_cast<CDeviceSetupDlg &>(*f.m_pClockOrSetup).OnOK(); },
     [](WorkflowFaults &f) { return DialogFailed(f, f.m_pClockOrSetup.get()); },
     [](WorkflowFaults &f) { return f.m_pClockOrSetup->result() == QDialog::Accepted; },
     [](WorkflowFaults &f) { EXPECT_TRUE(f.m_pClockOrSetup->isVisible()); }},
};

} // namespace

TEST_P(WorkflowFaults, EndWithinTheirTimeSayWhatFailedAndLeaveTheViewAsItWas)
{
    const WorkflowCase &w = std::get<0>(GetParam());
    const LineFault fault = std::get<1>(GetParam());
    w.prepare(*this);
    if (HasFatalFailure())
        return;
    m_messages.clear();
    Inject(fault, w.letters);
    w.start(*this);
    if (fault == LineFault::DeviceClosed) {
        // The adapter goes while the request is on its way.
        m_pEmu.reset();
    }
    const bool bEnded = PumpUntil([&] { return w.ended(*this); }, 15000);
    if (fault == LineFault::DeviceClosed)
        m_pEmu = std::make_unique<emu::CControllerEmulator>();
    ASSERT_TRUE(bEnded) << "no end within the deadline";
    EXPECT_FALSE(w.succeeded(*this));
    ASSERT_FALSE(m_messages.empty());
    if (fault == LineFault::Refusal) {
        EXPECT_TRUE(Said(QStringLiteral("code 4"))) << m_messages.back().toStdString();
    }
    if (!m_view->m_bOnline) {
        EXPECT_TRUE(m_bMenusEnabled);
        EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kBlockPoll));
        EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kStatusPoll));
        EXPECT_EQ(m_view->m_pIOSimDlg, nullptr);
    }
    if (!m_view->m_bPortOpen) {
        EXPECT_FALSE(m_view->IsTimerSet(TIMER_CONNECTION));
    }
    w.check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWorkflow, WorkflowFaults,
    ::testing::Combine(::testing::ValuesIn(kWorkflows),
                       ::testing::Values(LineFault::Silence, LineFault::Garble, LineFault::BadChecksum,
                                         LineFault::Refusal, LineFault::SlowReply, LineFault::DroppedReply,
                                         LineFault::DeviceClosed)),
    [](const ::testing::TestParamInfo<std::tuple<WorkflowCase, LineFault>> &info) {
        return std::string(std::get<0>(info.param).name) + "_" + LineFaultName(std::get<1>(info.param));
    });

// ---- faults that clear, refusals of one request, late replies -------------------------------------

namespace {

// Whether the controller received a request with these letters after one with the other letters.
bool SentAfter(const emu::CControllerEmulator &emu, const std::string &later, const std::string &earlier)
{
    bool seenEarlier = false;
    for (const emu::LogEntry &e : emu.Log()) {
        if (!e.bFromHost || e.bytes.size() < 7)
            continue;
        if (e.bytes.compare(5, earlier.size(), earlier) == 0)
            seenEarlier = true;
        else if (seenEarlier && e.bytes.compare(5, later.size(), later) == 0)
            return true;
    }
    return false;
}

struct SettingsRefusal
{
    const char *letters;
};

class RefusedSettingsOfAWrite : public ViewFixture, public ::testing::WithParamInterface<SettingsRefusal>
{
};

} // namespace

// The settings that go out after the clear may be refused: the program is written all the same,
// and the refusal is said.
TEST_P(RefusedSettingsOfAWrite, WriteTheProgramAndSayWhichSettingsWereNotTaken)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_ids.clear();
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', GetParam().letters);
    const int before = m_nEnded;
    m_view->OnWriteProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before; }, 20000)) << "the write never ended";
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(m_bLastOk);
    EXPECT_EQ(m_emu.Blocks().size(), 2u);
    EXPECT_EQ(m_ids, (std::vector<int>{IDS_SETTINGS_NOT_WRITTEN, IDS_PROGRAM_WRITTEN}));
}

INSTANTIATE_TEST_SUITE_P(Write, RefusedSettingsOfAWrite, ::testing::Values(SettingsRefusal{"SW"}, SettingsRefusal{"XW"}),
                         [](const ::testing::TestParamInfo<SettingsRefusal> &info) {
                             return std::string(info.param.letters);
                         });

TEST_F(ViewFixture, WriteThatStopsAfterTheClearSaysTheProgramIsIncomplete)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_ids.clear();
    // The controller goes quiet right after the clear and is not found again.
    m_emu.InjectFault(emu::Fault::Silence, 1000, '1', "SW");
    m_emu.InjectFault(emu::Fault::Silence, 1000, '1', "IR");
    m_emu.InjectFault(emu::Fault::Silence, 1000, '1', "XW");
    const int before = m_nEnded;
    m_view->OnWriteProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before; }, 20000)) << "the write never ended";
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(m_bLastOk);
    EXPECT_EQ(m_ids, (std::vector<int>{IDS_PROGRAM_WRITE_ENDED}));
    EXPECT_FALSE(m_view->m_bPortOpen);
}

TEST_F(ViewFixture, ClosingAConnectedProjectGivesThePortBack)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(CProtocol::Port().IsOpen());
    m_view.reset();
    EXPECT_FALSE(CProtocol::Port().IsOpen());
    m_view = std::make_unique<CQuillPCView>();
    m_view->SetDocument(&m_doc);
    Hook(*m_view);
    m_ids.clear();
    EXPECT_TRUE(Connect());
    EXPECT_FALSE(Counted(IDS_PORT_ALREADY_OPEN));
}

namespace {

struct RecoveredCase
{
    const char *name;
    const char *letters; // the request that goes unanswered
    int nSilent;         // 2: its own attempts recover; 3: the station check and the re-send do
    bool bRead;          // the read, else the write
};

class RecoveredTransfers : public ViewFixture, public ::testing::WithParamInterface<RecoveredCase>
{
};

} // namespace

// A controller that stops answering for a while and answers again: the transfer goes on and ends
// as written or read, never as cancelled.
TEST_P(RecoveredTransfers, EndAsIfNothingHappened)
{
    const RecoveredCase &c = GetParam();
    ASSERT_TRUE(Connect());
    BuildProgram();
    if (c.bRead) {
        m_view->OnWriteProgram();
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(m_bLastOk);
    }
    m_ids.clear();
    m_emu.InjectFault(emu::Fault::Silence, c.nSilent, '1', c.letters);
    const int before = m_nEnded;
    if (c.bRead)
        m_view->OnReadProgram();
    else
        m_view->OnWriteProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before && !m_view->m_bUploadPending; }, 30000));
    ASSERT_TRUE(WaitIdle(30000));
    EXPECT_TRUE(m_bLastOk) << m_view->Controller().m_strLastFailure.toStdString();
    EXPECT_FALSE(Counted(IDS_WRITE_CANCELLED));
    EXPECT_FALSE(Counted(IDS_READ_CANCELLED));
    EXPECT_EQ(m_emu.PendingFaults(), 0);
    if (c.bRead) {
        EXPECT_TRUE(m_ids.empty());
        EXPECT_EQ(Names(), (std::vector<std::string>{"B01", "B02", "High01", "I01", "Q01", "Q02"}));
    } else {
        EXPECT_EQ(m_ids, (std::vector<int>{IDS_PROGRAM_WRITTEN}));
        EXPECT_EQ(m_emu.Blocks().size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, RecoveredTransfers,
    ::testing::Values(RecoveredCase{"WriteAfterTwoSilentAttempts", "DW", 2, false},
                      RecoveredCase{"WriteAfterTheStationCheck", "DW", 3, false},
                      RecoveredCase{"ReadAfterTwoSilentAttempts", "DR", 2, true},
                      RecoveredCase{"ReadAfterTheStationCheck", "DR", 3, true}),
    [](const ::testing::TestParamInfo<RecoveredCase> &info) { return std::string(info.param.name); });

// The reads the controller may refuse are skipped, as the records they belong to are optional.
TEST_F(ViewFixture, RefusedOptionalReadsAreSkippedWithoutAWord)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndWriteProgram());
    m_view->m_items.RemoveAll();
    m_view->m_pins.RemoveAll();
    m_view->m_wires.RemoveAll();
    m_view->ResetUndoHistory();
    m_ids.clear();
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "AR");
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "XR");
    const int before = m_nEnded;
    m_view->OnReadProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before && !m_view->m_bUploadPending; }, 30000));
    ASSERT_TRUE(WaitIdle(30000));
    EXPECT_TRUE(m_bLastOk) << m_view->Controller().m_strLastFailure.toStdString();
    EXPECT_TRUE(m_ids.empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"B01", "B02", "High01", "I01", "Q01", "Q02"}));
}

// The identity and analog records may be refused: the write notes it and still ends with the
// password, the last record.
TEST_F(ViewFixture, RefusedIdAndAnalogRecordsAreNotedAndThePasswordStillGoesOut)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_ids.clear();
    m_emu.ClearLog();
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "IW");
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "AW");
    const int before = m_nEnded;
    m_view->OnWriteProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before; }, 20000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(m_bLastOk);
    EXPECT_EQ(m_ids, (std::vector<int>{IDS_PROGRAM_WRITTEN}));
    EXPECT_TRUE(SentAfter(m_emu, "PA", "AW"));
    EXPECT_TRUE(Said(platform::LoadResString(IDS_ANALOG_NOT_WRITTEN).section(QLatin1Char('%'), 0, 0)));
}

// A settings dialog's request waits for a running transfer, and its refusal is its own.
TEST_F(ViewFixture, ASettingsRequestWaitsForTheTransferAndItsRefusalLeavesItAlone)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_ids.clear();
    m_emu.ClearLog();
    m_emu.SetPacing(true);
    const int before = m_nEnded;
    m_view->OnWriteProgram();
    ASSERT_TRUE(PumpUntil([&] {
        for (const emu::LogEntry &e : m_emu.Log()) {
            if (e.bFromHost && e.bytes.compare(5, 2, "DW") == 0)
                return true;
        }
        return false;
    }));
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "XR");
    std::optional<devdlg::CLinkResult> setup;
    ASSERT_TRUE(m_view->DeviceLink()(comm::CMD_XR, &CProtocol::BuildXR,
                                     [&setup](const devdlg::CLinkResult &r) { setup = r; }, {}));
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before && setup.has_value(); }, 30000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(m_bLastOk);
    EXPECT_TRUE(setup->bRefused);
    EXPECT_EQ(m_emu.Blocks().size(), 2u);
    EXPECT_TRUE(SentAfter(m_emu, "XR", "PA"));
    EXPECT_EQ(m_ids, (std::vector<int>{IDS_PROGRAM_WRITTEN, IDS_CTRL_ERROR_4}));
}

namespace {

struct SilentEndCase
{
    const char *name;
    std::function<void(ViewFixture &)> arrange;
    std::function<void(ViewFixture &)> start;
    std::vector<int> ids;
};

class FailedCommands : public ViewFixture, public ::testing::WithParamInterface<SilentEndCase>
{
};

} // namespace

// Every command that fails ends with one message naming what failed: here the controller answers
// the station check but not the request sent again, or refuses the search, or is not there.
TEST_P(FailedCommands, EndWithOneMessageNamingWhatFailed)
{
    const SilentEndCase &c = GetParam();
    c.arrange(*this);
    if (HasFatalFailure())
        return;
    m_ids.clear();
    m_messages.clear();
    const int before = m_nEnded;
    c.start(*this);
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before && !m_view->Controller().IsBusy(); }, 20000));
    PumpFor(100);
    EXPECT_FALSE(m_bLastOk);
    EXPECT_EQ(m_ids, c.ids);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FailedCommands,
    ::testing::Values(
        SilentEndCase{"ConnectIdentify",
                      [](ViewFixture &f) { f.m_emu.InjectFault(emu::Fault::Silence, 4, '1', "SR"); },
                      [](ViewFixture &f) {
                          platform::ScopedDialogScript script;
                          script.Accept();
                          f.m_view->OnConnect();
                          PumpUntil([&] { return f.m_nEnded > 0; });
                      },
                      {IDS_COMM_SILENCE}},
        SilentEndCase{"ConnectSearchRefused",
                      [](ViewFixture &f) {
                          f.m_emu.SetStationId(7);
                          f.m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "MR");
                      },
                      [](ViewFixture &f) {
                          platform::ScopedDialogScript script;
                          commtest::SearchRange(script, 7, 7).Accept();
                          f.m_view->OnConnect();
                          PumpUntil([&] { return f.m_nEnded > 0; });
                      },
                      {IDS_CTRL_ERROR_4}},
        SilentEndCase{"ConnectWithoutAdapter",
                      [](ViewFixture &) { comm::SetPortDevice(1, QStringLiteral("/dev/quill-no-such-adapter")); },
                      [](ViewFixture &f) {
                          platform::ScopedDialogScript script;
                          script.Accept();
                          f.m_view->OnConnect();
                      },
                      {}}, // the port says it, once (the serial port's tests)
        SilentEndCase{"Online",
                      [](ViewFixture &f) {
                          ASSERT_TRUE(f.Connect());
                          f.m_emu.InjectFault(emu::Fault::Silence, 4, '1', "SR");
                      },
                      [](ViewFixture &f) { f.m_view->OnOnline(); }, {IDS_COMM_SILENCE}},
        SilentEndCase{"ReadProgram",
                      [](ViewFixture &f) {
                          ASSERT_TRUE(f.Connect());
                          f.m_emu.InjectFault(emu::Fault::Silence, 4, '1', "SR");
                      },
                      [](ViewFixture &f) { f.m_view->OnReadProgram(); }, {IDS_COMM_SILENCE}},
        SilentEndCase{"WriteChecks",
                      [](ViewFixture &f) {
                          ASSERT_TRUE(f.Connect());
                          f.BuildProgram();
                          f.m_emu.InjectFault(emu::Fault::Silence, 4, '1', "MR");
                      },
                      [](ViewFixture &f) { f.m_view->OnWriteProgram(); }, {IDS_COMM_SILENCE}},
        SilentEndCase{"PasswordStep",
                      [](ViewFixture &f) {
                          ASSERT_TRUE(f.Connect());
                          f.m_emu.SetPassword(42);
                          f.m_view->m_nPassword = 42;
                          f.m_bConfirm = true;
                          f.m_emu.InjectFault(emu::Fault::Silence, 4, '1', "PA");
                      },
                      [](ViewFixture &f) { f.m_view->OnReadProgram(); }, {IDS_COMM_SILENCE}}),
    [](const ::testing::TestParamInfo<SilentEndCase> &info) { return std::string(info.param.name); });

// A poll that takes the line while a question is open must not swallow the command's next
// request: the write goes on after the settings question and the write confirmation.
TEST_F(ViewFixture, WriteGoesOnWhenAPollTookTheLineDuringItsQuestions)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_emu.SetTransfersAllowed(false);
    m_emu.SetPacing(true);
    CController &c = m_view->Controller();
    m_confirmHook = [&] {
        // Timer 6 falls due while the box is up and puts its clock read on the line.
        c.OnTimer(TIMER_CONNECTION);
        PumpUntil([&] { return c.Line().IsBusy(); }, 500);
        return true;
    };
    m_ids.clear();
    const int before = m_nEnded;
    m_view->OnWriteProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before; }, 20000)) << "the write was lost";
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(m_bLastOk);
    EXPECT_EQ(m_ids, (std::vector<int>{IDS_PROGRAM_WRITTEN}));
}

TEST_F(ViewFixture, StopWaitsForAPollOnTheLine)
{
    ASSERT_TRUE(Connect());
    m_emu.SetRunning(true);
    m_emu.SetPacing(true);
    CController &c = m_view->Controller();
    c.OnTimer(TIMER_CONNECTION);
    ASSERT_TRUE(PumpUntil([&] { return c.Line().IsBusy(); }, 500));
    c.Stop();
    EXPECT_TRUE(PumpUntil([&] { return !m_emu.Running(); }, 3000));
}

// The controller, or its port, fails as its online project closes, a poll on the line: the link
// ends before the stop can go out, and the close says why, once. A controller gone silent is said
// not to answer, as the same silence outside a close says it; a failed port is said as one.
namespace {

struct ClosingFailureCase
{
    const char *name;
    bool bUnplugged; // else the controller goes silent
    int nSaid;       // the string whose text (up to its first field) the message holds
    int nNotSaid;
};

class StopOfAClosingProject : public ViewFixture, public ::testing::WithParamInterface<ClosingFailureCase>
{
};

QString FixedPart(int nStringId)
{
    return platform::LoadResString(nStringId).section(QLatin1Char('%'), 0, 0);
}

} // namespace

TEST_P(StopOfAClosingProject, SaysWhyTheStopDidNotGoOut)
{
    const ClosingFailureCase &c = GetParam();
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_bConfirm = false; // keep the diagram, no program read
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0 && m_emu.Running(); }));
    m_messages.clear();
    m_ids.clear();
    // The block values' poll, one whose controller is looked for when it does not answer, is on
    // the line, and nothing answers it.
    CController &controller = m_view->Controller();
    m_view->KillAllTimers();
    ASSERT_TRUE(PumpUntil([&] { return !controller.IsBusy(); }));
    m_emu.InjectFault(emu::Fault::Silence, 1000);
    controller.OnTimer(viewtimers::kBlockPoll);
    ASSERT_TRUE(PumpUntil([&] { return m_emu.PendingFaults() < 1000 && controller.Line().IsBusy(); }));
    if (c.bUnplugged)
        m_pEmu.reset(); // the terminal closes under the program
    bool bStopped = false;
    ASSERT_FALSE(controller.StopForClosing([&bStopped] { bStopped = true; }));
    ASSERT_TRUE(PumpUntil([&bStopped] { return bStopped; }, 15000));
    EXPECT_FALSE(CProtocol::Port().IsOpen());
    EXPECT_EQ(m_ids, std::vector<int>{IDS_CLOSING_STOP_FAILED});
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].contains(FixedPart(c.nSaid))) << m_messages[0].toStdString();
    EXPECT_FALSE(m_messages[0].contains(FixedPart(c.nNotSaid))) << m_messages[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StopOfAClosingProject,
    ::testing::Values(ClosingFailureCase{"ControllerSilent", false, IDS_CONTROLLER_NOT_FOUND, IDS_COMM_PORT_FAILED},
                      ClosingFailureCase{"AdapterUnplugged", true, IDS_COMM_PORT_FAILED, IDS_CONTROLLER_NOT_FOUND}),
    [](const ::testing::TestParamInfo<ClosingFailureCase> &info) { return std::string(info.param.name); });

// The search asks one number after another and nothing else goes out meanwhile: a silent number
// costs its attempts' read limits, not a wait for a late reply to the number before (a wait that
// here would outlast the test).
TEST_F(ViewFixture, StationSearchGoesOnFromASilentNumberAtOnce)
{
    m_view->Controller().Line().m_lateWindow = std::chrono::minutes(10);
    m_emu.SetStationId(3);
    m_emu.ClearLog();
    ASSERT_TRUE(Connect([](platform::ScopedDialogScript &script) {
        commtest::SearchRange(script, 0, 4).Accept();
    }));
    EXPECT_EQ(m_doc.m_nStationNo, 3);
    std::map<std::string, int> probes;
    for (const emu::LogEntry &e : m_emu.Log()) {
        if (e.bFromHost && e.bytes.compare(5, 2, "MR") == 0)
            probes[e.bytes.substr(2, 2)] += 1;
    }
    EXPECT_EQ(probes["00"], 3);
    EXPECT_EQ(probes["02"], 3);
    EXPECT_EQ(probes["04"], 0);
}

// The password step's request waits for a poll that took the line while the command asked its
// question, and the command goes on.
TEST_F(ViewFixture, ThePasswordStepWaitsForAPollOnTheLine)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_emu.SetPassword(42);
    m_view->m_nPassword = 42;
    m_emu.SetPacing(true);
    CController &c = m_view->Controller();
    m_confirmHook = [&] {
        c.OnTimer(TIMER_CONNECTION);
        PumpUntil([&] { return c.Line().IsBusy(); }, 500);
        return true;
    };
    for (const bool bWrite : {true, false}) {
        SCOPED_TRACE(bWrite ? "program write, settings first" : "online, reading the program first");
        m_emu.SetTransfersAllowed(!bWrite);
        m_doc.SetModifiedFlag(false);
        m_emu.ClearLog();
        m_ids.clear();
        const int before = m_nEnded;
        bWrite ? m_view->OnWriteProgram() : m_view->OnOnline();
        ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before; }, 20000)) << "the command was lost";
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(m_bLastOk);
        EXPECT_TRUE(SentAfter(m_emu, "PA", "BR"));
        if (bWrite) {
            EXPECT_EQ(m_ids, (std::vector<int>{IDS_PROGRAM_WRITTEN}));
            EXPECT_EQ(m_emu.Blocks().size(), 2u);
        } else {
            EXPECT_TRUE(m_view->m_bOnline);
            EXPECT_TRUE(m_ids.empty());
            EXPECT_EQ(Names(), (std::vector<std::string>{"B01", "B02", "High01", "I01", "Q01", "Q02"}));
        }
    }
    m_view->OnLeaveOnline();
    m_view->DestroySimulationPanels();
}

namespace {

// The program's own read limits: replies come late against them.
class LateReplies : public ViewFixture, public ::testing::WithParamInterface<int>
{
public:
    void SetUp() override
    {
        ViewFixture::SetUp();
        comm::CLineExchange &line = m_view->Controller().Line();
        line.m_total = std::chrono::milliseconds(600);
        line.m_lateQuiet = std::chrono::milliseconds(150);
        line.m_lateWindow = std::chrono::milliseconds(2500);
    }
    std::chrono::milliseconds Late() const { return std::chrono::milliseconds(GetParam()); }
};

} // namespace

TEST_P(LateReplies, AtConnectTheControllersModelAndSettingsAreRead)
{
    m_emu.SetLanguage(5);
    m_emu.SetFirmware(3, 4);
    m_emu.InjectLateReply(Late(), 1, "MR");
    ASSERT_TRUE(Connect());
    EXPECT_EQ(m_view->m_nLcdLanguage, 5);
    EXPECT_EQ(m_view->m_strDeviceVersion, "3.4");
    EXPECT_EQ(m_view->m_nDeviceModel, 0);
    EXPECT_EQ(m_view->Controller().m_strLastSR.substr(5, 2), "SR");
    EXPECT_EQ(m_view->Controller().m_strLastMR.substr(5, 2), "MR");
}

TEST_P(LateReplies, TheWriteStoresEveryRecordAndTheReadGivesThemBack)
{
    m_emu.SetAnalog(0, 101, 1, 1);
    m_emu.SetAnalog(1, 102, 1, 2);
    m_emu.SetAnalog(2, 103, 1, 3);
    m_emu.SetAnalog(3, 104, 1, 4);
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_view->m_analogSettings = {11, 12, 13, 14, 1, 2, 3, 4, 1, 1, 1, 1};
    // The first record's reply comes late, the second record is refused: the refusal is the
    // second record's, not taken for the late reply's or passed on to a record after it. The line
    // is paced and the controller slow to turn round, so that the replies to the first record's
    // attempts come one after another, the second when the next record has gone out.
    m_emu.SetPacing(true, std::chrono::milliseconds(30));
    m_emu.InjectLateReply(Late(), 1, "DWB01");
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "DWB02");
    m_ids.clear();
    m_messages.clear();
    m_view->OnWriteProgram();
    ASSERT_TRUE(WaitIdle(30000));
    EXPECT_FALSE(m_bLastOk);
    EXPECT_EQ(m_ids, (std::vector<int>{IDS_PROGRAM_WRITE_ENDED}));
    ASSERT_FALSE(m_messages.empty());
    EXPECT_TRUE(m_messages.back().contains(QStringLiteral("\"DW\""))) << m_messages.back().toStdString();
    EXPECT_TRUE(m_messages.back().contains(QStringLiteral("code 4"))) << m_messages.back().toStdString();
    EXPECT_EQ(m_emu.Blocks().size(), 1u);
    EXPECT_EQ(m_emu.Blocks().count(1), 1u);
    EXPECT_TRUE(m_emu.Operands().empty());
    EXPECT_EQ(m_emu.PendingFaults(), 0);

    m_emu.SetPacing(false);
    m_emu.InjectLateReply(Late(), 1, "DW");
    m_view->OnWriteProgram();
    ASSERT_TRUE(WaitIdle(30000));
    ASSERT_TRUE(m_bLastOk) << m_view->Controller().m_strLastFailure.toStdString();
    EXPECT_EQ(m_emu.Blocks().size(), 2u);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(m_emu.Analog(ch)[0], 11 + ch);
    m_emu.InjectLateReply(Late(), 1, "AR");
    m_emu.InjectLateReply(Late(), 1, "DR");
    const int before = m_nEnded;
    m_view->OnReadProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > before && !m_view->m_bUploadPending; }, 60000));
    ASSERT_TRUE(WaitIdle(30000));
    ASSERT_TRUE(m_bLastOk) << m_view->Controller().m_strLastFailure.toStdString();
    EXPECT_EQ(Names(), (std::vector<std::string>{"B01", "B02", "High01", "I01", "Q01", "Q02"}));
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(m_view->m_analogSettings[static_cast<std::size_t>(ch)], 11 + ch);
}

TEST_P(LateReplies, ThePollsShowEachValueOnItsOwnBlock)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    auto &t3 = dynamic_cast<CTimer &>(Add(std::make_unique<CTimer>(), "B03", {"0", "1"}, 1));
    t3.m_nNumber = 3;
    t3.m_nTimeBase1 = 2;
    auto &t2 = dynamic_cast<CTimer &>(*m_view->m_items[m_view->m_items.FindByName("B02")]);
    t2.m_nTimeBase1 = 2;
    m_bConfirm = false;
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0 && !m_view->Controller().IsBusy(); }));
    m_view->KillAllTimers(); // the polls run when the test says so
    m_emu.SetLive('T', 2, 222);
    m_emu.SetLive('T', 3, 333);
    // The first timer read is answered after the next one has gone out.
    m_emu.InjectLateReply(Late(), 1, "BRT02");
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    m_view->Controller().OnTimer(viewtimers::kBlockPoll);
    ASSERT_TRUE(PumpUntil([&] { return t3.ShownCurrent1() > 0.0f; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }, 10000));
    EXPECT_FLOAT_EQ(t3.ShownCurrent1(), 333.0f);
    EXPECT_NE(t2.ShownCurrent1(), 333.0f);
    // The next turn reads both as they are.
    m_view->Controller().OnTimer(viewtimers::kBlockPoll);
    ASSERT_TRUE(PumpUntil([&] { return t2.ShownCurrent1() == 222.0f; }, 10000));
    EXPECT_FLOAT_EQ(t3.ShownCurrent1(), 333.0f);
    m_view->DestroySimulationPanels();
}

// The areas that share a reply length (M and N, X and Y) each show their own points when the reply
// to the first comes late: a reply to one of its attempts is not taken for the next area's.
TEST_P(LateReplies, ThePollsShowEachAreaOnItsOwnPoints)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_bConfirm = false;
    m_view->OnOnline();
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0 && !m_view->Controller().IsBusy(); }));
    m_view->KillAllTimers(); // the polls run when the test says so
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    m_emu.SetIo('M', 1, 1);
    m_emu.SetIo('X', 1, 1);
    // Paced, with a controller slow to turn round, the replies to the attempts of the late read
    // come one after another, the second when the next request has gone out.
    m_emu.SetPacing(true, std::chrono::milliseconds(30));
    m_emu.InjectLateReply(Late(), 1, "CRM");
    m_emu.InjectLateReply(Late(), 1, "CRX");
    m_ids.clear();
    m_view->Controller().OnTimer(TIMER_CONNECTION);
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_sim.m_ioX[0] == 1; }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }, 10000));
    EXPECT_EQ(m_view->m_sim.m_ioM[0], 1);
    EXPECT_EQ(m_view->m_sim.m_ioN[0], 0);
    EXPECT_EQ(m_view->m_sim.m_ioY[0], 0);
    EXPECT_EQ(m_emu.PendingFaults(), 0);
    EXPECT_TRUE(m_ids.empty());
    m_view->DestroySimulationPanels();
}

// A parameter write is tried once: one whose reply comes late is still written, and not said to
// have failed.
TEST_P(LateReplies, AParameterWriteAnsweredLateIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndWriteProgram());
    auto &t = dynamic_cast<CTimer &>(*m_view->m_items[m_view->m_items.FindByName("B02")]);
    t.m_fPreset1 = 2.5f;
    m_emu.InjectLateReply(Late(), 1, "PW");
    m_ids.clear();
    m_view->WriteParamToDevice(t, 2, 0, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_emu.PendingFaults() == 0; }));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    EXPECT_NE(m_emu.Blocks().at(2).find("00025"), std::string::npos);
    EXPECT_TRUE(m_ids.empty());
    // The line is clear for what follows: the clock poll reads the clock.
    m_emu.SetClock({2, 7, 8, 25, 3, 4});
    m_view->Controller().OnTimer(TIMER_CONNECTION);
    EXPECT_TRUE(PumpUntil([] { return g_nClockHour == 7 && g_nClockMinute == 8; }));
    EXPECT_TRUE(m_ids.empty());
}

INSTANTIATE_TEST_SUITE_P(Delays, LateReplies, ::testing::Values(800, 2000),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "ms";
                         });
