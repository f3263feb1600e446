// The whole exchange end to end: the real serial port on a pseudo-terminal, the connection's
// exchanges with their recovery, and the controller emulator on the other side.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "comm/LiveRequests.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "view/QuillPCView.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using commtest::Frame;
using commtest::Show;

namespace {

using Clock = std::chrono::steady_clock;

// Sends requests through the view's connection instead of straight down the line, so retries, the
// station check and message boxes take part. Exchange() queues one request, runs the event loop
// until its result arrives, and leaves the reply in m_reply and the time taken in m_lastMs for the
// test to check. The emulator's state then shows what really reached the other side.
class EmulatorLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_emu.IsValid());
        comm::SetPortDevice(1, QString::fromStdString(m_emu.SlavePath()));
        ASSERT_EQ(g_serialPort.Open("COM1", 2048, 2048), CSerialPort::kOk);
        ASSERT_EQ(g_serialPort.Setup(19200, 8, 0, 0), CSerialPort::kOk);
        g_nStationId = 1;
        m_emu.SetStationId(1);
        // The document, g_nStationId and the emulator have to agree on the ID, or the first
        // request would go unanswered and start the station check.
        m_doc.m_nStationNo = 1;
        m_view = std::make_unique<CQuillPCView>();
        m_view->SetDocument(&m_doc);
        m_view->m_bPortOpen = 1;
        // There are no menus to switch in this test, so the callback is given an empty function.
        m_view->Controller().m_enableOnlineMenus = [](bool) {};
    }
    void TearDown() override
    {
        // Timers are stopped before the port closes and the view goes, so that none fires on a
        // half-dismantled connection.
        m_view->KillAllTimers();
        if (g_serialPort.IsOpen())
            g_serialPort.Close();
        m_view.reset();
        g_nStationId = 0;
    }

    // One exchange of the connection, its recovery included; refusals are left to the caller to
    // say. 3 accepted, 1 empty block, 0 failed.
    int Exchange(const std::string &request, int nIndex)
    {
        const auto start = Clock::now();
        // Tests change g_nStationId directly; the document's number is brought into line before
        // the connection uses it.
        m_doc.m_nStationNo = g_nStationId;
        std::optional<comm::CExchangeResult> result;
        m_view->Controller().Enqueue(
            comm::Req(nIndex, [request, nIndex] { return commtest::Readdressed(request, nIndex); }),
            [&result](const comm::CExchangeResult &r) { result = r; }, comm::QuietOptions());
        // The result arrives through the event loop, so the loop must run here. The 20 seconds are
        // a safety limit far above the deadlines the tests check.
        EXPECT_TRUE(commtest::PumpUntil([&result] { return result.has_value(); }, 20000));
        m_lastMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // Without a result m_reply keeps the previous reply, so a test should check the return
        // value before reading data.
        if (!result)
            return 0;
        m_reply = result->reply;
        if (result->outcome == comm::Outcome::Accepted)
            return 3;
        return result->outcome == comm::Outcome::EmptyBlock ? 1 : 0;
    }
    std::string Request(int nIndex, const std::string &letters)
    {
        std::string f = CProtocol::NewRequest(nIndex, letters.c_str());
        CProtocol::AppendChecksum(f, static_cast<int>(f.size()));
        return f;
    }
    std::string Data(std::size_t from, std::size_t n) const { return m_reply.substr(from, n); }

    platform::ScopedTestSettings m_settings;
    emu::CControllerEmulator m_emu;
    CQuillPCDoc m_doc;
    std::unique_ptr<CQuillPCView> m_view;
    std::string m_reply;
    long long m_lastMs = 0;
};

} // namespace

TEST_F(EmulatorLink, IdNumberReadAndWritten)
{
    m_emu.SetStationId(23);
    g_nStationId = 5; // "IR" reaches the controller whatever ID it carries
    ASSERT_EQ(Exchange(CProtocol::BuildIR(), comm::CMD_IR), 3);
    EXPECT_EQ(Data(7, 2), "23");

    // Unlike "IR", the write needs the controller's present ID, so the host first takes over the
    // 23 it has just read.
    g_nStationId = 23;
    ASSERT_EQ(Exchange(CProtocol::BuildIW(42), comm::CMD_IW), 3);
    // The new number holds from the next frame on.
    g_nStationId = 42;
    ASSERT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 3);
    EXPECT_EQ(m_emu.StationId(), 42);
}

