// The test controller itself: live parameter writes change what it reads back, and it refuses
// what a controller would refuse. Through the real serial port on a pseudo-terminal.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "comm/LiveRequests.h"
#include "comm/ProgramImage.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

using commtest::Show;

namespace {

// Puts the emulator at the far end of the global serial port, so that a test can build a frame,
// send it and compare the reply with the emulator's own state or log. The offsets used in the
// tests count on one layout: start byte at 0, kind at 1, two ID digits at 2, letters at 5, data
// from 7, then two checksum characters and an end byte. A refusal has '%' as its kind and its code
// at byte 5.
class EmulatorController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_emu.IsValid());
        comm::SetPortDevice(1, QString::fromStdString(m_emu.SlavePath()));
        ASSERT_EQ(g_serialPort.Open("COM1", 2048, 2048), CSerialPort::kOk);
        ASSERT_EQ(g_serialPort.Setup(19200, 8, 0, 0), CSerialPort::kOk);
        // The frame builders put g_nStationId into the frame and the emulator stays silent on
        // another ID, so both sides must hold the same number before a test sends anything.
        g_nStationId = 1;
        m_emu.SetStationId(1);
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp skips the test body but still runs TearDown, so the port may
        // not have been opened.
        if (g_serialPort.IsOpen())
            g_serialPort.Close();
        g_nStationId = 0;
    }
    // A block record as the download writes it: head, the bytes from 7 on, checksum.
    int Store(int nIndex, const std::string &from7)
    {
        std::string dw = CProtocol::NewRequest(nIndex, "DW");
        // The data overwrites the blank record in place, so the frame keeps the length it was
        // created with as long as the data fits; longer data would make it grow. The checksum has
        // to come last because it covers these bytes.
        dw.replace(7, from7.size(), from7);
        CProtocol::AppendChecksum(dw, static_cast<int>(dw.size()));
        return commtest::LineExchange(dw, nIndex, m_reply);
    }
    std::string ParamWrite(int nIndex, const std::string &from7)
    {
        std::string pw = CProtocol::NewRequest(nIndex, "PW");
        pw.replace(7, from7.size(), from7);
        CProtocol::AppendChecksum(pw, static_cast<int>(pw.size()));
        return pw;
    }
    std::string ReadBack(int nBlock)
    {
        // Any nonzero result passes here; the callers check the record's bytes. The reply is
        // returned as a copy, so a later exchange does not change a record the test has kept.
        EXPECT_NE(commtest::LineExchange(CProtocol::BuildDRB(nBlock), comm::CMD_DRB, m_reply), 0);
        return m_reply;
    }
    // The controller's last reply as it went out.
    std::string LastReply() const
    {
        const auto log = m_emu.Log();
        // Searches backwards, because the log holds both directions in the order they passed. This
        // is how a test sees a refusal, for which the exchange itself just returns 0.
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (!it->bFromHost)
                return it->bytes;
        }
        return {};
    }
    // Bytes written straight to the line, and what comes back within the read limits.
    std::string Raw(const std::string &bytes, int nWant)
    {
        int nCount = 0;
        // Bytes left over from an earlier exchange would otherwise be read as the answer to this
        // one.
        g_serialPort.PurgeReceive();
        EXPECT_EQ(g_serialPort.Write(bytes.data(), static_cast<int>(bytes.size()), &nCount, 800), CSerialPort::kOk);
        std::string reply(static_cast<std::size_t>(nWant), '\0');
        nCount = 0;
        g_serialPort.Read(reply.data(), nWant, &nCount, CSerialPort::kInfinite);
        // Cuts the buffer to what really arrived. Silence therefore gives an empty string, which
        // is what the test with another ID looks for.
        reply.resize(static_cast<std::size_t>(std::max(nCount, 0)));
        return reply;
    }

    platform::ScopedTestSettings m_settings;
    emu::CControllerEmulator m_emu;
    std::string m_reply;
};

} // namespace

