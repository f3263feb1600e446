// The requests of the monitoring polls and the live writes, against frames written out by hand
// from the request layouts (checksums summed by hand, not by the code under test), and the pure
// readings of their replies.
#include "CommTestSupport.h"

#include "comm/LiveRequests.h"
#include "model/Blocks.h"
#include "model/ItemList.h"
#include "model/Pin.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <functional>

using comm::CParamSource;
using comm::CRecordEncoder;
using comm::CRecordError;
using commtest::Show;
using commtest::StationGuard;

namespace {

// Adds only STX and ETX. The body must already end in its two checksum characters, which keeps the
// expected frames independent of any checksum code.
std::string Framed(const std::string &body)
{
    return std::string(1, '\x02') + body + std::string(1, '\x03');
}

// Blocks with pins ("0" output, value outputs "1", "2" where asked, inputs "1"..) and wires.
struct LiveDiagram : commtest::HandDiagram
{
    // Encodes the parameter write of the named block from the diagram as it stands now, so a test
    // can change the block and call again. The block must already have been added, since the item
    // found is dereferenced. A refused write gives an empty string and leaves *pIndex as it was.
    std::string Param(const std::string &name, CParamSource source = {}, CRecordError *pError = nullptr,
                      int *pIndex = nullptr) const
    {
        const CRecordEncoder encoder(items, pins);
        const CItemBase *p = items.GetAt(items.FindByName(name));
        const auto record = comm::BuildParamWrite(encoder, *p, source, pError);
        if (record && pIndex)
            *pIndex = record->nIndex;
        return record ? record->frame : std::string();
    }
};

struct GoldenRead
{
    const char *name;
    // Called inside the test, after the station number is set; the table itself is made before
    // that.
    std::function<std::string()> build;
    int nIndex;
    const char *expected; // bytes 1 .. L-2
};

class MonitoringReads : public ::testing::TestWithParam<GoldenRead>
{
};

} // namespace

TEST_P(MonitoringReads, AreTheFramesOfTheLayout)
{
    StationGuard id(1);
    const GoldenRead &c = GetParam();
    const std::string frame = c.build();
    EXPECT_EQ(frame, Framed(c.expected)) << Show(frame);
    // The index picks the expected length, so this also checks that the frame and its table row
    // belong together.
    EXPECT_EQ(static_cast<int>(frame.size()), g_anRequestLen[static_cast<std::size_t>(c.nIndex)]);
}