TEST_F(EmulatorLink, StateReadsAndRunStop)
{
    m_emu.SetModelCode(0x52);
    m_emu.SetFirmware(3, 4);
    ASSERT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 3);
    // Byte 7 is the run state, 8 and 9 the firmware, 10 and 11 the model code in hex, and 12 the
    // password flag: "0", "34", "52", "0".
    EXPECT_EQ(Data(7, 6), "034520");
    ASSERT_EQ(Exchange(CProtocol::BuildRU(), comm::CMD_RU), 3);
    EXPECT_TRUE(m_emu.Running());
    ASSERT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 3);
    EXPECT_EQ(m_reply[7], '1');
    ASSERT_EQ(Exchange(CProtocol::BuildST(), comm::CMD_ST), 3);
    EXPECT_FALSE(m_emu.Running());
}

TEST_F(EmulatorLink, PasswordLocksAndUnlocks)
{
    m_emu.SetPassword(4321);
    ASSERT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 3);
    EXPECT_EQ(m_reply[12], '1');
    // A wrong password still counts as an accepted exchange, because the controller did answer.
    // The verdict is in byte 7: '1' for refused, '0' for taken.
    ASSERT_EQ(Exchange(CProtocol::BuildPA(1111), comm::CMD_PA), 3);
    EXPECT_EQ(m_reply[7], '1');
    // Locked: the program cannot be read.
    EXPECT_EQ(Exchange(CProtocol::BuildDRB(1), comm::CMD_DRB), 0);
    ASSERT_EQ(Exchange(CProtocol::BuildPA(4321), comm::CMD_PA), 3);
    EXPECT_EQ(m_reply[7], '0');
    EXPECT_FALSE(m_emu.Locked());
    // No block 1 is stored, so the unlocked read may report an empty block. Any result but 0 shows
    // that the lock is gone.
    EXPECT_NE(Exchange(CProtocol::BuildDRB(1), comm::CMD_DRB), 0);
}

TEST_F(EmulatorLink, ProgramRecordsWrittenClearedAndReadBack)
{
    // "B07" AND fed by I01 and the constant High.
    const std::string dw = Frame("?011DWB0701I01HHH   ");
    // The emulator cuts frames by length, so the size is checked first: a start byte, 20
    // characters, two for the checksum and an end byte make 24.
    ASSERT_EQ(dw.size(), 24u);
    ASSERT_EQ(Exchange(dw, comm::CMD_DW_LOGIC), 3);
    ASSERT_EQ(Exchange(CProtocol::BuildDRB(7), comm::CMD_DRB), 3);
    EXPECT_EQ(Data(5, 16), "DRB0701I01HHH   ");
    ASSERT_EQ(Exchange(CProtocol::BuildDRB(8), comm::CMD_DRB), 1); // no block 8

    const std::string ow = Frame("?011OWM0AB07");
    ASSERT_EQ(ow.size(), 16u);
    ASSERT_EQ(Exchange(ow, comm::CMD_OW_COIL), 3);
    // The operand number travels as two hex digits, so 10 asks for "M0A", the coil written above.
    ASSERT_EQ(Exchange(CProtocol::BuildOR(comm::CMD_OR_M, 10), comm::CMD_OR_M), 3);
    EXPECT_EQ(Data(7, 6), "M0AB07");
    ASSERT_EQ(Exchange(CProtocol::BuildOR(comm::CMD_OR_M, 11), comm::CMD_OR_M), 3);
    // Byte 10 is where the source block's name begins, after "M" and the two digits. A blank there
    // means that nothing drives the coil.
    EXPECT_EQ(m_reply[10], ' '); // not in use

    ASSERT_EQ(Exchange(CProtocol::BuildCL(), comm::CMD_CL), 3);
    EXPECT_TRUE(m_emu.Blocks().empty());
    EXPECT_TRUE(m_emu.Operands().empty());
}

TEST_F(EmulatorLink, ProgramChangesAreRefusedWhileRunning)
{
    m_emu.SetRunning(true);
    platform::ScopedDialogScript script;
    EXPECT_EQ(Exchange(CProtocol::BuildCL(), comm::CMD_CL), 0);
    // The three requests are the three attempts of a single exchange. An empty script then
    // confirms that no message box was shown.
    EXPECT_EQ(m_emu.Requests(), 3); // a refusal is retried, then the exchange ends silently
    EXPECT_EQ(script.Dialogs().size(), 0);
}