TEST_F(EmulatorController, TimerParameterWritesChangeTheRecordReadBack)
{
    // B01: timer 2, mode digit "1", input I01, base 1 (tenths), preset 2.5 s as 25 tenths.
    ASSERT_EQ(Store(comm::CMD_DW_TIMER, "B011T102I01   200025"), 3);
    // 4.0 s travels as 400 hundredths and is kept as 40 tenths.
    ASSERT_EQ(commtest::LineExchange(ParamWrite(comm::CMD_PW_TIMER, "T0200400"), comm::CMD_PW_TIMER, m_reply), 3);
    // The last four characters, "0040", are the new preset: 400 hundredths divided by 10 gives 40
    // tenths.
    EXPECT_EQ(ReadBack(1).substr(23, 5), "20040") << Show(m_reply);
    ASSERT_EQ(commtest::LineExchange(ParamWrite(comm::CMD_PW_TIMER, "T02A02  "), comm::CMD_PW_TIMER, m_reply), 3);
    // The preset can also be an operand instead of a number. The name "A02" then takes the same
    // four characters, 24 to 27, that held "0040".
    EXPECT_EQ(ReadBack(1).substr(24, 4), "A02 ") << Show(m_reply);
}

TEST_F(EmulatorController, SecondPresetOfATwoTimeTimerIsWrittenByItsSecondNumber)
{
    // B02: timers 3 and 7, base 2 (seconds) for both, presets 10 and 20.
    ASSERT_EQ(Store(comm::CMD_DW_TIMER2, "B021T7030" "7" "I01" "3" "00010" "3" "00020"), 3);
    // The request names T07, the second number in the record, with 04500 hundredths. In the
    // block's base of seconds that is 45, and the first preset must stay at 10.
    ASSERT_EQ(commtest::LineExchange(ParamWrite(comm::CMD_PW_TIMER, "T0704500"), comm::CMD_PW_TIMER, m_reply), 3);
    const std::string rb = ReadBack(2);
    EXPECT_EQ(rb.substr(21, 4), "0010") << Show(rb);
    EXPECT_EQ(rb.substr(26, 4), "0045") << Show(rb);
}

TEST_F(EmulatorController, CounterClockAndComparatorParameterWrites)
{
    ASSERT_EQ(Store(comm::CMD_DW_COUNTER7, "B031C802   I01" "00000" "000000" "000000"), 3);
    // After "C02" come a five-digit value, a six-digit value and a six-character operand field:
    // "00150", "000500" and "A04   ".
    ASSERT_EQ(commtest::LineExchange(ParamWrite(comm::CMD_PW_COUNTER7, "C0200150000500A04   "),
                                  comm::CMD_PW_COUNTER7, m_reply),
              3);
    const std::string counter = ReadBack(3);
    // The five digits "00150" are read back as four, "0150"; the two longer fields follow
    // unchanged from byte 26.
    EXPECT_EQ(counter.substr(21, 4), "0150") << Show(counter);
    EXPECT_EQ(counter.substr(26, 12), "000500A04   ") << Show(counter);

    ASSERT_EQ(Store(comm::CMD_DW_RTC, "B041R301 00240101011231"), 3);
    // The twelve digits after "R01" replace the stored date fields as one piece, so the same
    // twelve are expected from byte 18.
    ASSERT_EQ(commtest::LineExchange(ParamWrite(comm::CMD_PW_RTC_DATE, "R01242503011130"), comm::CMD_PW_RTC_DATE,
                                  m_reply),
              3);
    EXPECT_EQ(ReadBack(4).substr(18, 12), "242503011130");

    ASSERT_EQ(Store(comm::CMD_DW_COMPARE, "B051G101I01      0100"), 3);
    ASSERT_EQ(commtest::LineExchange(ParamWrite(comm::CMD_PW_COMPARE, "G01A01A020250"), comm::CMD_PW_COMPARE,
                                  m_reply),
              3);
    // The second operand was blank when the block was stored. The write fills both operands and
    // changes the last four digits from 0100 to 0250.
    EXPECT_EQ(ReadBack(5).substr(18, 10), "A01A020250");
}

namespace {

struct Refusal
{
    const char *name;
    std::string frame; // without head, from byte 7
    int nIndex;
    char code;
};

// Combines the fixture with a value parameter, so each case gets a fresh emulator that holds one
// stored block.
class EmulatorRefuses : public EmulatorController, public ::testing::WithParamInterface<Refusal>
{
};

} // namespace