// Area letters share command indexes in groups: I, X and Y use one, Q, L and S another, M, N and H
// a third, while B and P have their own. The second-time timer read and the long counter read keep
// the letters "BRT" and "BRC", so only the index tells which reply to expect. Timer 12 is written
// "0C", and a bit write is the point's name followed by its state, as in "M0A1".
INSTANTIATE_TEST_SUITE_P(
    Polls, MonitoringReads,
    ::testing::Values(
        GoldenRead{"AreaB", [] { return comm::BuildAreaRead('B'); }, comm::CMD_CR_B, "?011CRBFF36"},
        GoldenRead{"AreaI", [] { return comm::BuildAreaRead('I'); }, comm::CMD_CR_IXY, "?011CRIFF3D"},
        GoldenRead{"AreaQ", [] { return comm::BuildAreaRead('Q'); }, comm::CMD_CR_QLS, "?011CRQFF45"},
        GoldenRead{"AreaM", [] { return comm::BuildAreaRead('M'); }, comm::CMD_CR_MNH, "?011CRMFF41"},
        GoldenRead{"AreaN", [] { return comm::BuildAreaRead('N'); }, comm::CMD_CR_MNH, "?011CRNFF42"},
        GoldenRead{"AreaH", [] { return comm::BuildAreaRead('H'); }, comm::CMD_CR_MNH, "?011CRHFF3C"},
        GoldenRead{"AreaX", [] { return comm::BuildAreaRead('X'); }, comm::CMD_CR_IXY, "?011CRXFF4C"},
        GoldenRead{"AreaY", [] { return comm::BuildAreaRead('Y'); }, comm::CMD_CR_IXY, "?011CRYFF4D"},
        GoldenRead{"AreaL", [] { return comm::BuildAreaRead('L'); }, comm::CMD_CR_QLS, "?011CRLFF40"},
        GoldenRead{"AreaS", [] { return comm::BuildAreaRead('S'); }, comm::CMD_CR_QLS, "?011CRSFF47"},
        GoldenRead{"AreaP", [] { return comm::BuildAreaRead('P'); }, comm::CMD_CR_P, "?011CRPFF44"},
        GoldenRead{"Timer3", [] { return comm::BuildTimerValueRead(3); }, comm::CMD_BRT, "?011BRT031E"},
        // Numbers from 10 on travel as one number character.
        GoldenRead{"Timer12Second", [] { return comm::BuildTimerValueRead(12, true); }, comm::CMD_BRT2,
                   "?011BRT0C2E"},
        GoldenRead{"Counter5", [] { return comm::BuildCounterValueRead(5, false); }, comm::CMD_BRC,
                   "?011BRC050F"},
        GoldenRead{"Counter10Long", [] { return comm::BuildCounterValueRead(10, true); }, comm::CMD_BRC_LONG,
                   "?011BRC0A1B"},
        GoldenRead{"Analog", [] { return comm::BuildAnalogValuesRead(); }, comm::CMD_BRG, "?011BRG010F"},
        GoldenRead{"PwmStep", [] { return comm::BuildPwmStepRead(); }, comm::CMD_BRP, "?011BRP0118"},
        GoldenRead{"MarkerM0AOn", [] { return comm::BuildBitWrite("M0A", 1); }, comm::CMD_CW, "?011CWM0A15C"},
        GoldenRead{"MarkerN03Off", [] { return comm::BuildBitWrite("N03", 0); }, comm::CMD_CW, "?011CWN0304E"}),
    [](const ::testing::TestParamInfo<GoldenRead> &info) { return std::string(info.param.name); });

TEST(LiveRequests, AnAreaLetterThatIsNoAreaBuildsNothing)
{
    EXPECT_EQ(comm::AreaReadIndex('Z'), -1);
    // An unknown letter gives an empty string, which a caller can tell from a frame without
    // looking up a length.
    EXPECT_TRUE(comm::BuildAreaRead('Z').empty());
}

TEST(LiveRequests, FramesCarryTheIdInForceWhenBuilt)
{
    StationGuard id(42);
    EXPECT_EQ(comm::BuildAreaRead('B').substr(2, 2), "42");
    // The number is changed between two calls to show that nothing of it is held over from the
    // earlier build.
    g_nStationId = 7;
    EXPECT_EQ(comm::BuildBitWrite("M01", 1).substr(2, 2), "07");
}

// ---- parameter writes ------------------------------------------------------------------------------

TEST(ParamWrite, TimerPresetTravelsInHundredthsWhateverItsBase)
{
    StationGuard id(1);
    LiveDiagram d;
    auto &t = d.Add<CTimer>("B01", 2, {"0", "1"});
    t.m_nNumber = 1;
    t.m_nTimeBase1 = 1;
    // 2.5 s is 250 hundredths and goes out as "00250" after the timer number "01". In the block
    // record the same preset is 25 tenths, "00025", because there the time base counts.
    t.m_fPreset1 = 2.5f;
    int nIndex = 0;
    // The first source value is the pin whose preset is written; with zeros after it the timer's
    // own preset is sent.
    EXPECT_EQ(d.Param("B01", {2, 0, 0, 0}, nullptr, &nIndex), Framed("?011PWT010025026"));
    EXPECT_EQ(nIndex, comm::CMD_PW_TIMER);
    // The block record keeps units of the base.
    EXPECT_EQ(CRecordEncoder(d.items, d.pins).Encode(t, nullptr)->frame.substr(22, 5), "00025");
}