TEST_F(EmulatorLink, HmiRecordBytesTravelUnchanged)
{
    // Screen bytes include STX and ETX: the controller cuts frames by length.
    std::string ow = CProtocol::NewRequest(comm::CMD_OW_HMI, "OWH01");
    // The pattern fills bytes 14 to 61. 0xF1 has its top bit set, so a line that carried seven
    // bits would be noticed as well.
    for (std::size_t i = 0; i < 48; ++i)
        ow[14 + i] = static_cast<char>(i % 2 == 0 ? 0x03 : 0xF1);
    ow[10] = ow[11] = ow[12] = ' ';
    // The size 65 is 14 bytes before the screen, 48 screen bytes and 3 closing bytes. It is
    // computed after the last change to the record.
    CProtocol::AppendChecksum(ow, 65);
    ASSERT_EQ(Exchange(ow, comm::CMD_OW_HMI), 3);
    ASSERT_EQ(Exchange(CProtocol::BuildOR(comm::CMD_OR_H, 1), comm::CMD_OR_H), 3);
    EXPECT_EQ(Data(14, 48), ow.substr(14, 48));
}

TEST_F(EmulatorLink, GlyphAnalogAndSettingsRoundTrips)
{
    std::string uw = CProtocol::NewRequest(comm::CMD_UW, "UW0A");
    // 64 characters with different ends, "01" and "80", so a record that is shifted or cut short
    // does not compare equal.
    const std::string glyph = "01" + std::string(60, '0') + "80";
    uw.replace(9, 64, glyph);
    CProtocol::AppendChecksum(uw, 76);
    ASSERT_EQ(Exchange(uw, comm::CMD_UW), 3);
    ASSERT_EQ(Exchange(Request(comm::CMD_UR, "UR0A"), comm::CMD_UR), 3);
    EXPECT_EQ(Data(9, 64), glyph);

    std::string aw = CProtocol::BuildAWHeader();
    aw.replace(7, 7, "2105-07");
    CProtocol::AppendChecksum(aw, 17);
    // Channel 2, gain 105, offset -07. The bytes with the start byte add up to 0x2C7, which leaves
    // "C7" as the checksum.
    EXPECT_EQ(aw.substr(1, 15), "?011AW2105-07C7");
    ASSERT_EQ(Exchange(aw, comm::CMD_AW), 3);
    ASSERT_EQ(Exchange(CProtocol::BuildAR(2), comm::CMD_AR), 3);
    // The reply leaves out the channel digit, so the gain begins at byte 7.
    EXPECT_EQ(Data(7, 6), "105-07");

    ASSERT_EQ(Exchange(CProtocol::BuildSW(3, 1, 2, 0, 1), comm::CMD_SW), 3);
    ASSERT_EQ(Exchange(CProtocol::BuildSR(), comm::CMD_SR), 3);
    // The first argument is the language and stands first. A fixed "1" follows, then the other
    // four arguments, 1, 2, 0 and 1.
    EXPECT_EQ(Data(7, 6), "311201");
    ASSERT_EQ(Exchange(CProtocol::BuildXW(2, 1), comm::CMD_XW), 3);
    ASSERT_EQ(Exchange(CProtocol::BuildXR(), comm::CMD_XR), 3);
    EXPECT_EQ(Data(7, 2), "21");
    // The emulator keeps the four settings of "SW" and the two of "XW" in one array, in its own
    // order and without the language. Compare with this order, not with that of the frames.
    EXPECT_EQ(m_emu.Settings(), (std::array<int, 6>{2, 0, 1, 1, 1, 2}));
}

TEST_F(EmulatorLink, ClockWrittenAndRead)
{
    g_nClockWeekday = 6;
    g_nClockHour = 23;
    g_nClockMinute = 59;
    g_nClockYear = 30;
    g_nClockMonth = 12;
    g_nClockDay = 31;
    ASSERT_EQ(Exchange(CProtocol::BuildBWR(g_nClockWeekday, g_nClockHour, g_nClockMinute, g_nClockYear, g_nClockMonth,
                                           g_nClockDay),
                       comm::CMD_BWR),
              3);
    const emu::ClockState c = m_emu.Clock();
    EXPECT_EQ(c.weekday, 6);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.day, 31);
    // These values differ from one another and from the globals set above, so a field that is
    // swapped or not taken from the reply fails its check.
    m_emu.SetClock({2, 7, 8, 25, 3, 4});
    ASSERT_EQ(Exchange(CProtocol::BuildBRR(), comm::CMD_BRR), 3);
    EXPECT_TRUE(comm::TakeClockReply(m_reply));
    EXPECT_EQ(g_nClockWeekday, 2);
    EXPECT_EQ(g_nClockHour, 7);
    EXPECT_EQ(g_nClockMinute, 8);
    EXPECT_EQ(g_nClockYear, 25);
    EXPECT_EQ(g_nClockMonth, 3);
    EXPECT_EQ(g_nClockDay, 4);
}