TEST_P(EmulatorRefuses, WhatAControllerWouldNotTake)
{
    // With just timer T02 stored, a write to T09 or to comparator G01 has no block to go to, while
    // "PWT02XYZ" finds its timer and fails on its data.
    ASSERT_EQ(Store(comm::CMD_DW_TIMER, "B011T102I01   200025"), 3);
    const Refusal &c = GetParam();
    const std::string before = m_emu.Blocks().at(1);
    const emu::ClockState clock = m_emu.Clock();
    // The first two characters of the case are the letters and the rest goes in from byte 7:
    // "CWQ091" becomes "CW" followed by "Q091".
    std::string f = CProtocol::NewRequest(c.nIndex, c.frame.substr(0, 2).c_str());
    f.replace(7, c.frame.size() - 2, c.frame.substr(2));
    // The checksum is made correct on purpose, so that the refusal comes from the contents (code
    // '4') and not from a damaged frame (code '1').
    CProtocol::AppendChecksum(f, static_cast<int>(f.size()));
    EXPECT_EQ(commtest::LineExchange(f, c.nIndex, m_reply), 0);
    const std::string reply = LastReply();
    ASSERT_GE(reply.size(), 6u);
    EXPECT_EQ(reply[1], '%') << Show(reply);
    EXPECT_EQ(reply[5], c.code) << Show(reply);
    EXPECT_EQ(m_emu.Blocks().at(1), before);
    EXPECT_EQ(m_emu.Clock().month, clock.month);
}

// The clock cases each put one field out of range. After "R010" come the weekday, hour and minute,
// "00", year, month and day, so "3" "1200" "00" "24" "13" "01" fails on month 13 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorRefuses,
    ::testing::Values(Refusal{"ParamWriteToATimerItDoesNotHave", "PWT0900400", comm::CMD_PW_TIMER, '4'},
                      Refusal{"ParamWriteToAComparatorItDoesNotHave", "PWG01A01A020250", comm::CMD_PW_COMPARE, '4'},
                      Refusal{"ParamWriteOfLetters", "PWT02XYZ  ", comm::CMD_PW_TIMER, '4'},
                      Refusal{"ClockWithMonth13", "BWR010" "3" "1200" "00" "24" "13" "01", comm::CMD_BWR, '4'},
                      Refusal{"ClockWithDay0", "BWR010" "3" "1200" "00" "24" "02" "00", comm::CMD_BWR, '4'},
                      Refusal{"ClockAt24Hours", "BWR010" "3" "2400" "00" "24" "02" "01", comm::CMD_BWR, '4'},
                      Refusal{"BitWriteToAnOutputItDoesNotHave", "CWQ091", comm::CMD_CW, '4'},
                      Refusal{"BitWriteToNoArea", "CWZ011", comm::CMD_CW, '4'}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(EmulatorController, ParamWritesAreRefusedWhileLocked)
{
    ASSERT_EQ(Store(comm::CMD_DW_TIMER, "B011T102I01   200025"), 3);
    m_emu.SetPassword(1234);
    EXPECT_EQ(commtest::LineExchange(ParamWrite(comm::CMD_PW_TIMER, "T0200400"), comm::CMD_PW_TIMER, m_reply), 0);
    // Code '3' tells a locked controller from code '4', which the same frame layout gets for
    // contents that cannot be taken.
    EXPECT_EQ(LastReply()[5], '3');
}

TEST_F(EmulatorController, ValidClockIsTaken)
{
    // The time, month and day are at the upper end of their ranges: 23:59 on December 31st of year
    // 99.
    ASSERT_NE(commtest::LineExchange(CProtocol::BuildBWR(6, 23, 59, 99, 12, 31), comm::CMD_BWR, m_reply), 0);
    const emu::ClockState c = m_emu.Clock();
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 31);
}