TEST(ParamWrite, TimerPresetFromAnAnalogInputIsItsReference)
{
    StationGuard id(1);
    LiveDiagram d;
    auto &t = d.Add<CTimer>("B01", 2, {"0", "1"});
    t.m_nNumber = 1;
    // The reference "A02" is filled with two blanks to the five characters a numeric preset would
    // take. The "12" after them is the checksum.
    EXPECT_EQ(d.Param("B01", {2, ITEM_AINPUT, 2, 1}), Framed("?011PWT01A02  12"));
}

TEST(ParamWrite, SecondPresetOfATwoTimeTimerNamesTheSecondNumber)
{
    StationGuard id(1);
    LiveDiagram d;
    auto &t = d.Add<CTimer>("B01", 3, {"0", "1", "2"});
    // In mode 6 the timer has two numbers and two presets. Pin 3 selects the second pair, 7 and
    // 0.5 s, giving "07" and "00050". The first pair is set to other values so that a mix-up would
    // show.
    t.m_nMode = 6;
    t.m_nNumber = 1;
    t.m_nNumber2 = 7;
    t.m_fPreset1 = 9.0f;
    t.m_fPreset2 = 0.5f;
    EXPECT_EQ(d.Param("B01", {3, 0, 0, 0}), Framed("?011PWT07000502A"));
}

TEST(ParamWrite, CounterPresetLimitsAndReferences)
{
    StationGuard id(1);
    LiveDiagram d;
    auto &c = d.Add<CCounter>("B02", 4, {"0", "1"});
    c.m_nNumber = 2;
    c.m_nMode = 3;
    c.m_nPreset = 1234;
    int nIndex = 0;
    // The counter number "02" is followed by the preset on six digits, "001234".
    EXPECT_EQ(d.Param("B02", {}, nullptr, &nIndex), Framed("?011PWC0200123449"));
    EXPECT_EQ(nIndex, comm::CMD_PW_COUNTER);
    d.Add<CAinput>("Ai03", 0);
    // Here the reference comes from the wire into pin 4, not from the source argument. It takes
    // the place of the preset 1234, which is still set, and is filled with blanks to six
    // characters.
    d.Wire("Ai03", "0", "B02", 4);
    EXPECT_EQ(d.Param("B02"), Framed("?011PWC02A03   23"));

    LiveDiagram d7;
    auto &c7 = d7.Add<CCounter>("B02", 5, {"0", "1"});
    c7.m_nNumber = 2;
    c7.m_nMode = 7;
    c7.m_fFixedTime = 1.5f;
    c7.m_nUpper = 500;
    c7.m_nLower = 20;
    // Mode 7 sends three values after the number: 1.5 s as "00150" in hundredths on five digits,
    // then the upper limit "000500" and the lower limit "000020" on six digits each.
    EXPECT_EQ(d7.Param("B02", {}, nullptr, &nIndex), Framed("?011PWC02001500005000000205C"));
    EXPECT_EQ(nIndex, comm::CMD_PW_COUNTER7);
}