TEST_F(EmulatorLink, LiveAreasValuesAndBitWrites)
{
    m_emu.SetIo('I', 3, 1);
    m_emu.SetIo('B', 6, 1);
    m_emu.SetLive('T', 2, 1234);
    m_emu.SetLive('A', 8, 987);
    m_emu.SetLive('P', 1, 3);
    ASSERT_EQ(Exchange(Request(comm::CMD_CR_IXY, "CRIFF"), comm::CMD_CR_IXY), 3);
    // One character per input from byte 7 on, so I03 is the third.
    EXPECT_EQ(Data(7, 12), "001000000000");
    ASSERT_EQ(Exchange(Request(comm::CMD_CR_B, "CRBFF"), comm::CMD_CR_B), 3);
    // Four blocks share one hex character. Blocks 5 to 8 are in the second, where block 6 is bit
    // 1, value 2.
    EXPECT_EQ(Data(7, 2), "02"); // block 6: second character, bit 1
    ASSERT_EQ(Exchange(Request(comm::CMD_BRT, "BRT02"), comm::CMD_BRT), 3);
    EXPECT_EQ(Data(8, 4), "1234");
    ASSERT_EQ(Exchange(Request(comm::CMD_BRG, "BRG01"), comm::CMD_BRG), 3);
    // The eighth four-digit value counted from byte 7 begins at 7 + 7 * 4 = 35.
    EXPECT_EQ(Data(35, 4), "0987");
    ASSERT_EQ(Exchange(Request(comm::CMD_BRP, "BRP01"), comm::CMD_BRP), 3);
    EXPECT_EQ(m_reply[7], '3');
    // "M0A" is coil 10 in hex and the last character is the state to set, which the next line
    // checks as Io('M', 10).
    ASSERT_EQ(Exchange(Request(comm::CMD_CW, "CWM0A1"), comm::CMD_CW), 3);
    EXPECT_EQ(m_emu.Io('M', 10), 1);
    ASSERT_EQ(Exchange(Request(comm::CMD_CR_MNH, "CRMFF"), comm::CMD_CR_MNH), 3);
    EXPECT_EQ(m_reply[16], '1'); // M0A at byte 6 + 10
    m_emu.SetIo('Q', 8, 1);
    ASSERT_EQ(Exchange(Request(comm::CMD_CR_QLS, "CRQFF"), comm::CMD_CR_QLS), 3);
    EXPECT_EQ(Data(7, 8), "00000001");
    m_emu.SetIo('P', 1, 1);
    ASSERT_EQ(Exchange(Request(comm::CMD_CR_P, "CRPFF"), comm::CMD_CR_P), 3);
    EXPECT_EQ(m_reply[7], '1');
    m_emu.SetLive('C', 4, 321);
    ASSERT_EQ(Exchange(Request(comm::CMD_BRC, "BRC04"), comm::CMD_BRC), 3);
    EXPECT_EQ(Data(7, 6), "000321");
}

TEST_F(EmulatorLink, CounterReadsAndParameterWritesFollowTheStoredMode)
{
    // A mode-8 counter C03: its live read is the long form and its parameter record 30 bytes.
    std::string dw = CProtocol::NewRequest(comm::CMD_DW_COUNTER7, "DWB021C8030");
    // Bytes 15 to 20 become three blanks and the input I01. This also overwrites the last "0" of
    // the text above, which falls on byte 15.
    dw.replace(15, 6, "   I01");
    CProtocol::AppendChecksum(dw, 41);
    ASSERT_EQ(Exchange(dw, comm::CMD_DW_COUNTER7), 3);
    m_emu.SetLive('C', 3, 4567);
    m_emu.SetLive('F', 3, 150);
    ASSERT_EQ(Exchange(Request(comm::CMD_BRC_LONG, "BRC03"), comm::CMD_BRC_LONG), 3);
    // The long form puts the 'F' value first, in four digits, and the count after it in six: 150
    // and 4567.
    EXPECT_EQ(Data(7, 10), "0150004567");
    std::string pw = CProtocol::NewRequest(comm::CMD_PW_COUNTER7, "PWC03");
    // 7 bytes of head, 20 of data and 3 at the end. If the emulator expected another length for
    // this counter, the boundary would shift and the "MR" that follows would fail.
    CProtocol::AppendChecksum(pw, 30);
    ASSERT_EQ(Exchange(pw, comm::CMD_PW_COUNTER7), 3);
    // The next frame is still taken as a frame of its own.
    ASSERT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 3);
}

