/*
 * Checks how diagram blocks become write frames for the controller, and how the controller's
 * replies become blocks again. Small diagrams are built by hand and encoded with CRecordEncoder;
 * the first tests compare characters at fixed places in the frame, where byte 0 is the start byte,
 * the command stands at 5 and the record begins at 7. The round trips then turn a write frame into
 * the reply the controller would give, decode it and compare the members. The rest feed in replies
 * that must be refused and check the order of requests in a whole program image.
 */
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "comm/ProgramImage.h"
#include "model/Blocks.h"
#include "model/ItemList.h"
#include "model/Pin.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <functional>

using comm::CRecordEncoder;
using comm::CRecordError;
using commtest::Show;
using commtest::StationGuard;

namespace {

// A diagram built by hand: blocks with their pins ("0" output, "1".. inputs, value outputs "1",
// "2" where asked) and wires as the pins record them.
struct MiniDiagram : commtest::HandDiagram
{
    // An empty string stands for "no record", so tests can tell refusal from success without the
    // optional. The name must belong to a block already added, since the item found is
    // dereferenced at once. The encoder is made anew on each call, so changes made to the diagram
    // between two calls count. pError may stay null even when the block is refused.
    std::string Frame(const std::string &name, CRecordError *pError = nullptr) const
    {
        const CRecordEncoder encoder(items, pins);
        const CItemBase *p = items.GetAt(items.FindByName(name));
        const auto record = encoder.Encode(*p, pError);
        return record ? record->frame : std::string();
    }
};

} // namespace

// ---- worked examples of the record layouts --------------------------------------------------------

TEST(ProgramImage, AndBlockWithAnInputTheConstantHighAndAnOpenPin)
{
    // The second comparison below includes the header "?011", so the station is set before any
    // frame is built.
    StationGuard id(1);
    MiniDiagram d;
    d.Add<CInput>("I01", 0);
    d.Add<CHighInput>("High01", 0);
    d.Add<CAnd>("B07", 3);
    // Pins 1 and 2 get wires and pin 3 gets none, so one record shows the three forms of an input:
    // a name, HHH for the constant high, and three blanks.
    d.Wire("I01", "0", "B07", 1);
    d.Wire("High01", "0", "B07", 2);
    const std::string f = d.Frame("B07");
    // From byte 7 come the name B07, the two digits 01, and three characters for each input at 12,
    // 15 and 18: 3 + 2 + 9 makes the 14 compared.
    EXPECT_EQ(f.substr(7, 14), "B0701I01HHH   ") << Show(f);
    // The same record within its frame: six characters of header and command, the 14 of the
    // record, the checksum 5A and the end byte 03. With the start byte that is 24 bytes, the
    // length the bad logic records further down use too.
    EXPECT_EQ(f.substr(1), "?011DWB0701I01HHH   5A\x03") << Show(f);
}

// One window into one frame: build makes the diagram, and the text from byte "at" on must equal
// "expected". Nothing outside the window is compared, so two cases can share a diagram and look at
// different fields, as the two counter presets do.
struct FieldCase
{
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char *name;
    std::function<void(MiniDiagram &)> build; // the block under test is "B01"
    // Counted from the start byte of the frame, not from the start of the record: 10 is the first
    // character after a three-character block name at 7.
    std::size_t at;
    std::string expected;
};

class RecordFields : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(RecordFields, CarryTheValueWhereTheLayoutPutsIt)
{
    StationGuard id(1);
    MiniDiagram d;
    GetParam().build(d);
    // The block encoded is the last one added, whatever its name. A builder therefore adds its
    // sources first and the block under test at the end.
    const std::string f = d.Frame(d.items[d.items.GetCount() - 1]->m_strName);
    // Stops a refused block here; substr would throw on an empty string for the offsets used
    // below.
    ASSERT_FALSE(f.empty());
    EXPECT_TRUE(CProtocol::ChecksumMatches(f, static_cast<int>(f.size())));
    EXPECT_EQ(f.substr(GetParam().at, GetParam().expected.size()), GetParam().expected) << Show(f);
}