TEST(ParamWrite, ClockSwitchOnWeekdaysAndOnDates)
{
    StationGuard id(1);
    LiveDiagram d;
    auto &r = d.Add<CRTC>("B03", 1);
    r.m_nNumber = 1;
    r.m_nDayFrom = 1;
    r.m_nDayTo = 5;
    r.m_nOnHour = 7;
    r.m_nOnMinute = 30;
    r.m_nOffHour = 18;
    r.m_nOffMinute = 45;
    int nIndex = 0;
    // After the number "01" come one digit for each weekday, "1" and "5", then the on time "0730"
    // and the off time "1845".
    EXPECT_EQ(d.Param("B03", {}, nullptr, &nIndex), Framed("?011PWR0115073018452F"));
    EXPECT_EQ(nIndex, comm::CMD_PW_RTC);
    // Mode 2 switches the same block to the date layout. Both years come first, "24" and "25",
    // then the on date "0301" and the off date "1130" as month and day. The hours and minutes set
    // above are not sent.
    r.m_nMode = 2;
    r.m_nNumber = 2;
    r.m_strOnYear = "24";
    r.m_strOffYear = "25";
    r.m_nOnMonth = 3;
    r.m_nOnDay = 1;
    r.m_nOffMonth = 11;
    r.m_nOffDay = 30;
    EXPECT_EQ(d.Param("B03", {}, nullptr, &nIndex), Framed("?011PWR0224250301113084"));
    EXPECT_EQ(nIndex, comm::CMD_PW_RTC_DATE);
}

TEST(ParamWrite, ComparatorDefaultsAndReferences)
{
    StationGuard id(1);
    LiveDiagram d;
    auto &g = d.Add<CAnalogCompare>("B04", 3);
    g.m_nNumber = 1;
    g.m_nMode = 3;
    // The reference travels in hundredths on four digits, so 1.25 becomes "0125". With no wire at
    // pin 2 the first input is named "A01".
    g.m_fRef = 1.25f;
    // Mode 3 always names "A02" second, whatever its pins.
    EXPECT_EQ(d.Param("B04"), Framed("?011PWG01A01A0201252F"));

    LiveDiagram d0;
    auto &g0 = d0.Add<CAnalogCompare>("B04", 4);
    g0.m_nNumber = 1;
    d0.Add<CAinput>("Ai03", 0);
    d0.Add<CAinput>("Ai04", 0);
    d0.Wire("Ai03", "0", "B04", 2);
    // Pins 2 and 4 are wired and pin 3 is left open, so the frame names "A03", the default "A02",
    // and "A04" with one blank to fill the four-character reference field.
    d0.Wire("Ai04", "0", "B04", 4);
    EXPECT_EQ(d0.Param("B04"), Framed("?011PWG01A03A02A04 2E"));
}

namespace {

struct RefusedParam
{
    const char *name;
    // Fills an empty diagram. The block has to be called "B01", the name the test asks for and
    // looks for in the message.
    std::function<void(LiveDiagram &)> build;
    CParamSource source;
    int nStringId;
};

class RefusedParams : public ::testing::TestWithParam<RefusedParam>
{
};

} // namespace

TEST_P(RefusedParams, NameTheBlockAndBuildNothing)
{
    LiveDiagram d;
    GetParam().build(d);
    CRecordError error;
    // An empty frame alone does not say why the write was refused, so the string id and the text
    // are checked as well.
    EXPECT_TRUE(d.Param("B01", GetParam().source, &error).empty());
    EXPECT_EQ(error.nStringId, GetParam().nStringId);
    EXPECT_TRUE(error.text.contains(QStringLiteral("B01"))) << error.text.toStdString();
}