TEST_F(EmulatorLink, FramesToAnotherIdGetNoAnswerUntilTheStationCheckFindsTheController)
{
    std::vector<QString> boxes;
    platform::ScopedDialogScript script;
    // Records the class of each box before accepting it, so the test can count the questions and
    // still let the exchange go on.
    script.Then([&boxes](QDialog &dialog) {
        boxes.push_back(dialog.metaObject()->className());
        dialog.accept();
    });
    g_nStationId = 9;
    EXPECT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 3);
    EXPECT_EQ(boxes.size(), 1u); // the question whether to use the controller that answered
    EXPECT_EQ(g_nStationId, 1);
    // Three unanswered attempts to ID 9, one "IR" that the controller answers, and the request
    // once more to ID 1.
    EXPECT_EQ(m_emu.Requests(), 5);
    EXPECT_LT(m_lastMs, 5 * 800);
}

TEST_F(EmulatorLink, EveryFrameIsLogged)
{
    ASSERT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 3);
    const std::vector<emu::LogEntry> log = m_emu.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].bFromHost);
    EXPECT_EQ(log[0].bytes, CProtocol::BuildMR());
    EXPECT_FALSE(log[1].bFromHost);
    // Only the first 16 bytes are compared, the length of an "MR" reply: 7 of head, 6 of data and
    // 3 at the end.
    EXPECT_EQ(log[1].bytes.substr(0, 16), m_reply.substr(0, 16));
}

// ---- injected faults ----------------------------------------------------------------------------

struct FaultCase
{
    const char *name;
    emu::Fault fault;
    int nTimes;
    char code;
    int nExpected;
    int nMinRequests; // requests the controller saw
};

