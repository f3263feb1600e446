// Records that used to be written without complaint and then lost on the way back, or taken from
// the controller though no calendar has them: each now either travels both ways or is refused
// with a message naming the block.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "comm/ProgramImage.h"
#include "comm/UploadDiagram.h"
#include "model/Blocks.h"
#include "model/ItemList.h"
#include "model/Pin.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using comm::CRecordEncoder;
using comm::CRecordError;
using commtest::Show;
using commtest::StationGuard;

namespace {

// The counts matter to the tests below: with 4 timers, 4 counters, 2 clock switches and 2
// comparators, timer 4 still fits, while timer 5, counter 5, clock switch 3 and comparator 3 are
// one too many. Changing an argument here shifts those limits.
COperandTable Model()
{
    // I, Ai, Q, X, Y, H, HS-I, L, M, N, P, S, timers, counters, RTC, comparators.
    return COperandTable(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
}

// Builds a controller's reply to a block read by hand. STX and "#011DR" take offsets 0 to 6, so
// the first character of from7 lands on offset 7 and index n of it on offset n + 7.
std::string BlockReply(const std::string &from7, int nLength)
{
    std::string r = std::string(1, comm::kStx) + "#011DR" + from7;
    // nLength counts the frame without its checksum. Shorter text is filled up with '0', and
    // longer text would be cut, so the length has to cover all of from7 for the record to arrive
    // whole.
    r.resize(static_cast<std::size_t>(nLength), '0');
    CProtocol::AppendChecksum(r, nLength);
    return r;
}

struct Blocks : commtest::HandDiagram
{
    // Encodes one block of the hand-built diagram. A refusal comes back as an empty string, with
    // the reason in pError when the caller passes one. The name must belong to a block already
    // added.
    std::string Frame(const std::string &name, CRecordError *pError = nullptr) const
    {
        // The encoder gets all items and pins, not just this block, because a record also names
        // what feeds the block's inputs.
        const CItemBase *p = items.GetAt(items.FindByName(name));
        const auto record = CRecordEncoder(items, pins).Encode(*p, pError);
        return record ? record->frame : std::string();
    }
};

// Matches owner and pin number, and takes only an input, so an output pin with the same owner and
// number cannot be returned by mistake. The result points into the diagram's own pin list and is
// null when nothing matches.
const CPinInfo *InputPin(const CDiagram &d, const std::string &owner, const std::string &pin)
{
    for (const CPinInfo &p : d.m_pins) {
        if (p.m_strOwner == owner && p.m_strPin == pin && p.IsInput())
            return &p;
    }
    return nullptr;
}

} // namespace

// A high-speed counter whose first input is open keeps the "I" the layout puts there; reading it
// back must not take that for a high-speed input with no number.
TEST(RecordMends, HighSpeedCounterWithItsFirstInputOpenComesBack)
{
    StationGuard id(1);
    for (const int nMode : {6, 7}) {
        Blocks b;
        auto &c = b.Add<CCounter>("B05", nMode == 7 ? 5 : 4, {"0", "1"});
        // Number 2 lies within the model's 4 counters, so a failure to read the record back is
        // about the open input and not about the number.
        c.m_nNumber = 2;
        c.m_nMode = nMode;
        c.m_nPreset = 10;
        c.m_nUpper = 100;
        const std::string dw = b.Frame("B05");
        ASSERT_FALSE(dw.empty());
        // An open first input leaves "I" and two blanks at offset 18, where a wired one would have
        // its operand's name.
        EXPECT_EQ(dw.substr(18, 3), "I  ") << Show(dw);
        const COperandTable model = Model();
        CUploadedDiagram upload(model);
        CRecordError error;
        // The frame just written is turned into the reply that a read would get, so encoder and
        // reader are checked against each other and not against a record typed by hand.
        ASSERT_TRUE(upload.AddBlockRecord(emu::BlockReadBack(dw, 1), &error))
            << "mode " << nMode << ": " << error.text.toStdString();
        const CPinInfo *pInput = InputPin(upload.Diagram(), "B05", "1");
        ASSERT_NE(pInput, nullptr);
        // An empty peer is how an unconnected input shows in the diagram that was read.
        EXPECT_EQ(pInput->m_strPeer, "");
        upload.Complete();
        // Complete() adds blocks that the pins refer to. Had "I  " been taken for a high-speed
        // input, its phantom "HS-I  " would turn up here.
        EXPECT_EQ(upload.Diagram().m_items.FindByName("HS-I  "), -1);
    }
}

// Every input but the comparator's value inputs is read as a constant when it says so.
TEST(RecordMends, ConstantOnATimerOrCounterPresetFeedsItFromTheConstantBlock)
{
    const COperandTable model = Model();
    CUploadedDiagram upload(model);
    CRecordError error;
    // Timer mode digit "1": pin 1 at 17, the preset pin 2 at 24.
    ASSERT_TRUE(upload.AddBlockRecord(BlockReply("B011T101  I01   2HHH ", 31), &error))
        << error.text.toStdString();
    // Counter mode digit "1": preset pin 4 at 24.
    ASSERT_TRUE(upload.AddBlockRecord(BlockReply("B021C101I02I03   LLL   ", 33), &error))
        << error.text.toStdString();
    // "HHH" and "LLL" are translated while the record is read: the pins already name the constant
    // blocks before Complete() has created them.
    EXPECT_EQ(InputPin(upload.Diagram(), "B01", "2")->m_strPeer, CUploadedDiagram::kHighName);
    EXPECT_EQ(InputPin(upload.Diagram(), "B02", "4")->m_strPeer, CUploadedDiagram::kLowName);
    // The raw text must not be kept as a reference as well, or it would pass for the name of an
    // operand that the diagram needs.
    EXPECT_TRUE(upload.ReferencedNames().end() ==
                std::find(upload.ReferencedNames().begin(), upload.ReferencedNames().end(), "HHH"));
    upload.Complete();
    // The two constant blocks have no record of their own; they exist after Complete() because
    // pins refer to them.
    EXPECT_GE(upload.Diagram().m_items.FindByName(CUploadedDiagram::kHighName), 0);
    EXPECT_GE(upload.Diagram().m_items.FindByName(CUploadedDiagram::kLowName), 0);
}

// The counterpart of the test above: a comparator's value input needs an analog source, so a
// constant there makes the whole record invalid.
TEST(RecordMends, ConstantOnAComparatorValueInputIsStillRefused)
{
    const COperandTable model = Model();
    CUploadedDiagram upload(model);
    CRecordError error;
    // "HHH" stands at index 11, offset 18, where the first value's source belongs; "A02" follows
    // it at offset 21.
    EXPECT_FALSE(upload.AddBlockRecord(BlockReply("B031G101I01HHHA020150", 31), &error));
    EXPECT_EQ(error.nStringId, IDS_RECORD_INVALID);
}

namespace {

struct DateCase
{
    const char *name;
    // Two digits each. "242501011231" is on year 24, off year 25, on 01/01 and off 12/31.
    const char *dates; // on year, off year, on month, on day, off month, off day
    bool bTaken;
};

class UploadedDates : public ::testing::TestWithParam<DateCase>
{
};

} // namespace

// Checks the return value and the diagram together, since a refused record must not leave a
// half-read B04 behind.
TEST_P(UploadedDates, OnlyDatesACalendarHasAreTaken)
{
    const COperandTable model = Model();
    CUploadedDiagram upload(model);
    CRecordError error;
    // The fixed part has 11 characters, so the dates start at offset 18. With their 12 digits the
    // frame reaches length 30 and is filled to 33.
    const bool taken = upload.AddBlockRecord(BlockReply(std::string("B041R301 00") + GetParam().dates, 33), &error);
    EXPECT_EQ(taken, GetParam().bTaken) << error.text.toStdString();
    EXPECT_EQ(upload.Diagram().m_items.FindByName("B04") >= 0, GetParam().bTaken);
    if (!taken) {
        EXPECT_EQ(error.nStringId, IDS_RECORD_INVALID);
    }
}

// Each refused row changes a single field of the valid one, so a failure points at the check for
// that field.
INSTANTIATE_TEST_SUITE_P(Dates, UploadedDates,
                         ::testing::Values(DateCase{"Valid", "242501011231", true},
                                           DateCase{"OnMonth99", "242599011231", false},
                                           DateCase{"OnDay0", "242501001231", false},
                                           DateCase{"OffMonth0", "242501010031", false},
                                           DateCase{"OffDay32", "242501011232", false}),
                         [](const ::testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

namespace {

struct UnwritableCase
{
    const char *name;
    // The block expected to be refused must be added first: the test takes the name to look for
    // from item 0, and sources come after it.
    std::function<void(Blocks &)> build;
    int nStringId;
};

class UnwritableBlocks : public ::testing::TestWithParam<UnwritableCase>
{
};

} // namespace

// A block the controller could store but never give back is refused before anything is sent.
TEST_P(UnwritableBlocks, AreRefusedNamingTheBlock)
{
    Blocks b;
    GetParam().build(b);
    CRecordError error;
    const std::string name = b.items.GetAt(0)->m_strName;
    EXPECT_TRUE(b.Frame(name, &error).empty());
    EXPECT_EQ(error.nStringId, GetParam().nStringId);
    EXPECT_TRUE(error.text.contains(QString::fromStdString(name))) << error.text.toStdString();
    // A download of it writes nothing at all.
    std::array<comm::Glyph32, 40> glyphs{};
    std::array<int, 12> analog{10, 10, 10, 10, 0, 0, 0, 0, 1, 1, 1, 1};
    // The image is all or nothing. One block that cannot be encoded leaves no value at all, so
    // there is no partial program to send.
    EXPECT_FALSE(comm::BuildProgramImage(b.items, b.pins, glyphs, analog, 1, 0, nullptr).has_value());
}

// TimerNumberZero and ClockNumberZero leave m_nNumber as the constructor sets it. Rows about other
// faults set it to 1 where the block has a number, because otherwise the number would be refused
// instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableBlocks,
    ::testing::Values(
        UnwritableCase{"TimerNumberZero", [](Blocks &b) { b.Add<CTimer>("B01", 2, {"0", "1"}); },
                       IDS_RECORD_BLOCK_NUMBER},
        UnwritableCase{"CounterNumberSixteen",
                       [](Blocks &b) { b.Add<CCounter>("B02", 4, {"0", "1"}).m_nNumber = 16; },
                       IDS_RECORD_BLOCK_NUMBER},
        UnwritableCase{"SecondTimerNumberSixteen",
                       [](Blocks &b) {
                           // The first number is valid, so only the second, 16, can cause the
                           // refusal. It must be checked separately from m_nNumber.
                           auto &t = b.Add<CTimer>("B03", 3, {"0", "1", "2"});
                           t.m_nMode = 6;
                           t.m_nNumber = 1;
                           t.m_nNumber2 = 16;
                       },
                       IDS_RECORD_BLOCK_NUMBER},
        UnwritableCase{"ClockNumberZero", [](Blocks &b) { b.Add<CRTC>("B04", 1); }, IDS_RECORD_BLOCK_NUMBER},
        UnwritableCase{"ComparatorNumberTwenty",
                       [](Blocks &b) { b.Add<CAnalogCompare>("B05", 4).m_nNumber = 20; },
                       IDS_RECORD_BLOCK_NUMBER},
        UnwritableCase{"PlaceZero", [](Blocks &b) { b.Add<CAnd>("B00", 3); }, IDS_RECORD_BLOCK_NUMBER},
        UnwritableCase{"PlaceNotDigits", [](Blocks &b) { b.Add<COR>("BX1", 3); }, IDS_RECORD_BLOCK_NUMBER},
        UnwritableCase{"DateMonthThirteen",
                       [](Blocks &b) {
                           // Number 1 is valid and just one date field is changed, so the refusal
                           // comes from the month.
                           auto &r = b.Add<CRTC>("B06", 1);
                           r.m_nNumber = 1;
                           r.m_nMode = 2;
                           r.m_nOffMonth = 13;
                       },
                       IDS_RECORD_VALUE_RANGE},
        UnwritableCase{"DateDayZero",
                       [](Blocks &b) {
                           auto &r = b.Add<CRTC>("B07", 1);
                           r.m_nNumber = 1;
                           r.m_nMode = 2;
                           r.m_nOnDay = 0;
                       },
                       IDS_RECORD_VALUE_RANGE},
        UnwritableCase{"AnalogInputOnAnOnOffInput",
                       [](Blocks &b) {
                           b.Add<CAnd>("B09", 3);
                           b.Add<CAinput>("Ai01", 0);
                           b.Wire("Ai01", "0", "B09", 1);
                       },
                       IDS_RECORD_SOURCE_UNREADABLE},
        UnwritableCase{"HighSpeedInputOnATimer",
                       [](Blocks &b) {
                           // Without a valid number the timer would be refused with
                           // IDS_RECORD_BLOCK_NUMBER, and its source would go untested.
                           b.Add<CTimer>("B10", 2, {"0", "1"}).m_nNumber = 1;
                           b.Add<CHSInput>("HS-I02", 0);
                           b.Wire("HS-I02", "0", "B10", 1);
                       },
                       IDS_RECORD_SOURCE_UNREADABLE},
        UnwritableCase{"AnalogInputOnAClockSwitch",
                       [](Blocks &b) {
                           b.Add<CRTC>("B11", 1).m_nNumber = 1;
                           b.Add<CAinput>("Ai02", 0);
                           b.Wire("Ai02", "0", "B11", 1);
                       },
                       IDS_RECORD_SOURCE_UNREADABLE},
        UnwritableCase{"HighSpeedInputOnAnOutput",
                       [](Blocks &b) {
                           // An output is named by its operand and not by a B place, so the
                           // message has to contain "Q01".
                           b.Add<COutput>("Q01", 1);
                           b.Add<CHSInput>("HS-I01", 0);
                           b.Wire("HS-I01", "0", "Q01", 1);
                       },
                       IDS_RECORD_SOURCE_UNREADABLE},
        UnwritableCase{"WeekdaySeven",
                       [](Blocks &b) {
                           // Unlike the date rows this one sets no mode: the weekday is checked in
                           // the mode a new clock switch starts with.
                           auto &r = b.Add<CRTC>("B08", 1);
                           r.m_nNumber = 1;
                           r.m_nDayTo = 7;
                       },
                       IDS_RECORD_VALUE_RANGE}),
    [](const ::testing::TestParamInfo<UnwritableCase> &info) { return std::string(info.param.name); });

TEST(RecordMends, NumbersOneToFifteenAndPlacesToNinetyNineAreWritten)
{
    Blocks b;
    b.Add<CTimer>("B99", 2, {"0", "1"}).m_nNumber = 15;
    const std::string dw = b.Frame("B99");
    ASSERT_FALSE(dw.empty());
    EXPECT_EQ(dw.substr(7, 3), "B99");
    // The number takes one hexadecimal digit at offset 14, so 15 is written as 'F' and 16 has no
    // digit.
    EXPECT_EQ(dw[14], 'F');
}

// A number the encoder can carry but the model does not have comes back as a record the read-back
// must refuse: the download stops before anything is sent.
TEST(RecordMends, NumbersAboveTheModelsCountAreRefusedNamingTheBlock)
{
    struct Case
    {
        const char *what;
        std::function<void(Blocks &)> build;
        const char *refused; // the block named, "" when the program fits
    };
    const Case cases[] = {
        {"last timer", [](Blocks &b) { b.Add<CTimer>("B01", 2, {"0", "1"}).m_nNumber = 4; }, ""},
        {"timer past the count", [](Blocks &b) { b.Add<CTimer>("B01", 2, {"0", "1"}).m_nNumber = 5; }, "B01"},
        {"second timer past the count",
         [](Blocks &b) {
             // The first number, 1, fits; the second, 9, is within the encoder's 15 but above the
             // model's 4 timers.
             auto &t = b.Add<CTimer>("B02", 3, {"0", "1", "2"});
             t.m_nMode = 6;
             t.m_nNumber = 1;
             t.m_nNumber2 = 9;
         },
         "B02"},
        {"counter", [](Blocks &b) { b.Add<CCounter>("B03", 4, {"0", "1"}).m_nNumber = 5; }, "B03"},
        {"clock switch", [](Blocks &b) { b.Add<CRTC>("B04", 1).m_nNumber = 3; }, "B04"},
        {"comparator", [](Blocks &b) { b.Add<CAnalogCompare>("B05", 4).m_nNumber = 3; }, "B05"},
    };
    const comm::CRecordLimits limits = comm::CRecordLimits::FromTable(Model());
    for (const Case &c : cases) {
        Blocks b;
        b.Add<CAnd>("B07", 3); // fits whatever the counts
        // B07 comes before the block under test, so a check that just named the first item would
        // fail.
        c.build(b);
        const std::optional<CRecordError> error = comm::CheckNumbersFitModel(b.items, limits);
        // Tests the first character of the string: for "" it is the terminator, and no error is
        // expected.
        ASSERT_EQ(error.has_value(), *c.refused != 0) << c.what;
        if (error) {
            EXPECT_EQ(error->nStringId, IDS_RECORD_NUMBER_OVER_MODEL) << c.what;
            EXPECT_TRUE(error->text.contains(QString::fromLatin1(c.refused))) << error->text.toStdString();
        }
    }
    // A model whose counts are not known leaves only the encoder's 1..15 rule.
    Blocks b;
    b.Add<CTimer>("B01", 2, {"0", "1"}).m_nNumber = 12;
    comm::CRecordLimits unknown;
    // Zero means an unknown count, not a model without timers. Taken as a limit, it would refuse
    // timer 12.
    unknown.nTimers = 0;
    EXPECT_FALSE(comm::CheckNumbersFitModel(b.items, unknown).has_value());
}