// Each case breaks one rule and expects the string id for that rule. Where the block number is not
// the point, it is set to 1, because a number left unset is refused by itself with
// IDS_RECORD_BLOCK_NUMBER.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedParams,
    ::testing::Values(
        RefusedParam{"TimerPresetBeyondFiveDigits",
                     [](LiveDiagram &d) {
                         auto &t = d.Add<CTimer>("B01", 2, {"0", "1"});
                         t.m_nNumber = 1;
                         // 1000 s is 100000 hundredths, one digit more than the five-digit field
                         // holds.
                         t.m_fPreset1 = 1000.0f;
                     },
                     {2, 0, 0, 0}, IDS_RECORD_VALUE_RANGE},
        RefusedParam{"TimerSourceNumberSixteen",
                     [](LiveDiagram &d) { d.Add<CTimer>("B01", 2, {"0", "1"}).m_nNumber = 1; },
                     {2, ITEM_COUNTER, 16, 1}, IDS_RECORD_REF_NUMBER},
        RefusedParam{"TimerNumberZero", [](LiveDiagram &d) { d.Add<CTimer>("B01", 2, {"0", "1"}); },
                     {2, 0, 0, 0}, IDS_RECORD_BLOCK_NUMBER},
        RefusedParam{"NegativeCounterPreset",
                     [](LiveDiagram &d) {
                         auto &c = d.Add<CCounter>("B01", 4, {"0", "1"});
                         c.m_nNumber = 1;
                         // The digits field has no place for a sign, so a negative preset is
                         // refused rather than written.
                         c.m_nPreset = -5;
                     },
                     {}, IDS_RECORD_VALUE_RANGE},
        RefusedParam{"DateWithMonthThirteen",
                     [](LiveDiagram &d) {
                         auto &r = d.Add<CRTC>("B01", 1);
                         r.m_nNumber = 1;
                         r.m_nMode = 2;
                         r.m_nOnMonth = 13;
                     },
                     {}, IDS_RECORD_VALUE_RANGE},
        RefusedParam{"WeekdayHour24",
                     [](LiveDiagram &d) {
                         auto &r = d.Add<CRTC>("B01", 1);
                         r.m_nNumber = 1;
                         // Hours end at 23; 24 is refused even though it would fit the two digits.
                         r.m_nOffHour = 24;
                     },
                     {}, IDS_RECORD_VALUE_RANGE},
        RefusedParam{"GateHasNoParameters", [](LiveDiagram &d) { d.Add<CAnd>("B01", 3); }, {},
                     IDS_RECORD_INVALID}),
    [](const ::testing::TestParamInfo<RefusedParam> &info) { return std::string(info.param.name); });

// ---- readings of poll replies ------------------------------------------------------------------------

TEST(PollReplies, BlockStatesFourToAHexCharacterSkippingOthers)
{
    // "5": blocks 1 and 3 on; "a" is not an upper-case hex digit and uses up no numbers; "1"
    // then gives block 5.
    std::string reply = commtest::Frame("#011CR5a1" + std::string(22, '0'));
    // The lowest bit of a character is the lowest block number: 5 is binary 0101, which switches
    // on the first and third of its four blocks. The 25 state characters cover blocks 1 to 100,
    // and the array has 101 places so that a block number is its own index.
    const std::array<int, 101> s = comm::DecodeBlockStates(reply);
    EXPECT_EQ(s[1], 1);
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[3], 1);
    EXPECT_EQ(s[4], 0);
    EXPECT_EQ(s[5], 1);
    EXPECT_EQ(s[6], 0);
    // Once the "a" is a valid digit it uses up blocks 5 to 8, so F switches block 8 on. The "1"
    // after it now speaks for block 9 instead of block 5.
    reply[8] = 'F';
    EXPECT_EQ(comm::DecodeBlockStates(reply)[8], 1);
}

TEST(PollReplies, AreaPointsByNumber)
{
    // Point 1 is at byte 7, one character per point, so points 3 and 12 are at bytes 9 and 18.
    // Point 13 would fall on the checksum and gives -1. Area Q gives -1 for point 9 although the
    // reply has a digit there, so the limit also depends on the area letter. The last check asks
    // for a byte beyond the end of a short reply.
    const std::string reply = commtest::Frame("#011CR001000000001");
    EXPECT_EQ(comm::AreaPointState(reply, 'I', 3), 1);
    EXPECT_EQ(comm::AreaPointState(reply, 'I', 12), 1);
    EXPECT_EQ(comm::AreaPointState(reply, 'I', 13), -1);
    EXPECT_EQ(comm::AreaPointState(reply, 'Q', 9), -1);
    EXPECT_EQ(comm::AreaPointState("\x02#011CR0", 'M', 5), -1);
}

// ---- the clock reply ---------------------------------------------------------------------------------