INSTANTIATE_TEST_SUITE_P(Examples, RecordFields,
                         ::testing::Values(FieldCase{"TimerPresetInItsTimeBase",
                                                     [](MiniDiagram &d) {
                                                         auto &t = d.Add<CTimer>("B01", 2, {"0", "1"});
                                                         // Base 1 counts in tenths, so 2.5 becomes 25 and
                                                         // fills bytes 22 to 26 as 00025. The base stands
                                                         // just before them at 21, written as 2, one more
                                                         // than the member's value.
                                                         t.m_nTimeBase1 = 1;
                                                         t.m_fPreset1 = 2.5f;
                                                         t.m_nNumber = 1;
                                                     },
                                                     21, "200025"},
                                           FieldCase{"TimerPresetRoundedUpByATenth",
                                                     [](MiniDiagram &d) {
                                                         auto &t = d.Add<CTimer>("B01", 2, {"0", "1"});
                                                         // As a float 1.15 lies slightly below 1.15, so
                                                         // merely cutting off the fraction of its hundredths
                                                         // could give 114. The record must hold 00115.
                                                         t.m_fPreset1 = 1.15f;
                                                         t.m_nNumber = 1;
                                                     },
                                                     22, "00115"},
                                           FieldCase{"CounterPreset",
                                                     [](MiniDiagram &d) {
                                                         auto &c = d.Add<CCounter>("B01", 4, {"0", "1"});
                                                         // Mode and number follow the kind letter: mode 3 is
                                                         // written one higher as 4, and number 2 as the two
                                                         // digits 02, which gives 1C402 from byte 10.
                                                         c.m_nMode = 3;
                                                         c.m_nPreset = 1234;
                                                         c.m_nNumber = 2;
                                                     },
                                                     10, "1C402"},
                                           FieldCase{"CounterPresetDigits",
                                                     [](MiniDiagram &d) {
                                                         auto &c = d.Add<CCounter>("B01", 4, {"0", "1"});
                                                         c.m_nMode = 3;
                                                         // The diagram of the case before, seen further on:
                                                         // the preset is decimal, padded with zeros to six
                                                         // digits from byte 24.
                                                         c.m_nPreset = 1234;
                                                         c.m_nNumber = 2;
                                                     },
                                                     24, "001234"},
                                           FieldCase{"ComparatorModeFourNamesA01",
                                                     [](MiniDiagram &d) {
                                                         d.Add<CAinput>("Ai03", 0);
                                                         auto &g = d.Add<CAnalogCompare>("B01", 4);
                                                         // Only Ai03 is wired, to pin 2, and it fills bytes
                                                         // 18 to 20 as A03. In this mode the next three
                                                         // characters read A01 although no wire leads there.
                                                         g.m_nMode = 3;
                                                         g.m_nNumber = 1;
                                                         d.Wire("Ai03", "0", "B01", 2);
                                                     },
                                                     18, "A03A01"},
                                           FieldCase{"ClockWithoutInput",
                                                     [](MiniDiagram &d) {
                                                         auto &r = d.Add<CRTC>("B01", 1);
                                                         r.m_nNumber = 1;
                                                         r.m_nDayFrom = 1;
                                                         r.m_nDayTo = 5;
                                                         // The window ends in pairs of decimal digits: days
                                                         // 01 and 05, on at 07 30, off at 18 00. The off
                                                         // minute is not set here and comes out as 00.
                                                         r.m_nOnHour = 7;
                                                         r.m_nOnMinute = 30;
                                                         r.m_nOffHour = 18;
                                                     },
                                                     15,
                                                     " 0001050730"
                                                     "1800"},
                                           FieldCase{"PwmModeMinusOne",
                                                     [](MiniDiagram &d) {
                                                         d.Add<CInput>("I01", 0);
                                                         auto &p = d.Add<CPWM>("P01", 4, {});
                                                         // Mode -1 is written as 1 at byte 22, not as a sign
                                                         // and a digit. The first high value follows in five
                                                         // digits, 00012. Before them stand four input places
                                                         // from byte 10, of which only the second is wired.
                                                         p.m_nMode = -1;
                                                         p.m_nHigh[0] = 12;
                                                         d.Wire("I01", "0", "P01", 2);
                                                     },
                                                     10, "   I01      100012"},
                                           FieldCase{"CounterFedByAHighSpeedInput",
                                                     [](MiniDiagram &d) {
                                                         // The record drops the "HS-" and names the input
                                                         // I01. In this five-input form the wire on pin 1
                                                         // lands at byte 18, and the three characters from 15
                                                         // stay blank.
                                                         d.Add<CHSInput>("HS-I01", 0);
                                                         auto &c = d.Add<CCounter>("B01", 5, {"0", "1"});
                                                         c.m_nMode = 7;
                                                         c.m_nNumber = 1;
                                                         d.Wire("HS-I01", "0", "B01", 1);
                                                     },
                                                     15, "   I01"},
                                           FieldCase{"TimerValueFromAnotherTimersSecondOutput",
                                                     [](MiniDiagram &d) {
                                                         auto &src = d.Add<CTimer>("B02", 3, {"0", "1", "2"});
                                                         src.m_nMode = 6;
                                                         src.m_nNumber = 3;
                                                         // A wire from output "2" refers to this second
                                                         // number, not to m_nNumber. 12 is written in hex, so
                                                         // the reference is T0C, padded with two blanks to
                                                         // fill the five characters of the preset it
                                                         // replaces.
                                                         src.m_nNumber2 = 12;
                                                         auto &t = d.Add<CTimer>("B01", 2, {"0", "1"});
                                                         t.m_nNumber = 1;
                                                         d.Wire("B02", "2", "B01", 2);
                                                     },
                                                     22, "T0C  "},
                                           FieldCase{"LinkRecord",
                                                     [](MiniDiagram &d) {
                                                         d.Add<CMarker>("M01", 1);
                                                         auto &l = d.Add<CLink>("L01", 1, {});
                                                         l.m_nParam1 = 4;
                                                         l.m_nParam2 = 3;
                                                         l.m_nParam3 = 5;
                                                         // The address is written in decimal: 17 closes the
                                                         // record as "17", where hex would give "11". Just
                                                         // before it stands m_nParam2 as 03.
                                                         l.m_nAddress = 17;
                                                         d.Wire("M01", "0", "L01", 1);
                                                     },
                                                     10, "M0115M0317"}),
                         [](const ::testing::TestParamInfo<FieldCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(ProgramImage, AnalogWriteOfTheExample)
{
    StationGuard id(1);
    // The array keeps each quantity together for all channels. Index 1 picks entry 1, the 105, and
    // entry 5, the -7, so the two values lie four apart.
    std::array<int, 12> settings{10, 105, 10, 10, 0, -7, 0, 0, 0, 0, 0, 0};
    const auto f = comm::BuildAnalogWrite(1, settings, nullptr);
    ASSERT_TRUE(f);
    // The channel goes out as 2 for index 1, then the gain in three digits and the offset as a
    // sign with two digits. The last two characters before the end byte are the checksum.
    EXPECT_EQ(f->substr(1), "?011AW2105-07C7\x03");
    // The read reply has no channel digit: the gain follows the command directly, unlike in the
    // write frame above.
    const auto back = comm::DecodeAnalogRead(commtest::Frame("#011AR105-07"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nGain, 105);
    EXPECT_EQ(back->nOffset, -7);
    EXPECT_EQ(back->nSign, 0);
}

TEST(ProgramImage, GlyphTransferForm)
{
    comm::Glyph32 topLeft{};
    // The top left pixel is the highest bit of byte 0 in memory but the lowest bit of the first
    // byte sent, hence 01 and not 80.
    topLeft[0] = 0x80;
    EXPECT_EQ(comm::EncodeGlyphHex(topLeft), "01" + std::string(62, '0'));
    comm::Glyph32 topRow{};
    // Two bytes make one row of 16 pixels. When sent, each of these pixels sets the lowest bit of
    // a byte of its own, so the row becomes sixteen times 01. A byte sent thus holds eight pixels
    // of a column, and the first 16 bytes cover the upper half.
    topRow[0] = topRow[1] = 0xFF;
    std::string row;
    for (int i = 0; i < 16; ++i)
        row += "01";
    EXPECT_EQ(comm::EncodeGlyphHex(topRow), row + std::string(32, '0'));
    EXPECT_EQ(comm::DecodeGlyphHex(row + std::string(32, '0')), topRow);
    comm::Glyph32 bottomRight{};
    // The opposite corner: lowest bit of the last byte in memory, highest bit of the last byte
    // sent. Together with the top left case this pins the direction of both axes.
    bottomRight[31] = 0x01;
    EXPECT_EQ(comm::EncodeGlyphHex(bottomRight), std::string(62, '0') + "80");
    // Every pixel pattern comes back.
    comm::Glyph32 mixed{};
    // 37 is odd, so the 32 values all differ modulo 256. Swapped bytes or mirrored bits would
    // therefore show, which a regular picture might hide.
    for (std::size_t i = 0; i < 32; ++i)
        mixed[i] = static_cast<std::uint8_t>(i * 37 + 11);
    EXPECT_EQ(comm::DecodeGlyphHex(comm::EncodeGlyphHex(mixed)), mixed);
    // Lower-case digits read as 0.
    EXPECT_EQ(comm::DecodeGlyphHex("0a" + std::string(62, '0')), comm::Glyph32{});
    StationGuard id(1);
    // After the command UW the glyph's index 39 travels as 2C, hex for 44, five more than the
    // index. The first byte of the picture follows it.
    EXPECT_EQ(comm::BuildGlyphWrite(39, topLeft).substr(5, 6), "UW2C01");
}

// ---- values and references the record cannot carry -------------------------------------------------

TEST(ProgramImage, ValuesLongerThanTheirFieldAreRefusedNamingTheBlock)
{
    MiniDiagram d;
    auto &t = d.Add<CTimer>("B04", 2, {"0", "1"});
    t.m_nNumber = 1;
    t.m_fPreset1 = 1000.0f; // 100000 hundredths: six digits in a five-digit field
    CRecordError error;
    // The encoder gives no record at all instead of cutting the number to its field, and the error
    // carries both the string's ID and a text with the block's name.
    EXPECT_TRUE(d.Frame("B04", &error).empty());
    EXPECT_EQ(error.nStringId, IDS_RECORD_VALUE_RANGE);
    EXPECT_TRUE(error.text.contains(QStringLiteral("B04")));

    // A negative preset is refused as well, though its digits would fit. No error object is passed
    // here, so this also covers a refusal with a null pointer.
    t.m_fPreset1 = -1.0f;
    EXPECT_TRUE(d.Frame("B04").empty());

    // The same preset fed by a value source is not written, so it does not matter.
    t.m_fPreset1 = 1000.0f;
    d.Add<CAinput>("Ai01", 0);
    // With pin 2 wired, the five characters from 22 hold the source's name padded with blanks, and
    // the range check that refused 1000.0 before must no longer apply.
    d.Wire("Ai01", "0", "B04", 2);
    EXPECT_EQ(d.Frame("B04").substr(22, 5), "A01  ");
}

TEST(ProgramImage, TimerAndCounterReferencesBeyondFifteenAreRefused)
{
    MiniDiagram d;
    auto &c = d.Add<CCounter>("B02", 4, {"0", "1"});
    // The counter's own number is what fails, but the error appears when the timer that reads the
    // counter is encoded, since its record has to carry the reference.
    c.m_nNumber = 16;
    auto &t = d.Add<CTimer>("B01", 2, {"0", "1"});
    t.m_nNumber = 1;
    d.Wire("B02", "1", "B01", 2);
    CRecordError error;
    EXPECT_TRUE(d.Frame("B01", &error).empty());
    EXPECT_EQ(error.nStringId, IDS_RECORD_REF_NUMBER);
    c.m_nNumber = 10;
    // 10 is within the limit and becomes the hex digits 0A after the letter C. The edit through c
    // counts because Add returned a reference to the item in the diagram.
    EXPECT_EQ(d.Frame("B01").substr(22, 3), "C0A");
}

TEST(ProgramImage, JunctionWhoseEntryLostItsWireFeedsNothing)
{
    MiniDiagram d;
    d.Add<CInput>("I02", 0);
    auto &entry = d.Add<CSplitBlock>("101", 1, {});
    // Value 0 marks the half where the wire enters, value 1 the half where it leaves. No wire
    // joins the halves: one runs from I02 to 101, the other from 102 to B09.
    entry.m_nValue = 0;
    entry.m_strComment = "B09/1";
    auto &exit = d.Add<CSplitBlock>("102", 0);
    exit.m_nValue = 1;
    exit.m_strComment = "I02";
    d.Add<CNOT>("B09", 1);
    d.Wire("I02", "0", "101", 1);
    d.Wire("102", "0", "B09", 1);
    // A junction has no place in the record. B09's first input, at byte 12, names the real source
    // behind it, I02, and neither of the halves.
    EXPECT_EQ(d.Frame("B09").substr(12, 3), "I02");
    // The wire into the entry half is deleted; the exit's comment still names I02.
    d.Pin("101", "1", 0).m_strPeer.clear();
    // The wire from 102 to B09 is still there, yet the input must read as open. Relying on the
    // exit's comment alone would give I02 again.
    EXPECT_EQ(d.Frame("B09").substr(12, 3), "   ");
}

TEST(ProgramImage, BlocksWithoutRecordsGiveNothing)
{
    MiniDiagram d;
    d.Add<CInput>("I01", 0);
    d.Add<CDif>("B03", 1);
    // A CAnd does have a record under a name such as B07, so here it is the name X05 that keeps it
    // out.
    d.Add<CAnd>("X05", 3);
    const CRecordEncoder encoder(d.items, d.pins);
    for (const auto &p : d.items) {
        CRecordError error;
        EXPECT_FALSE(encoder.Encode(*p, &error)) << p->m_strName;
        // Having no record is not a failure: the result is empty but the error stays 0. Callers
        // need both to tell a block that is skipped from one that is refused.
        EXPECT_EQ(error.nStringId, 0);
    }
}

// ---- encode, the controller's read-back, decode ----------------------------------------------------

namespace {

// One block and the comparison that fits its kind. The test itself compares type and name, so
// "same" looks only at the members special to the kind.
struct RoundTripCase
{
    const char *name;
    std::function<void(MiniDiagram &)> build; // the last block added is the one under test
    std::function<void(const CItemBase &, const CItemBase &)> same;
};

// The casts are to references, so a decoded block of another class throws std::bad_cast and fails
// the test instead of being compared as something it is not.
void SameTimer(const CItemBase &a, const CItemBase &b)
{
    const auto &x = dynamic_cast<const CTimer &>(a);
    const auto &y = dynamic_cast<const CTimer &>(b);
    EXPECT_EQ(x.m_nMode, y.m_nMode);
    EXPECT_EQ(x.m_nNumber, y.m_nNumber);
    EXPECT_EQ(x.m_nTimeBase1, y.m_nTimeBase1);
    EXPECT_FLOAT_EQ(x.m_fPreset1, y.m_fPreset1);
    // The builder fills the second number, base and preset in every mode, but they are compared in
    // mode 6 alone, the one built with a second value output.
    if (x.m_nMode == 6) {
        EXPECT_EQ(x.m_nNumber2, y.m_nNumber2);
        EXPECT_EQ(x.m_nTimeBase2, y.m_nTimeBase2);
        EXPECT_FLOAT_EQ(x.m_fPreset2, y.m_fPreset2);
    }
}

void SameCounter(const CItemBase &a, const CItemBase &b)
{
    const auto &x = dynamic_cast<const CCounter &>(a);
    const auto &y = dynamic_cast<const CCounter &>(b);
    EXPECT_EQ(x.m_nMode, y.m_nMode);
    EXPECT_EQ(x.m_nNumber, y.m_nNumber);
    // Mode 7 works with a fixed time and two limits, the other modes with one preset. The builder
    // sets all of them, so only the set that belongs to the mode may be compared.
    if (x.m_nMode == 7) {
        EXPECT_FLOAT_EQ(x.m_fFixedTime, y.m_fFixedTime);
        EXPECT_EQ(x.m_nUpper, y.m_nUpper);
        EXPECT_EQ(x.m_nLower, y.m_nLower);
    } else {
        EXPECT_EQ(x.m_nPreset, y.m_nPreset);
    }
}

void SameClock(const CItemBase &a, const CItemBase &b)
{
    const auto &x = dynamic_cast<const CRTC &>(a);
    const auto &y = dynamic_cast<const CRTC &>(b);
    EXPECT_EQ(x.m_nMode, y.m_nMode);
    EXPECT_EQ(x.m_nNumber, y.m_nNumber);
    if (x.m_nMode == 2) {
        // Years are kept as text. Comparing their numbers lets a leading zero differ between the
        // original and the decoded block.
        EXPECT_EQ(std::atoi(x.m_strOnYear.c_str()), std::atoi(y.m_strOnYear.c_str()));
        EXPECT_EQ(std::atoi(x.m_strOffYear.c_str()), std::atoi(y.m_strOffYear.c_str()));
        EXPECT_EQ(x.m_nOnMonth, y.m_nOnMonth);
        EXPECT_EQ(x.m_nOnDay, y.m_nOnDay);
        EXPECT_EQ(x.m_nOffMonth, y.m_nOffMonth);
        EXPECT_EQ(x.m_nOffDay, y.m_nOffDay);
    } else {
        EXPECT_EQ(x.m_nDayFrom, y.m_nDayFrom);
        EXPECT_EQ(x.m_nDayTo, y.m_nDayTo);
        EXPECT_EQ(x.m_nOnHour, y.m_nOnHour);
        EXPECT_EQ(x.m_nOnMinute, y.m_nOnMinute);
        EXPECT_EQ(x.m_nOffHour, y.m_nOffHour);
        EXPECT_EQ(x.m_nOffMinute, y.m_nOffMinute);
    }
}

void SameComparator(const CItemBase &a, const CItemBase &b)
{
    const auto &x = dynamic_cast<const CAnalogCompare &>(a);
    const auto &y = dynamic_cast<const CAnalogCompare &>(b);
    EXPECT_EQ(x.m_nMode, y.m_nMode);
    EXPECT_EQ(x.m_nNumber, y.m_nNumber);
    EXPECT_FLOAT_EQ(x.m_fRef, y.m_fRef);
}

// For kinds that carry no settings compared here: type and name, checked by the test itself, are
// enough.
void NothingMore(const CItemBase &, const CItemBase &) {}

// The block gets no wires, so these cases run with all inputs open.
template <class T> RoundTripCase Logic(const char *name, int nInputs)
{
    return {name, [nInputs](MiniDiagram &d) { d.Add<T>("B11", nInputs); }, NothingMore};
}

// The preset has to fit five digits in the base given with it. 99.9 in base 1 is 999 tenths, while
// 9999.0 would need 999900 hundredths in base 0 and be refused, so that case uses base 2.
RoundTripCase Timer(const char *name, int nMode, int nBase, float fPreset)
{
    return {name,
            [=](MiniDiagram &d) {
                // Mode 6 has one more input and a second value output "2"; the pins have to match
                // the mode.
                auto &t = d.Add<CTimer>("B12", nMode == 6 ? 3 : 2,
                                        nMode == 6 ? std::vector<std::string>{"0", "1", "2"}
                                                   : std::vector<std::string>{"0", "1"});
                t.m_nMode = nMode;
                t.m_nNumber = 4;
                t.m_nNumber2 = 9;
                t.m_nTimeBase1 = nBase;
                t.m_fPreset1 = fPreset;
                t.m_nTimeBase2 = 2;
                t.m_fPreset2 = 125.0f;
            },
            SameTimer};
}

RoundTripCase Counter(const char *name, int nMode)
{
    return {name,
            [=](MiniDiagram &d) {
                auto &c = d.Add<CCounter>("B13", nMode == 7 ? 5 : 4, {"0", "1"});
                c.m_nMode = nMode;
                c.m_nNumber = 15;
                // Six digits fill the preset's field completely, so a lost digit at either end
                // would show.
                c.m_nPreset = 987654;
                c.m_fFixedTime = 12.34f;
                c.m_nUpper = 500000;
                c.m_nLower = 7;
            },
            SameCounter};
}

RoundTripCase Clock(const char *name, int nMode)
{
    return {name,
            [=](MiniDiagram &d) {
                auto &r = d.Add<CRTC>("B14", 1);
                r.m_nMode = nMode;
                r.m_nNumber = 2;
                r.m_nDayFrom = 1;
                r.m_nDayTo = 6;
                // Sets the times of day and the dates, so one builder serves the weekday modes 0
                // and 1 as well as mode 2.
                commtest::SetClockTimesAndDates(r);
            },
            SameClock};
}

RoundTripCase Comparator(const char *name, int nMode)
{
    return {name,
            [=](MiniDiagram &d) {
                auto &g = d.Add<CAnalogCompare>("B15", 4);
                g.m_nMode = nMode;
                g.m_nNumber = 3;
                g.m_fRef = 4.56f;
            },
            SameComparator};
}

class BlockRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

} // namespace

TEST_P(BlockRoundTrip, EncodeReadBackDecodeIsTheIdentity)
{
    StationGuard id(1);
    MiniDiagram d;
    GetParam().build(d);
    // Refers to the item inside the diagram, so d has to outlive it. The builder must add the
    // block under test last.
    const CItemBase &original = *d.items[d.items.GetCount() - 1];
    const std::string dw = d.Frame(original.m_strName);
    ASSERT_FALSE(dw.empty());
    // A block is not read back in the form it was written; the emulator makes the reply from the
    // write frame. Decoding dw directly would test the wrong layout.
    const std::string drb = emu::BlockReadBack(dw, 1);
    comm::CRecordError error;
    const std::unique_ptr<CItemBase> back = comm::DecodeBlockRecord(drb, comm::CRecordLimits{}, &error);
    // A null result would be dereferenced below, so the test stops here and prints the decoder's
    // message with the reply.
    ASSERT_TRUE(back) << error.text.toStdString() << " " << Show(drb);
    EXPECT_EQ(back->m_nType, original.m_nType);
    EXPECT_EQ(back->m_strName, original.m_strName);
    GetParam().same(original, *back);
}

// The modes are listed one by one because the layout and the compared members depend on them:
// timers 0 to 6, counters 0 to 7, clocks 0 to 2 and comparators 0 to 4. A new mode needs a line
// here.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, BlockRoundTrip,
    ::testing::Values(Logic<CAnd>("And", 3), Logic<CAndEdge>("AndEdge", 3), Logic<CNAnd>("Nand", 3),
                      Logic<CNAndEdge>("NandEdge", 3), Logic<COR>("Or", 3), Logic<CNOR>("Nor", 3),
                      Logic<CXOR>("Xor", 2), Logic<CRSTrigger>("Rs", 2), Logic<CNOT>("Not", 1),
                      Logic<CPulse>("Pulse", 1), Timer("TimerMode0", 0, 0, 12.34f),
                      Timer("TimerMode1", 1, 1, 99.9f), Timer("TimerMode2", 2, 2, 9999.0f),
                      Timer("TimerMode3", 3, 3, 5.0f), Timer("TimerMode4", 4, 0, 0.01f),
                      Timer("TimerMode5", 5, 1, 0.5f), Timer("TimerMode6", 6, 1, 42.0f),
                      Counter("CounterMode0", 0), Counter("CounterMode1", 1), Counter("CounterMode2", 2),
                      Counter("CounterMode3", 3), Counter("CounterMode4", 4), Counter("CounterMode5", 5),
                      Counter("CounterMode6", 6), Counter("CounterMode7", 7), Clock("ClockWeekdays", 0),
                      Clock("ClockWeekdays2", 1), Clock("ClockDates", 2), Comparator("CompareMode0", 0),
                      Comparator("CompareMode1", 1), Comparator("CompareMode2", 2),
                      Comparator("CompareMode3", 3), Comparator("CompareMode4", 4)),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

namespace {

struct OperandCase
{
    const char *name;
    // The kind of operand asked for. The decoder takes it as an argument and refuses a reply that
    // names another kind.
    int nIndex;
    std::function<void(MiniDiagram &)> build; // the last block added, fed by I01 on pin 1
    std::function<void(const CItemBase &, const CItemBase &)> same;
};

class OperandRoundTrip : public ::testing::TestWithParam<OperandCase>
{
};

// For operands with one input and no settings. The name is passed in, as the number in it may be
// hex: Y0C and M0F must come back unchanged.
template <class T> OperandCase Coil(const char *name, int nIndex, const char *block)
{
    return {name, nIndex, [block](MiniDiagram &d) { d.Add<T>(block, 1); }, NothingMore};
}

} // namespace

TEST_P(OperandRoundTrip, EncodeReadBackDecodeIsTheIdentity)
{
    StationGuard id(1);
    MiniDiagram d;
    // Added before the builder runs, so that the operand under test is still the last item. The
    // wire can only follow once that item exists.
    d.Add<CInput>("I01", 0);
    GetParam().build(d);
    const CItemBase &original = *d.items[d.items.GetCount() - 1];
    d.Wire("I01", "0", original.m_strName, 1);
    std::string ow = d.Frame(original.m_strName);
    ASSERT_FALSE(ow.empty());
    // The controller gives the record back as written.
    std::string reply = ow;
    // Unlike a block, an operand comes back in its written layout. Only the first header character
    // and the command change: ? becomes # and OW becomes OR.
    reply[1] = '#';
    reply[5] = 'O';
    reply[6] = 'R';
    comm::CRecordError error;
    const std::unique_ptr<CItemBase> back =
        comm::DecodeOperandRecord(reply, GetParam().nIndex, comm::CRecordLimits{}, &error);
    ASSERT_TRUE(back) << error.text.toStdString() << " " << Show(reply);
    EXPECT_EQ(back->m_nType, original.m_nType);
    EXPECT_EQ(back->m_strName, original.m_strName);
    // In operand records the first input follows the name directly, at byte 10, where a logic
    // block's first input stands at 12.
    EXPECT_EQ(reply.substr(10, 3), "I01");
    GetParam().same(original, *back);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, OperandRoundTrip,
    ::testing::Values(Coil<COutput>("OutputQ", comm::CMD_OR_Q, "Q03"),
                      Coil<CYOut>("OutputY", comm::CMD_OR_Y, "Y0C"),
                      Coil<CMarker>("MarkerM", comm::CMD_OR_M, "M0F"),
                      Coil<CNMarker>("MarkerN", comm::CMD_OR_N, "N01"),
                      OperandCase{"Hmi", comm::CMD_OR_H,
                                  [](MiniDiagram &d) {
                                      auto &h = d.Add<CHMI>("H02", 1, {});
                                      h.m_nSetting = 1;
                                      // The cells repeat F2, 03 and x. 03 is also the byte that
                                      // ends a frame, so a decoder that looked for the end instead
                                      // of counting would cut the text short; F2 covers bytes
                                      // above the ASCII range.
                                      for (std::size_t i = 0; i < h.m_cellChar.size(); ++i)
                                          h.m_cellChar[i] = static_cast<std::uint8_t>(i % 3 == 0   ? 0xF2
                                                                                      : i % 3 == 1 ? 0x03
                                                                                                   : 'x');
                                  },
                                  [](const CItemBase &a, const CItemBase &b) {
                                      const auto &x = dynamic_cast<const CHMI &>(a);
                                      const auto &y = dynamic_cast<const CHMI &>(b);
                                      EXPECT_EQ(x.m_nSetting, y.m_nSetting);
                                      EXPECT_EQ(x.m_cellChar, y.m_cellChar);
                                  }},
                      OperandCase{"Link", comm::CMD_OR_L,
                                  [](MiniDiagram &d) {
                                      auto &l = d.Add<CLink>("L02", 1, {});
                                      l.m_nAddressMode = 1;
                                      l.m_nParam1 = 3;
                                      l.m_nParam2 = 2;
                                      l.m_nParam3 = 6;
                                      l.m_nAddress = 33;
                                  },
                                  [](const CItemBase &a, const CItemBase &b) {
                                      const auto &x = dynamic_cast<const CLink &>(a);
                                      const auto &y = dynamic_cast<const CLink &>(b);
                                      EXPECT_EQ(x.m_nAddressMode, y.m_nAddressMode);
                                      EXPECT_EQ(x.m_nParam1, y.m_nParam1);
                                      EXPECT_EQ(x.m_nParam2, y.m_nParam2);
                                      EXPECT_EQ(x.m_nParam3, y.m_nParam3);
                                      EXPECT_EQ(x.m_nAddress, y.m_nAddress);
                                  }},
                      OperandCase{"Pwm", comm::CMD_OR_P,
                                  [](MiniDiagram &d) {
                                      auto &p = d.Add<CPWM>("P02", 4, {});
                                      p.m_nMode = 5;
                                      for (std::size_t i = 0; i < 8; ++i) {
                                          // The high values run from 0 to 7777 and the low ones
                                          // from 99999 down to 99992, all different. A mixed-up
                                          // step or a swapped pair shows, and the low values fill
                                          // all five digits.
                                          p.m_nHigh[i] = static_cast<int>(i * 1111);
                                          p.m_nLow[i] = 99999 - static_cast<int>(i);
                                      }
                                  },
                                  [](const CItemBase &a, const CItemBase &b) {
                                      const auto &x = dynamic_cast<const CPWM &>(a);
                                      const auto &y = dynamic_cast<const CPWM &>(b);
                                      EXPECT_EQ(x.m_nMode, y.m_nMode);
                                      EXPECT_EQ(x.m_nHigh, y.m_nHigh);
                                      EXPECT_EQ(x.m_nLow, y.m_nLow);
                                  }},
                      OperandCase{"Shift", comm::CMD_OR_S,
                                  [](MiniDiagram &d) {
                                      auto &s = d.Add<CShift>("S01", 2, {});
                                      s.m_nOutputKind = 1;
                                      s.m_nOutputCount = 6;
                                  },
                                  [](const CItemBase &a, const CItemBase &b) {
                                      const auto &x = dynamic_cast<const CShift &>(a);
                                      const auto &y = dynamic_cast<const CShift &>(b);
                                      EXPECT_EQ(x.m_nOutputKind, y.m_nOutputKind);
                                      EXPECT_EQ(x.m_nOutputCount, y.m_nOutputCount);
                                  }}),
    [](const ::testing::TestParamInfo<OperandCase> &info) { return std::string(info.param.name); });

// ---- records from the controller that cannot be taken ---------------------------------------------

namespace {

// A reply that is well framed but wrong in its content. Only the part that matters is spelled out;
// ReplyOf adds the header and fills the rest.
struct BadRecord
{
    const char *name;
    std::string from7; // reply bytes from 7 on
    // Length of the whole frame, with start byte, checksum and end byte. For a marker that is 7 +
    // 6 + 3 = 16.
    int nLength;
    int nIndex; // CMD_DRB or an "OR" index
};

class BadRecords : public ::testing::TestWithParam<BadRecord>
{
};

std::string ReplyOf(const BadRecord &c)
{
    std::string r = std::string(1, comm::kStx) + (c.nIndex == comm::CMD_DRB ? "#011DR" : "#011OR") + c.from7;
    // Pads with zeros up to the full length before the checksum is put on. For the PWM record the
    // 16 characters given end at byte 22, and the zeros then stand for its eight pairs of
    // five-digit values: 23 + 80 + 3 = 106. A text too long for nLength would be cut.
    r.resize(static_cast<std::size_t>(c.nLength), '0');
    CProtocol::AppendChecksum(r, c.nLength);
    return r;
}

} // namespace

TEST_P(BadRecords, AreRefusedWithAMessage)
{
    const BadRecord &c = GetParam();
    comm::CRecordLimits limits;
    // Limits below the numbers used in the two "BeyondTheModel" cases: timer 05 against 4 and
    // marker 09 against 8. Both numbers are well formed, so the limits alone must cause the
    // refusal.
    limits.nTimers = 4;
    limits.nM = 8;
    comm::CRecordError error;
    const std::string reply = ReplyOf(c);
    // Blocks and operands have separate decoders; CMD_DRB selects the first, and any other index
    // goes on to the operand decoder.
    const auto p = c.nIndex == comm::CMD_DRB ? comm::DecodeBlockRecord(reply, limits, &error)
                                             : comm::DecodeOperandRecord(reply, c.nIndex, limits, &error);
    EXPECT_FALSE(p);
    // One string ID serves all of these cases, unlike the encoder, which tells a value out of
    // range from a bad reference.
    EXPECT_EQ(error.nStringId, IDS_RECORD_INVALID) << Show(reply);
    EXPECT_FALSE(error.text.isEmpty());
}

// Codes are checked as written in the record. A counter's mode is written one higher than its
// member, so the 9 would be mode 8, one past the highest mode in the round trips.
// OtherKindThanAsked holds a proper output, Q01, but the request was for markers.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecords,
    ::testing::Values(BadRecord{"NotABlockName", "X0101I01      ", 24, comm::CMD_DRB},
                      BadRecord{"BlockNumberZero", "B0001I01      ", 24, comm::CMD_DRB},
                      BadRecord{"UnknownLogicKind", "B010BI01      ", 24, comm::CMD_DRB},
                      BadRecord{"UnknownBlockKind", "B011Z10", 31, comm::CMD_DRB},
                      BadRecord{"TimerModeEight", "B011T801  I01   20100", 31, comm::CMD_DRB},
                      BadRecord{"TimerNumberNotHex", "B011T10G", 31, comm::CMD_DRB},
                      BadRecord{"TimerNumberBeyondTheModel", "B011T105  I01   20100", 31, comm::CMD_DRB},
                      BadRecord{"TimerBaseFive", "B011T101  I01   50100", 31, comm::CMD_DRB},
                      BadRecord{"PresetWithALetterInside", "B011T101  I01   212A4", 31, comm::CMD_DRB},
                      BadRecord{"CounterModeNine", "B011C9010", 33, comm::CMD_DRB},
                      BadRecord{"ClockHourTwentyFive", "B011R101 0001022500", 33, comm::CMD_DRB},
                      BadRecord{"MarkerBeyondTheModel", "M09I01", 16, comm::CMD_OR_M},
                      BadRecord{"MarkerNumberNotHex", "M0ZI01", 16, comm::CMD_OR_M},
                      BadRecord{"OtherKindThanAsked", "Q01I01", 16, comm::CMD_OR_M},
                      BadRecord{"LinkPastTheTable", "L01I0118Q0160", 23, comm::CMD_OR_L},
                      BadRecord{"LinkKindUnknown", "L01I0114Z0101", 23, comm::CMD_OR_L},
                      BadRecord{"PwmModeNine", "P01I01         9", 106, comm::CMD_OR_P},
                      BadRecord{"ShiftCountNine", "S01I01I02Q9", 21, comm::CMD_OR_S}),
    [](const ::testing::TestParamInfo<BadRecord> &info) { return std::string(info.param.name); });

// The counterpart of the bad records: the decoder returns null here too, so only the error's ID of
// 0 tells an unused operand from a damaged reply.
TEST(ProgramImage, OperandNotInUseIsNoBlockAndNoError)
{
    comm::CRecordError error;
    // Three blanks where the input's name would stand mark the marker as not in use.
    std::string r = std::string(1, comm::kStx) + "#011ORM03   ";
    r.resize(16, '0');
    CProtocol::AppendChecksum(r, 16);
    EXPECT_FALSE(comm::DecodeOperandRecord(r, comm::CMD_OR_M, comm::CRecordLimits{}, &error));
    EXPECT_EQ(error.nStringId, 0);
}

TEST(ProgramImage, WriteRequestsComeInTheControllersOrder)
{
    const std::array<comm::Glyph32, 40> glyphs{};
    const std::array<int, 12> analog{10, 10, 10, 10};
    // Reduces each frame to its two command letters at bytes 5 and 6, so that the order can be
    // compared as a plain list.
    const auto letters = [](const std::vector<comm::CRecord> &records) {
        std::vector<std::string> out;
        for (const comm::CRecord &r : records)
            out.push_back(r.frame.substr(5, 2));
        return out;
    };
    // What follows the blocks in any case: 40 glyphs, one IW, four analog settings and one PA, 46
    // requests in all.
    const auto tail = [] {
        std::vector<std::string> t(40, "UW");
        t.push_back("IW");
        t.insert(t.end(), 4, "AW");
        t.push_back("PA");
        return t;
    }();

    MiniDiagram empty;
    // An empty diagram is no error: its image consists of just those 46 requests.
    const auto none = comm::BuildProgramImage(empty.items, empty.pins, glyphs, analog, 3, 0, nullptr);
    ASSERT_TRUE(none);
    EXPECT_EQ(letters(*none), tail);

    MiniDiagram d;
    // Blocks and operands are added in mixed order, the marker ahead of the output, so the
    // expected order cannot come from the list itself. I01 gets no request.
    d.Add<CInput>("I01", 0);
    d.Add<CMarker>("M01", 1);
    auto &t1 = d.Add<CTimer>("B01", 2, {"0", "1"});
    t1.m_nNumber = 1;
    d.Add<COutput>("Q01", 1);
    auto &t2 = d.Add<CTimer>("B02", 2, {"0", "1"});
    t2.m_nNumber = 2;
    d.Wire("I01", "0", "B01", 1);
    d.Wire("B01", "0", "Q01", 1);
    d.Wire("B02", "0", "M01", 1);
    const auto image = comm::BuildProgramImage(d.items, d.pins, glyphs, analog, 3, 0, nullptr);
    ASSERT_TRUE(image);
    // The two timers come first, then the two operands, then the fixed tail. Blocks go out before
    // operands.
    std::vector<std::string> expected{"DW", "DW", "OW", "OW"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(letters(*image), expected);
    // Outputs Q before markers M, whatever the list order.
    EXPECT_EQ((*image)[2].frame.substr(7, 3), "Q01");
    EXPECT_EQ((*image)[3].frame.substr(7, 3), "M01");
    // Index 44 is the IW request: 2 blocks, 2 operands and 40 glyphs come before it. Its 03 is the
    // 3 passed to BuildProgramImage.
    EXPECT_EQ((*image)[44].frame.substr(7, 2), "03"); // the project's ID number

    // One block that cannot be written: nothing of the program is.
    t2.m_fPreset1 = 5000.0f;
    comm::CRecordError error;
    // 5000.0 is 500000 hundredths, too long for five digits. Although B01 and all the others could
    // be written, no partial image is returned, and the error is the one from the block's
    // encoding.
    EXPECT_FALSE(comm::BuildProgramImage(d.items, d.pins, glyphs, analog, 3, 0, &error));
    EXPECT_EQ(error.nStringId, IDS_RECORD_VALUE_RANGE);
}