class EmulatorFaults : public EmulatorLink, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(EmulatorFaults, EndInThePartsOutcomeWithinTheDeadline)
{
    const FaultCase &c = GetParam();
    platform::ScopedDialogScript script;
    // Answers any box that may come up, so that the test does not hang on it. How many are used is
    // not checked.
    for (int i = 0; i < 6; ++i)
        script.Accept();
    m_emu.SetModelCode(0x0F); // the reply's checksum becomes "8F": a letter to lower
    // The fault is tied to "MR", so the "IR" of the station check is still answered. That is why
    // ten silences give five requests here and not six.
    m_emu.InjectFault(c.fault, c.nTimes, c.code, "MR");
    const int result = Exchange(CProtocol::BuildMR(), comm::CMD_MR);
    EXPECT_EQ(result, c.nExpected);
    EXPECT_GE(m_emu.Requests(), c.nMinRequests);
    // Three attempts, the station check's three and one more: each bounded by its read limit.
    EXPECT_LT(m_lastMs, 7 * 800);
    // A repaired exchange must hand over the good reply, not the damaged one that came before it.
    if (result == 3) {
        EXPECT_TRUE(CProtocol::ChecksumMatches(m_reply, 16)) << Show(m_reply);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EmulatorFaults,
    ::testing::Values(FaultCase{"NoReplyOnce", emu::Fault::Silence, 1, '1', 3, 2},
                      // The station check's "IR" is answered, the request sent once more is not: a failure.
                      FaultCase{"NoReplyAtAll", emu::Fault::Silence, 10, '1', 0, 5},
                      FaultCase{"GarbledByte", emu::Fault::Garble, 1, '1', 3, 2},
                      FaultCase{"WrongChecksum", emu::Fault::BadChecksum, 1, '1', 3, 2},
                      FaultCase{"LowerCaseChecksum", emu::Fault::LowerChecksum, 1, '1', 3, 2},
                      FaultCase{"TruncatedReply", emu::Fault::Truncate, 1, '1', 3, 2},
                      // The slow reply comes while the line waits to send the request again,
                      // and answers it.
                      FaultCase{"SlowerThanTheTimeOut", emu::Fault::Slow, 1, '1', 3, 1},
                      FaultCase{"GapInsideTheReply", emu::Fault::Gap, 1, '1', 3, 2},
                      FaultCase{"RefusedOnceThenAnswered", emu::Fault::Refuse, 1, '4', 3, 2}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

class EmulatorRefusals : public EmulatorLink, public ::testing::WithParamInterface<char>
{
};

TEST_P(EmulatorRefusals, ThreeRefusalsEndTheExchangeSilently)
{
    platform::ScopedDialogScript script;
    // Exactly three refusals are queued, one per attempt, so the request at the end of the test
    // meets none.
    m_emu.InjectFault(emu::Fault::Refuse, 3, GetParam());
    EXPECT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 0);
    EXPECT_EQ(m_emu.Requests(), 3);
    EXPECT_TRUE(script.Dialogs().isEmpty());
    EXPECT_TRUE(g_serialPort.IsOpen());
    // The line is usable at once.
    EXPECT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 3);
}

INSTANTIATE_TEST_SUITE_P(EachCode, EmulatorRefusals,
                         ::testing::Values('1', '2', '3', '4', '5', '6', '7', '8', '9', 'A'),
                         [](const ::testing::TestParamInfo<char> &info) {
                             // Appends the code character, which gives names such as "Code1" and
                             // "CodeA"; test names must be unique and made of letters and digits.
                             return std::string("Code") + info.param;
                         });

TEST_F(EmulatorLink, DeadControllerEndsWithTheMessageWithinTheDeadline)
{
    platform::ScopedDialogScript script;
    script.Accept();
    // No letters are given, so the station check goes unanswered too. One hundred is far more than
    // the six requests made, so the fault cannot run out.
    m_emu.InjectFault(emu::Fault::Silence, 100);
    EXPECT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 0);
    EXPECT_EQ(m_emu.Requests(), 6); // three attempts, three station checks
    EXPECT_EQ(script.Dialogs().size(), 1);
    EXPECT_LT(m_lastMs, 6 * 800);
}

TEST_F(EmulatorLink, EveryNthReplyDroppedCostsOneRetryEach)
{
    m_emu.DropEveryNth(2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Exchange(CProtocol::BuildMR(), comm::CMD_MR), 3);
    // Replies 2, 4 and 6 are lost: the second, third and fourth exchange each need a retry.
    EXPECT_EQ(m_emu.Requests(), 7);
}

// A controller that answers each stop late: its answer to the first attempt comes while the line
// waits to be quiet before the second. That answer is the request's: the stop was taken, and
// neither a failure nor another stop follows.
TEST_F(EmulatorLink, ALateReplyBetweenTwoAttemptsAnswersTheRequest)
{
    // The controller must be running at the start, or the check at the end could not show that the
    // stop was carried out.
    m_emu.SetRunning(true);
    m_emu.SetLateReplies(std::chrono::milliseconds(500), "ST");
    // Driven directly instead of through the view's connection, so that its two times can be set
    // for this test.
    comm::CLineExchange line;
    // The reply comes 200 ms into the wait before the second attempt, and 200 ms before its end.
    line.m_total = std::chrono::milliseconds(300);
    // The first attempt gives up at 300 ms and the wait ends at 700, so the answer at 500 falls
    // between them. If one of the three times changes, that order has to be kept.
    line.m_lateQuiet = std::chrono::milliseconds(400);
    comm::CRequest request = comm::Req(comm::CMD_ST, &CProtocol::BuildST);
    std::optional<comm::CExchangeResult> result;
    ASSERT_TRUE(line.Start(request, [&result](const comm::CExchangeResult &r) { result = r; }));
    ASSERT_TRUE(commtest::PumpUntil([&result] { return result.has_value(); }, 20000));
    m_emu.SetLateReplies(std::chrono::milliseconds(0), "ST");
    EXPECT_EQ(result->outcome, comm::Outcome::Accepted) << comm::OutcomeName(result->outcome);
    EXPECT_EQ(result->reply.substr(5, 2), "ST") << Show(result->reply);
    EXPECT_EQ(m_emu.Requests(), 1) << "the stop was sent again after its answer had come";
    EXPECT_FALSE(m_emu.Running());
}