namespace {

struct ClockCase
{
    const char *name;
    const char *fields; // weekday, hour, minute, "00", year, month, day
    bool bAll;
    // A field that is refused shows the value it was given before the call, not zero.
    std::array<int, 6> expected; // weekday, hour, minute, year, month, day
};

class ClockReplies : public ::testing::TestWithParam<ClockCase>
{
};

} // namespace

TEST_P(ClockReplies, TakeOnlyFieldsACalendarHas)
{
    // Six different starting values make a kept field recognisable and show when a value lands in
    // the wrong global.
    g_nClockWeekday = 1;
    g_nClockHour = 2;
    g_nClockMinute = 3;
    g_nClockYear = 4;
    g_nClockMonth = 5;
    g_nClockDay = 6;
    const ClockCase &c = GetParam();
    // The result is true only if every field was taken. A false result still leaves the valid
    // fields stored, so the clock globals can then hold a mix of old and new values.
    EXPECT_EQ(comm::TakeClockReply(commtest::Frame(std::string("#011BR0") + c.fields)), c.bAll);
    EXPECT_EQ((std::array<int, 6>{g_nClockWeekday, g_nClockHour, g_nClockMinute, g_nClockYear, g_nClockMonth,
                                  g_nClockDay}),
              c.expected);
}

// "7246000240101" reads as weekday 7, hour 24, minute 60, then "00", year 24, month 1, day 1. The
// first three stay at 1, 2 and 3 and the date is taken. In "A1 1000240101" the weekday "A" and the
// hour "1 " are not numbers, while minute 10 is still used.
INSTANTIATE_TEST_SUITE_P(
    Fields, ClockReplies,
    ::testing::Values(ClockCase{"AllTaken", "0235900991231", true, {0, 23, 59, 99, 12, 31}},
                      ClockCase{"MonthZeroKept", "3101000240015", false, {3, 10, 10, 24, 5, 15}},
                      ClockCase{"MonthThirteenKept", "3101000241315", false, {3, 10, 10, 24, 5, 15}},
                      ClockCase{"DayZeroKept", "3101000240200", false, {3, 10, 10, 24, 2, 6}},
                      ClockCase{"DayThirtyTwoKept", "3101000240232", false, {3, 10, 10, 24, 2, 6}},
                      ClockCase{"WeekdaySevenHour24Kept", "7246000240101", false, {1, 2, 3, 24, 1, 1}},
                      ClockCase{"NotDigitsKept", "A1 1000240101", false, {1, 2, 10, 24, 1, 1}}),
    [](const ::testing::TestParamInfo<ClockCase> &info) { return std::string(info.param.name); });

// Replies of the value and status polls, written out by hand: head "\x02#011BR" and so on, the
// fields at the places the reply layouts give, then two checksum characters and ETX.
TEST(PollReplies, TimerAndCounterValuesComeFromTheirPlaces)
{
    // Time base 1 (tenths): digits 0, 1, 2, 3 at bytes 8..11 are 12.3 s.
    const std::string timer = std::string("\x02#011BRT") + "0123" + "00\x03";
    // Stops the test before the optional is dereferenced empty. The checksum characters in these
    // replies are a plain "00", since the readings depend only on the places of the fields.
    ASSERT_TRUE(comm::TimerValueOf(timer, 1).has_value());
    EXPECT_NEAR(*comm::TimerValueOf(timer, 1), 12.3f, 1e-4);
    // Base 0 counts the same digits 0123 in hundredths, giving 1.23 s.
    EXPECT_NEAR(*comm::TimerValueOf(timer, 0), 1.23f, 1e-5);
    EXPECT_FALSE(comm::TimerValueOf(std::string("\x02#011BRT") + "01x3" + "00\x03", 1).has_value());

    CCounter c;
    // Short form: ETX at byte 15, the count at 7..12.
    EXPECT_TRUE(comm::ApplyCounterValue(c, std::string("\x02#011BR") + "000042" + "00\x03"));
    // The polled count goes to the live field, apart from the m_nCurrent that belongs to the
    // counter itself.
    EXPECT_EQ(c.m_nLiveCurrent, 42);
    EXPECT_EQ(c.m_nCurrent, 0) << "the counter's own count stays";
    // Mode 7, long form: fixed time in hundredths at 7..10, the count at 11..16, ETX at 19.
    c.m_nMode = 7;
    EXPECT_TRUE(comm::ApplyCounterValue(c, std::string("\x02#011BR") + "0150" + "000777" + "00\x03"));
    EXPECT_EQ(c.m_nLiveCurrent, 777);
    EXPECT_FLOAT_EQ(c.m_fCurFixedTime, 1.5f);
    // A garbled count stores nothing.
    EXPECT_FALSE(comm::ApplyCounterValue(c, std::string("\x02#011BR") + "0150" + "00?777" + "00\x03"));
    // The count from the reply before is still there, so one bad reply does not disturb the value
    // last read.
    EXPECT_EQ(c.m_nLiveCurrent, 777);
}