TEST_F(EmulatorController, TornFrameAddressedToItGetsAFrameError)
{
    const std::string mr = CProtocol::BuildMR();
    // The first six bytes end after the "M" of "MR". The ID at bytes 2 and 3 is complete, so the
    // emulator can tell that the torn frame is meant for it.
    const std::string reply = Raw(mr.substr(0, 6), 9);
    ASSERT_GE(reply.size(), 6u) << Show(reply);
    EXPECT_EQ(reply[1], '%');
    EXPECT_EQ(reply[5], '1');
    // The next whole frame is answered as usual.
    EXPECT_EQ(commtest::LineExchange(CProtocol::BuildMR(), comm::CMD_MR, m_reply), 3);
}

TEST_F(EmulatorController, TornFrameForAnotherIdGetsNoAnswer)
{
    // Set before the frame is built, so the torn bytes carry "07" while the emulator still has ID
    // 1.
    g_nStationId = 7;
    const std::string mr = CProtocol::BuildMR();
    EXPECT_TRUE(Raw(mr.substr(0, 6), 9).empty());
}

TEST_F(EmulatorController, ChecksumIsComparedAsTheControllerWritesIt)
{
    // "ST" to ID 01 sums to 0x7A: the lower-case digits are not the controller's.
    std::string st = CProtocol::BuildST();
    // The sum includes the start byte: 0x02 + '?' + "011" + "ST" is 0x17A, of which the low byte
    // is kept. The test needs a checksum with a letter, because digits have no lower case.
    ASSERT_EQ(st.substr(7, 2), "7A") << Show(st);
    st[8] = 'a';
    const std::string reply = Raw(st, 9);
    ASSERT_GE(reply.size(), 6u) << Show(reply);
    EXPECT_EQ(reply[1], '%');
    EXPECT_EQ(reply[5], '1');
}

// A refusal is sent instead of doing what was asked: a refused write leaves the controller as it
// was, whichever request it is and whatever other faults wait for other requests.
TEST_F(EmulatorController, AnInjectedRefusalChangesNothing)
{
    ASSERT_EQ(Store(comm::CMD_DW_TIMER, "B011T102I01   200025"), 3);
    const std::string block = m_emu.Blocks().at(1);
    const emu::ClockState clock = m_emu.Clock();
    struct Write
    {
        const char *name;
        std::string frame;
        int nIndex;
    };
    const Write writes[] = {
        {"clock", CProtocol::BuildBWR(6, 23, 59, 99, 12, 31), comm::CMD_BWR},
        {"timer preset", ParamWrite(comm::CMD_PW_TIMER, "T0200400"), comm::CMD_PW_TIMER},
        {"run", CProtocol::BuildRU(), comm::CMD_RU},
        {"ID number", CProtocol::BuildIW(7), comm::CMD_IW},
        {"clear", CProtocol::BuildCL(), comm::CMD_CL},
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        // A fault for another request waits ahead of the refusal.
        m_emu.InjectFault(emu::Fault::Silence, 1, '1', "MR");
        // One refusal for each attempt the exchange makes.
        const int nAttempts = w.nIndex == comm::CMD_PW_TIMER ? 1 : 3;
        m_emu.InjectFault(emu::Fault::Refuse, nAttempts, '4', w.frame.substr(5, 2));
        EXPECT_EQ(commtest::LineExchange(w.frame, w.nIndex, m_reply), 0);
        EXPECT_EQ(LastReply().substr(0, 2), "\x02%") << Show(LastReply());
        EXPECT_EQ(m_emu.Blocks().size(), 1u);
        EXPECT_EQ(m_emu.Blocks().at(1), block);
        EXPECT_EQ(m_emu.Clock().month, clock.month);
        EXPECT_EQ(m_emu.Clock().day, clock.day);
        // The emulator starts out stopped, so this shows that the refused "run" had no effect.
        EXPECT_FALSE(m_emu.Running());
        EXPECT_EQ(m_emu.StationId(), 1);
        // The fault waiting for another request is still there for it.
        EXPECT_EQ(m_emu.PendingFaults(), 1);
        // The first "MR" meets the waiting silence, and the retry is answered. That uses up the
        // fault and leaves the queue empty for the next write.
        EXPECT_EQ(commtest::LineExchange(CProtocol::BuildMR(), comm::CMD_MR, m_reply), 3);
        EXPECT_EQ(m_emu.PendingFaults(), 0);
    }
}