TEST(PollReplies, StatusPollTakesEachKindsParametersFromItsRecord)
{
    // "DRB" reply of a timer in mode 0, time base 1: preset digits at 24..27.
    std::string drb(31, '0');
    drb.replace(24, 4, "0035");
    CTimer t;
    t.m_nTimeBase1 = 1;
    // Each entry gives the pin, the first byte and the digit count of one parameter in the "DRB"
    // reply. The position of the entry in the list is the number StoreStatusValue expects, so both
    // calls must see the block in the same mode.
    const auto values = comm::StatusValuesOf(t);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].nPin, 2);
    // The digits 0035 are read as 35, and time base 1 turns them into 3.5 s.
    comm::StoreStatusValue(t, 0, comm::ReplyDigits(drb, values[0].at, values[0].len));
    EXPECT_FLOAT_EQ(t.m_fPreset1, 3.5f);
    // Modes 1, 2, 3, 5 take the preset at pin 3; mode 6 has two, at 21..24 and 26..29.
    t.m_nMode = 2;
    EXPECT_EQ(comm::StatusValuesOf(t)[0].nPin, 3);
    t.m_nMode = 6;
    // An ASSERT, because the next line reads the second entry.
    ASSERT_EQ(comm::StatusValuesOf(t).size(), 2u);
    EXPECT_EQ(comm::StatusValuesOf(t)[1].at, 26u);

    CCounter c;
    c.m_nMode = 7;
    const auto cv = comm::StatusValuesOf(c);
    ASSERT_EQ(cv.size(), 3u);
    // The entries of mode 7 are, in order, the fixed time in hundredths, the upper limit and the
    // lower limit: 250 becomes 2.5 s, while 900 and 100 are stored unchanged.
    comm::StoreStatusValue(c, 0, 250);
    comm::StoreStatusValue(c, 1, 900);
    comm::StoreStatusValue(c, 2, 100);
    EXPECT_FLOAT_EQ(c.m_fFixedTime, 2.5f);
    EXPECT_EQ(c.m_nUpper, 900);
    EXPECT_EQ(c.m_nLower, 100);

    CAnalogCompare g;
    g.m_nMode = 3;
    EXPECT_EQ(comm::StatusValuesOf(g)[0].nPin, 3);
    // The comparator reference is also held in hundredths, so 1234 becomes 12.34.
    comm::StoreStatusValue(g, 0, 1234);
    EXPECT_FLOAT_EQ(g.m_fRef, 12.34f);

    EXPECT_EQ(comm::BlockNumberOfName("B07"), 7);
    // A name whose number part is not all digits gives -1, which cannot be mistaken for a block
    // number.
    EXPECT_EQ(comm::BlockNumberOfName("Bx7"), -1);
}
