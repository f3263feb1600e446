/*
 * Checks the project file format in both directions: WriteProject turns a diagram into bytes, and
 * ReadProject turns bytes into a project or into an error with an offset and a detail. FullDiagram
 * is the common valid starting point; tests change the diagram before writing or the bytes after
 * it, and compare what loads. The layout tests pin exact byte positions and the offset constants
 * rest on the same layout, so a change of format has to be made in both. Read supplies a catalogue
 * of two models, against which operand names and numbers are checked.
 */
#include "app/ProjectFile.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

using namespace projectfile;

namespace {

// The counts set the size of the operand pools, so later expectations lean on them: 15 timers less
// two used leaves 13, and input I0D, 13 in hexadecimal, lies past 12 inputs.
CModelInfo TestModel(const std::string &name, int inputs = 12)
{
    CModelInfo m;
    m.m_strName = name;
    m.m_nInputs = inputs;
    m.m_nAnalogInputs = 8;
    m.m_nOutputs = 8;
    m.m_nX = 12;
    m.m_nY = 12;
    m.m_nL = 8;
    m.m_nH = 15;
    m.m_nMarkers = 15;
    m.m_nNMarkers = 15;
    m.m_nPwm = 2;
    m.m_nShift = 1;
    m.m_nRtc = 8;
    m.m_nTimers = 15;
    m.m_nCounters = 15;
    m.m_nAnalogComparators = 8;
    m.m_nFastInputs = 2;
    return m;
}

std::vector<CModelInfo> Catalogue()
{
    // The position is the model number stored in the header: 0 is the model with 12 inputs, 1 the
    // one with 8, and 2 is already out of range.
    return {TestModel("QX-12"), TestModel("QX-8", 8)};
}

// A diagram that holds every kind of record with non-default values.
struct Diagram
{
    CProjectHeader header;
    CTextBoxList texts;
    CItemList items;
    CWireList wires;
    CPinList pins;

    QByteArray Write() const { return WriteProject(header, texts, items, wires, pins); }
};

// Builds a block of the given type, fills the fields common to all kinds and hands it back typed
// as T, so the caller can set the fields of that kind. The reference is to the block itself and
// not to the local pointer, so it stays good after the block has moved into the list.
template <class T>
T &AddBlock(Diagram &d, int nType, const std::string &name)
{
    auto item = NewBlockOfType(nType);
    EXPECT_TRUE(item) << nType;
    item->m_strName = name;
    item->m_strComment = "comment of " + name;
    // The steps give each block its own place. With the few dozen blocks used here y stays far
    // below 680, the height of a page, so the page 1 set below agrees with the page that saving
    // derives from y.
    item->m_nX = 100 + 7 * d.items.GetCount();
    item->m_nY = 50 + 3 * d.items.GetCount();
    item->m_nPage = 1;
    item->m_fFactor = 1.5f;
    // Not part of the file: the round trip expects it to come back empty, which proves something
    // just because it is filled here.
    item->m_strExtra = "caption";
    // Has to come before the move, which empties item. The cast throws std::bad_cast when nType
    // does not make a T.
    T &ref = dynamic_cast<T &>(*item);
    d.items.Add(std::move(item));
    return ref;
}

Diagram FullDiagram()
{
    Diagram d;
    d.header.nPassword = 1234;
    d.header.nPages = 3;
    // Index 1 has no place in the file, so its value is lost on saving. The other five are stored,
    // in an order of their own.
    d.header.deviceSettings = {2, 0, 3, 4, 5, 6};
    d.header.nModel = 0;
    d.header.nStationNo = 17;
    // Runs from -5 to 28, so negative settings go through the file too.
    for (int i = 0; i < 12; ++i)
        d.header.analogSettings[static_cast<std::size_t>(i)] = i * 3 - 5;
    for (int g = 0; g < kUserGlyphs; ++g)
        for (int b = 0; b < kGlyphBytes; ++b)
            d.header.userGlyphs[static_cast<std::size_t>(g)][static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(g * 7 + b);

    // The offset of the first block's type code counts the bytes of this record, 9 of them for the
    // text "two\nlines". A text of another length moves the blocks, and kFirstBlockTypeAt must
    // then be changed with it.
    CTextBox box;
    box.m_nX = 12;
    box.m_nY = 700;
    box.m_strText = "two\nlines";
    box.m_rect = CRect{1, 2, 3, 4};
    box.m_nExtra1 = 5;
    box.m_nExtra2 = 6;
    box.m_nPage = 2;
    box.m_fZoom = 1.25f;
    d.texts.Add(box);

    AddBlock<CInput>(d, ITEM_INPUT, "I01");
    AddBlock<CAinput>(d, ITEM_AINPUT, "Ai03").m_fValue = 2.5f;
    AddBlock<CHSInput>(d, ITEM_HSINPUT, "HS-I02").m_nValue = 750;
    AddBlock<COutput>(d, ITEM_OUTPUT, "Q01");
    // The number in an operand name is hexadecimal: X0C is the twelfth of 12 and M0F below the
    // fifteenth of 15, the last ones this model has.
    AddBlock<CX>(d, ITEM_X, "X0C");
    AddBlock<CYOut>(d, ITEM_Y, "Y02");
    AddBlock<CMarker>(d, ITEM_MARKER, "M0F");
    AddBlock<CNMarker>(d, ITEM_NMARKER, "N01");
    auto &hmi = AddBlock<CHMI>(d, ITEM_HMI, "H01");
    hmi.m_nSetting = 1;
    // The characters lie above 127 and the attributes above 255, so a sign error in the first or a
    // single byte for the second would show up in the round trip.
    for (int k = 0; k < CHMI::kCells; ++k) {
        hmi.m_cellChar[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(0xF0 + k % 16);
        hmi.m_cellAttr[static_cast<std::size_t>(k)] = 279 + k;
    }
    auto &pwm = AddBlock<CPWM>(d, ITEM_PWM, "P01");
    for (int k = 0; k < 8; ++k) {
        pwm.m_nHigh[static_cast<std::size_t>(k)] = 10 + k;
        pwm.m_nLow[static_cast<std::size_t>(k)] = 20 + k;
    }
    // Differs from the 0 that loading gives, so the round trip can show that this field is not
    // stored.
    pwm.m_nMode = 5;
    auto &shift = AddBlock<CShift>(d, ITEM_SHIFT, "S01");
    shift.m_nOutputKind = 1;
    shift.m_nOutputCount = 6;
    auto &link = AddBlock<CLink>(d, ITEM_LINK, "L01");
    link.m_nAddressMode = 1;
    link.m_nParam1 = 3;
    link.m_nParam2 = 4;
    link.m_nStation = 5;
    link.m_nParam3 = 6;
    link.m_nAddress = 7;
    AddBlock<CHighInput>(d, ITEM_HIGH, "High01");
    AddBlock<CLowInput>(d, ITEM_LOW, "Low01");
    // CItemBase will do as T because just the common fields are set. The type code goes into the
    // name to keep it unique, since loading refuses a second block of the same name.
    for (int t = ITEM_PULSE; t <= ITEM_DDIF; ++t)
        AddBlock<CItemBase>(d, t, "B0" + std::to_string(t));
    auto &timer = AddBlock<CTimer>(d, ITEM_TIMER, "B020");
    // In mode 6 a timer takes both its numbers from the pool, here 1 and 2. A test below counts on
    // that.
    timer.m_nMode = 6;
    timer.m_nTimeBase1 = 1;
    timer.m_nTimeBase2 = 2;
    timer.m_fPreset1 = 1.5f;
    timer.m_fPreset2 = 99.75f;
    timer.m_nNumber = 1;
    timer.m_nNumber2 = 2;
    auto &counter = AddBlock<CCounter>(d, ITEM_COUNTER, "B021");
    // After loading, nHighModeCounters is expected to be 1 because of this mode.
    counter.m_nMode = 7;
    counter.m_nPreset = 100;
    counter.m_nUpper = 200;
    counter.m_nLower = -3;
    counter.m_fFixedTime = 0.5f;
    counter.m_nNumber = 4;
    auto &rtc = AddBlock<CRTC>(d, ITEM_RTC, "B022");
    rtc.m_nMode = 2;
    rtc.m_nDayFrom = 1;
    rtc.m_nDayTo = 5;
    rtc.m_nOffMinute = 30;
    rtc.m_nOffHour = 18;
    rtc.m_nOnMinute = 15;
    rtc.m_nOnHour = 7;
    rtc.m_nOffDay = 24;
    rtc.m_nOffMonth = 12;
    rtc.m_strOffYear = "26";
    rtc.m_nOnDay = 2;
    rtc.m_nOnMonth = 1;
    rtc.m_strOnYear = "25";
    rtc.m_nNumber = 8;
    auto &cmp = AddBlock<CAnalogCompare>(d, ITEM_ANALOG_COMPARE, "B023");
    cmp.m_nMode = 3;
    cmp.m_fRef = 4.25f;
    cmp.m_nParam = 9;
    cmp.m_nNumber = 2;
    for (int t = ITEM_AND; t <= ITEM_NOT; ++t)
        AddBlock<CItemBase>(d, t, "B0" + std::to_string(t));
    AddBlock<CSplitBlock>(d, ITEM_SPLIT, "101").m_nValue = 0;
    AddBlock<CSplitBlock>(d, ITEM_SPLIT, "102").m_nValue = 1;

    // The wire below refers to its ends by owner name and pin id. The ids 1 and 2 must therefore
    // agree with its m_nFromPin and m_nToPin, or loading would leave the wire out.
    CPinInfo out;
    out.m_nId = 1;
    out.m_nDirection = 1;
    out.m_strOwner = "I01";
    out.m_strPin = "0";
    out.m_nX = 160;
    out.m_nY = 80;
    out.m_nLinkCount = 1;
    d.pins.Add(out);
    CPinInfo in;
    in.m_nId = 2;
    in.m_nDirection = 0;
    in.m_strOwner = "Q01";
    in.m_strPin = "1";
    in.m_strPeer = "I01";
    in.m_nPeerPin = 1;
    in.m_nPeerIndex = 1;
    in.m_nX = 300;
    in.m_nY = 90;
    d.pins.Add(in);

    CWire wire;
    wire.m_strFrom = "I01";
    wire.m_nFromPin = 1;
    wire.m_strTo = "Q01";
    wire.m_nToPin = 2;
    // The file holds two points of a wire, so the third one here is there to be dropped.
    wire.m_points = {CPoint{230, 80}, CPoint{230, 90}, CPoint{250, 90}};
    d.wires.Add(wire);
    return d;
}

LoadResult Read(const QByteArray &bytes)
{
    return ReadProject(bytes, Catalogue());
}

// Overwrites four bytes in place, in the machine's own byte order, so the file keeps its length
// and later offsets still hold. An offset past the end fails the test and writes nothing.
void Put32(QByteArray &bytes, std::size_t at, std::int32_t v)
{
    ASSERT_LE(at + 4, static_cast<std::size_t>(bytes.size()));
    std::memcpy(bytes.data() + at, &v, 4);
}

// Offsets of the fixed header.
constexpr std::size_t kPagesAt = 15 + 4;
// Five fields of four bytes stand between the version string and the model number, which puts it
// at offset 35.
constexpr std::size_t kModelAt = 15 + 4 * 5;
// A length byte and 14 characters, nine fields of four bytes, twelve analog settings and the glyph
// bytes: 15 + 36 + 48 + 1280 = 1379. The text box count stands here.
constexpr std::size_t kSectionsAt = 15 + 36 + 48 + 1280;

} // namespace

TEST(ProjectFileLayout, EmptyDiagramIs1395Bytes)
{
    const Diagram d;
    const QByteArray bytes = d.Write();
    // The fixed header of 1379 bytes and four counts of four bytes, all zero.
    ASSERT_EQ(bytes.size(), 1395);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x0E);
    EXPECT_EQ(bytes.mid(1, 14), QByteArray("ZVRFBD Ver:1.1"));
    EXPECT_EQ(bytes.mid(kSectionsAt), QByteArray(16, '\0'));
}

TEST(ProjectFileLayout, HeaderFieldsSitInTheirFileOrder)
{
    Diagram d;
    d.header.nPassword = 0x11;
    d.header.nPages = 2;
    d.header.deviceSettings = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25};
    d.header.nModel = 1;
    d.header.nStationNo = 0x30;
    const QByteArray bytes = d.Write();
    const auto at = [&](std::size_t offset) {
        std::int32_t v;
        std::memcpy(&v, bytes.constData() + offset, 4);
        return v;
    };
    // The file order is not that of the struct: after password and pages come device settings 3, 5
    // and 4, then the model, the station number and settings 0 and 2. Setting 1, 0x21, does not
    // appear. The message adds 2 to the index because the version string is field 1.
    const std::vector<std::int32_t> expected{0x11, 2, 0x23, 0x25, 0x24, 1, 0x30, 0x20, 0x22};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(at(15 + 4 * i), expected[i]) << "header field " << i + 2;
    // Analog settings by channel: value, signed value, sign.
    EXPECT_EQ(at(51), 10);
    // The settings begin at 15 + 36 = 51, so these two checks read the first and second of them.
    // The test does not set them, so 10 and 0 are their defaults.
    EXPECT_EQ(at(55), 0);
}

TEST(ProjectFileLayout, StringPrefixesOfThreeAndThreeHundredCharacters)
{
    Diagram d;
    d.header.nModel = 0;
    auto item = NewBlockOfType(ITEM_INPUT);
    item->m_strName = "I01";
    // Too long for a length of one byte. The writer then puts 0xFF and the length in 16 bits, low
    // byte first: 0x2C 0x01 is 0x012C, which is 300.
    item->m_strComment = std::string(300, 'c');
    d.items.Add(std::move(item));
    const QByteArray bytes = d.Write();
    // text box count, then the block: page, type, input count, factor, x, y, name, comment.
    const std::size_t nameAt = kSectionsAt + 4 + 4 + 24;
    EXPECT_EQ(bytes.mid(nameAt, 4), QByteArray("\x03I01"));
    EXPECT_EQ(bytes.mid(nameAt + 4, 3), QByteArray("\xFF\x2C\x01"));
    EXPECT_EQ(bytes.mid(nameAt + 7, 300), QByteArray(300, 'c'));
    // 24 bytes for the six common fields, 1 + 3 for the name and 3 + 300 for the comment make 1726
    // in all. An input block has no fields of its own, so nothing follows the comment.
    EXPECT_EQ(bytes.size(), 1395 + 24 + 4 + 3 + 300);
}

TEST(ProjectFileRoundTrip, EveryStoredFieldSurvives)
{
    const Diagram d = FullDiagram();
    const LoadResult r = Read(d.Write());
    ASSERT_TRUE(r.project) << LoadErrorText(r).toStdString();
    const CLoadedProject &p = *r.project;

    EXPECT_EQ(p.header.strVersion, "ZVRFBD Ver:1.1");
    EXPECT_EQ(p.header.nPassword, 1234);
    EXPECT_EQ(p.header.nPages, 3);
    EXPECT_EQ(p.header.deviceSettings[0], 2);
    EXPECT_EQ(p.header.deviceSettings[2], 3);
    EXPECT_EQ(p.header.deviceSettings[3], 4);
    EXPECT_EQ(p.header.deviceSettings[4], 5);
    EXPECT_EQ(p.header.deviceSettings[5], 6);
    EXPECT_EQ(p.header.nStationNo, 17);
    EXPECT_EQ(p.header.analogSettings, d.header.analogSettings);
    EXPECT_EQ(p.header.userGlyphs, d.header.userGlyphs);

    ASSERT_EQ(p.texts.GetCount(), 1);
    const CTextBox &box = p.texts.GetAt(0);
    EXPECT_EQ(box.m_nX, 12);
    EXPECT_EQ(box.m_nY, 700);
    EXPECT_EQ(box.m_strText, "two\nlines");
    EXPECT_EQ(box.m_rect, (CRect{1, 2, 3, 4}));
    EXPECT_EQ(box.m_nExtra1, 5);
    EXPECT_EQ(box.m_nExtra2, 6);
    EXPECT_EQ(box.m_nPage, 2);
    EXPECT_EQ(box.m_fZoom, 1.25f);

    ASSERT_EQ(p.items.GetCount(), d.items.GetCount());
    for (int i = 0; i < d.items.GetCount(); ++i) {
        const CItemBase &a = *d.items.GetAt(i);
        const CItemBase &b = *p.items.GetAt(i);
        SCOPED_TRACE(a.m_strName);
        // Equal fields are not enough: loading has to build the right class from the type code, or
        // the casts further down would throw.
        EXPECT_EQ(typeid(a), typeid(b));
        EXPECT_EQ(b.m_nType, a.m_nType);
        EXPECT_EQ(b.m_nPage, a.m_nPage);
        EXPECT_EQ(b.m_nInputCount, a.m_nInputCount);
        EXPECT_EQ(b.m_fFactor, a.m_fFactor);
        EXPECT_EQ(b.m_nX, a.m_nX);
        EXPECT_EQ(b.m_nY, a.m_nY);
        EXPECT_EQ(b.m_strName, a.m_strName);
        EXPECT_EQ(b.m_strComment, a.m_strComment);
        EXPECT_EQ(b.m_strExtra, "");
    }
    const auto find = [&](const char *name) { return p.items.GetAt(p.items.FindByName(name)); };
    EXPECT_EQ(dynamic_cast<CAinput &>(*find("Ai03")).m_fValue, 2.5f);
    EXPECT_EQ(dynamic_cast<CHSInput &>(*find("HS-I02")).m_nValue, 750);
    const auto &hmi = dynamic_cast<CHMI &>(*find("H01"));
    const auto &hmiIn = dynamic_cast<CHMI &>(*d.items.GetAt(d.items.FindByName("H01")));
    EXPECT_EQ(hmi.m_nSetting, 1);
    EXPECT_EQ(hmi.m_cellChar, hmiIn.m_cellChar);
    EXPECT_EQ(hmi.m_cellAttr, hmiIn.m_cellAttr);
    const auto &pwm = dynamic_cast<CPWM &>(*find("P01"));
    EXPECT_EQ(pwm.m_nHigh, (std::array<int, 8>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(pwm.m_nLow, (std::array<int, 8>{20, 21, 22, 23, 24, 25, 26, 27}));
    EXPECT_EQ(pwm.m_nMode, 0) << "the selected PWM step is not stored";
    const auto &shift = dynamic_cast<CShift &>(*find("S01"));
    EXPECT_EQ(shift.m_nOutputKind, 1);
    EXPECT_EQ(shift.m_nOutputCount, 6);
    const auto &link = dynamic_cast<CLink &>(*find("L01"));
    EXPECT_EQ((std::array<int, 6>{link.m_nAddressMode, link.m_nParam1, link.m_nParam2, link.m_nStation,
                                  link.m_nParam3, link.m_nAddress}),
              (std::array<int, 6>{1, 3, 4, 5, 6, 7}));
    const auto &timer = dynamic_cast<CTimer &>(*find("B020"));
    EXPECT_EQ(timer.m_nMode, 6);
    EXPECT_EQ(timer.m_nTimeBase1, 1);
    EXPECT_EQ(timer.m_nTimeBase2, 2);
    EXPECT_EQ(timer.m_fPreset1, 1.5f);
    EXPECT_EQ(timer.m_fPreset2, 99.75f);
    EXPECT_EQ(timer.m_nNumber, 1);
    EXPECT_EQ(timer.m_nNumber2, 2);
    const auto &counter = dynamic_cast<CCounter &>(*find("B021"));
    EXPECT_EQ(counter.m_nMode, 7);
    EXPECT_EQ(counter.m_nPreset, 100);
    EXPECT_EQ(counter.m_nUpper, 200);
    EXPECT_EQ(counter.m_nLower, -3);
    EXPECT_EQ(counter.m_fFixedTime, 0.5f);
    EXPECT_EQ(counter.m_nNumber, 4);
    const auto &rtc = dynamic_cast<CRTC &>(*find("B022"));
    EXPECT_EQ((std::array<int, 12>{rtc.m_nMode, rtc.m_nDayFrom, rtc.m_nDayTo, rtc.m_nOffMinute, rtc.m_nOffHour,
                                   rtc.m_nOnMinute, rtc.m_nOnHour, rtc.m_nOffDay, rtc.m_nOffMonth, rtc.m_nOnDay,
                                   rtc.m_nOnMonth, rtc.m_nNumber}),
              (std::array<int, 12>{2, 1, 5, 30, 18, 15, 7, 24, 12, 2, 1, 8}));
    EXPECT_EQ(rtc.m_strOffYear, "26");
    EXPECT_EQ(rtc.m_strOnYear, "25");
    const auto &cmp = dynamic_cast<CAnalogCompare &>(*find("B023"));
    EXPECT_EQ(cmp.m_nMode, 3);
    EXPECT_EQ(cmp.m_fRef, 4.25f);
    EXPECT_EQ(cmp.m_nParam, 9);
    EXPECT_EQ(cmp.m_nNumber, 2);
    EXPECT_EQ(dynamic_cast<CSplitBlock &>(*find("102")).m_nValue, 1);

    ASSERT_EQ(p.pins.GetCount(), 2);
    const CPinInfo &in = p.pins.GetAt(1);
    EXPECT_EQ(in.m_nDirection, 0);
    EXPECT_EQ(in.m_strOwner, "Q01");
    EXPECT_EQ(in.m_strPin, "1");
    EXPECT_EQ(in.m_strPeer, "I01");
    EXPECT_EQ(in.m_nPeerPin, 1);
    EXPECT_EQ(in.m_nId, 2);
    EXPECT_EQ(in.m_nX, 300);
    EXPECT_EQ(in.m_nY, 90);
    EXPECT_EQ(in.m_nPeerIndex, 1);
    EXPECT_EQ(p.pins.GetAt(0).m_nLinkCount, 1);

    ASSERT_EQ(p.wires.GetCount(), 1);
    const CWire &wire = p.wires.GetAt(0);
    EXPECT_EQ(wire.m_strFrom, "I01");
    EXPECT_EQ(wire.m_nFromPin, 1);
    EXPECT_EQ(wire.m_strTo, "Q01");
    EXPECT_EQ(wire.m_nToPin, 2);
    EXPECT_EQ(wire.m_points, (std::vector<CPoint>{CPoint{230, 80}, CPoint{230, 90}}))
        << "only the first two points are stored";

    // Written again, the loaded project gives the same bytes (less the dropped third wire point).
    EXPECT_EQ(WriteProject(p.header, p.texts, p.items, p.wires, p.pins), d.Write());
}

TEST(ProjectFileLoad, DerivesOperandUsageAndSimulatorValues)
{
    const LoadResult r = Read(FullDiagram().Write());
    ASSERT_TRUE(r.project);
    const CLoadedProject &p = *r.project;
    ASSERT_TRUE(p.pModel);
    EXPECT_EQ(p.pModel->m_strName, "QX-12");
    EXPECT_EQ(p.pModel->m_nIndex, 0);

    // Timer in mode 6 with numbers 1 and 2: both used, two fewer free.
    const COperandTable &t = *p.pOperandTable;
    // Timers, counters, clocks and comparators are asked for by their number, which starts at 1.
    // The operand groups below are asked by an index that starts at 0, so the two must not be
    // mixed up.
    EXPECT_TRUE(t.m_timers.IsUsed(1));
    EXPECT_TRUE(t.m_timers.IsUsed(2));
    EXPECT_EQ(t.m_timers.m_nFree, 15 - 2);
    EXPECT_TRUE(t.m_counters.IsUsed(4));
    EXPECT_EQ(t.m_counters.m_nFree, 14);
    EXPECT_EQ(p.nHighModeCounters, 1) << "the counter in mode 7";
    EXPECT_TRUE(t.m_rtcs.IsUsed(8));
    EXPECT_TRUE(t.m_comparators.IsUsed(2));
    // Operand blocks mark their entry by name.
    const COperandGroup &inputs = t.Group(KIND_I);
    EXPECT_TRUE(inputs.IsUsed(inputs.FindIndex("I01")));
    // Twelve inputs less the one block I01.
    EXPECT_EQ(inputs.m_nFree, 11);
    EXPECT_TRUE(t.Group(KIND_X).IsUsed(t.Group(KIND_X).FindIndex("X0C")));
    EXPECT_TRUE(t.Group(KIND_HSI).IsUsed(1));
    EXPECT_FALSE(t.Group(KIND_HSI).IsUsed(0));

    // Analog input 3 of value 2.5, high-speed input 2 of value 750.
    EXPECT_EQ(p.analogIn[2], 2.5f);
    EXPECT_FALSE(p.analogIn[0]);
    // The number in the name counts from 1 and the array from 0, so HS-I02 lands in entry 1, as
    // Ai03 lands in entry 2 of analogIn.
    EXPECT_EQ(p.hsInputSetting[1], 750);
    EXPECT_FALSE(p.hsInputSetting[0]);
}

TEST(ProjectFileLoad, EightInputModelFindsI09AndI0AByName)
{
    Diagram d;
    d.header.nModel = 1; // 8 inputs: I01..I06, I09, I0A
    AddBlock<CInput>(d, ITEM_INPUT, "I0A");
    const LoadResult r = Read(d.Write());
    ASSERT_TRUE(r.project) << LoadErrorText(r).toStdString();
    const COperandGroup &inputs = r.project->pOperandTable->Group(KIND_I);
    // I0A is the last of the eight names, so its index is 7. An index worked out from the 0A would
    // be 9 and lie outside the pool, which is why the name has to be looked up.
    EXPECT_TRUE(inputs.IsUsed(7));
    EXPECT_EQ(inputs.m_nFree, 7);

    Diagram bad;
    bad.header.nModel = 1;
    // By its number this would be within eight inputs, but the model has no input of that name, so
    // the file is refused.
    AddBlock<CInput>(bad, ITEM_INPUT, "I07");
    EXPECT_EQ(Read(bad.Write()).error, LoadError::OperandOutsideModel);
}

TEST(ProjectFileLoad, WireWithoutItsPinsIsLeftOut)
{
    Diagram d = FullDiagram();
    CWire stray;
    stray.m_strFrom = "I01";
    stray.m_nFromPin = 1;
    stray.m_strTo = "B024";
    // No pin has this id. The wire is left out and counted in nDroppedWires, and the rest of the
    // file still loads.
    stray.m_nToPin = 99;
    stray.m_points = {CPoint{1, 1}, CPoint{2, 2}};
    d.wires.Add(stray);
    const LoadResult r = Read(d.Write());
    ASSERT_TRUE(r.project);
    EXPECT_EQ(r.project->wires.GetCount(), 1);
    EXPECT_EQ(r.project->nDroppedWires, 1);
}

TEST(ProjectFileSave, UnroutedWireIsStoredWithItsDefaultRoute)
{
    Diagram d = FullDiagram();
    d.wires.GetAt(0).m_points.clear();
    const LoadResult r = Read(d.Write());
    ASSERT_TRUE(r.project);
    // Works out the route from the same two pins on a copy of the unrouted wire, then cuts it to
    // the two points that the file can hold.
    CWire expected = d.wires.GetAt(0);
    expected.ApplyDefaultRoute(d.pins.GetAt(0), d.pins.GetAt(1));
    // Without this check, resize would fill up a shorter route with default points, and the
    // comparison would be made against points that no route gave.
    ASSERT_GE(expected.m_points.size(), 2u);
    expected.m_points.resize(2);
    EXPECT_EQ(r.project->wires.GetAt(0).m_points, expected.m_points);
}

// A block's page is stored as its place gives it, whatever page a drawing last left in it: one
// never drawn holds 0, one moved since still holds the page it left. A file whose block pages are
// right keeps its bytes when it is read and saved again, and a text box keeps the page of its last
// drawing with the frame and zoom of that drawing.
TEST(ProjectFileSave, PagesAreThoseThePlacesGive)
{
    Diagram d = FullDiagram();
    // Taken before the edits below: the last part of the test reads these bytes and must get the
    // same ones when it saves again.
    const QByteArray right = d.Write();
    d.items.GetAt(0)->m_nY = 680;  // moved to the top of page 2
    // The last row of the page: 1359 / 680 + 1 is 2 in whole numbers, while 1360 would give page
    // 3.
    d.items.GetAt(1)->m_nY = 1359; // to the foot of page 2
    d.items.GetAt(2)->m_nPage = 0; // never drawn
    // The block stands at y = 50 + 3 * 3 = 59, so the file says page 1 in spite of the 7.
    d.items.GetAt(3)->m_nPage = 7; // drawn on page 7 before a move back
    // At y = 700 the place would give page 2, but for a text box the stored page is the one set,
    // so 0 has to come back.
    d.texts.GetAt(0).m_nPage = 0;  // a box never drawn
    const LoadResult r = Read(d.Write());
    ASSERT_TRUE(r.project);
    const std::vector<int> expected = {2, 2, 1, 1};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.project->items.GetAt(static_cast<int>(i))->m_nPage, expected[i]) << "block " << i;
    for (int i = 0; i < r.project->items.GetCount(); ++i) {
        const CItemBase &item = *r.project->items.GetAt(i);
        EXPECT_EQ(item.m_nPage, item.m_nY / 680 + 1) << item.m_strName;
    }
    EXPECT_EQ(r.project->texts.GetAt(0).m_nPage, 0);

    const LoadResult again = Read(right);
    ASSERT_TRUE(again.project);
    const CLoadedProject &p = *again.project;
    EXPECT_EQ(WriteProject(p.header, p.texts, p.items, p.wires, p.pins), right);
}

struct Damage
{
    const char *what;
    // Works on the bytes and not on the diagram, so it can produce files that WriteProject would
    // not write from a valid diagram.
    std::function<void(QByteArray &)> apply;
    LoadError error;
};

void PrintTo(const Damage &d, std::ostream *os)
{
    *os << d.what;
}

class ProjectFileRefused : public ::testing::TestWithParam<Damage>
{};

TEST_P(ProjectFileRefused, WithItsReason)
{
    // The round trip shows that this file loads as it is, so a refusal here comes from the damage
    // alone.
    QByteArray bytes = FullDiagram().Write();
    GetParam().apply(bytes);
    const LoadResult r = Read(bytes);
    EXPECT_FALSE(r.project);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_FALSE(LoadErrorText(r).isEmpty());
}

namespace {

// Offset of the first block record's type code.
constexpr std::size_t kFirstBlockTypeAt = kSectionsAt + 4 + (4 + 4 + 1 + 9 + 16 + 4 * 4) + 4 + 4;

} // namespace

// Page counts and model numbers are tried one step outside their range: pages 0 and 101, and model
// 2 with a catalogue of two. The first type code lies at 1379 + 4 + 50 + 4 + 4 = 1441, after the
// text box count, the box, the block count and the block's page. The input count follows it, hence
// the + 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectFileRefused,
    ::testing::Values(
        Damage{"page count 0", [](QByteArray &b) { Put32(b, kPagesAt, 0); }, LoadError::BadPageCount},
        Damage{"page count 101", [](QByteArray &b) { Put32(b, kPagesAt, 101); }, LoadError::BadPageCount},
        Damage{"model -1", [](QByteArray &b) { Put32(b, kModelAt, -1); }, LoadError::ModelOutOfRange},
        Damage{"model past catalogue", [](QByteArray &b) { Put32(b, kModelAt, 2); }, LoadError::ModelOutOfRange},
        Damage{"text box count too large", [](QByteArray &b) { Put32(b, kSectionsAt, 1000000); },
               LoadError::CountTooLarge},
        Damage{"negative count", [](QByteArray &b) { Put32(b, kSectionsAt, -1); }, LoadError::CountTooLarge},
        Damage{"type code 1", [](QByteArray &b) { Put32(b, kFirstBlockTypeAt, 1); }, LoadError::UnknownBlockType},
        Damage{"type code 32", [](QByteArray &b) { Put32(b, kFirstBlockTypeAt, 32); }, LoadError::UnknownBlockType},
        Damage{"type code 37", [](QByteArray &b) { Put32(b, kFirstBlockTypeAt, 37); }, LoadError::UnknownBlockType},
        Damage{"input count -1", [](QByteArray &b) { Put32(b, kFirstBlockTypeAt + 4, -1); },
               LoadError::BadInputCount},
        Damage{"trailing byte", [](QByteArray &b) { b.append('\0'); }, LoadError::TrailingData},
        Damage{"string prefix 0xFF 0xFFFF with a tiny length",
               [](QByteArray &b) {
                   // Turn the first text box's text prefix into the 32-bit form claiming 2^31 bytes.
                   const std::size_t at = kSectionsAt + 4 + 8;
                   // One prefix byte gives way to seven: 0xFF, then 0xFFFF to announce a 32-bit
                   // length, then 0x80000000 with its low byte first. The 7 has to be given
                   // because the literal holds zero bytes, at which QByteArray would otherwise end
                   // it. The claimed length runs far past the end of the file, so the result is
                   // Truncated.
                   b.replace(static_cast<int>(at), 1, QByteArray("\xFF\xFF\xFF\x00\x00\x00\x80", 7));
               },
               LoadError::Truncated}));

TEST(ProjectFileLoad, PagesTheAutomaticLayoutAddsPastTheEighthAreKept)
{
    QByteArray bytes = FullDiagram().Write();
    // No block lies on the added pages. The count is kept as it stands in the file and not worked
    // out again from the blocks.
    Put32(bytes, kPagesAt, 11);
    const LoadResult r = Read(bytes);
    ASSERT_TRUE(r.project) << LoadErrorText(r).toStdString();
    EXPECT_EQ(r.project->header.nPages, 11);
}

TEST(ProjectFileRefusedOperands, NumbersAndNamesOutsideTheModel)
{
    struct Case
    {
        const char *what;
        // Works on an empty diagram before it is written, so the file is well formed and what the
        // case adds is the one thing that can be refused.
        std::function<void(Diagram &)> edit;
        LoadError error;
    };
    const std::vector<Case> cases{
        {"input I0D on 12 inputs", [](Diagram &d) { AddBlock<CInput>(d, ITEM_INPUT, "I0D"); },
         LoadError::OperandOutsideModel},
        {"name without number", [](Diagram &d) { AddBlock<COutput>(d, ITEM_OUTPUT, "Q"); },
         LoadError::OperandOutsideModel},
        {"analog input 9", [](Diagram &d) { AddBlock<CAinput>(d, ITEM_AINPUT, "Ai09"); },
         LoadError::OperandOutsideModel},
        {"timer 16", [](Diagram &d) { AddBlock<CTimer>(d, ITEM_TIMER, "T").m_nNumber = 16; },
         LoadError::NumberOutsideModel},
        {"timer mode 6 with second number -2",
         [](Diagram &d) {
             // The first number is valid, so the refusal comes from the second, which has to be
             // checked as well in this mode.
             auto &t = AddBlock<CTimer>(d, ITEM_TIMER, "T");
             t.m_nMode = 6;
             t.m_nNumber = 3;
             t.m_nNumber2 = -2;
         },
         LoadError::NumberOutsideModel},
        {"counter -1", [](Diagram &d) { AddBlock<CCounter>(d, ITEM_COUNTER, "C").m_nNumber = -1; },
         LoadError::NumberOutsideModel},
        {"clock 9 of 8", [](Diagram &d) { AddBlock<CRTC>(d, ITEM_RTC, "R").m_nNumber = 9; },
         LoadError::NumberOutsideModel},
        {"comparator 9 of 8",
         [](Diagram &d) { AddBlock<CAnalogCompare>(d, ITEM_ANALOG_COMPARE, "G").m_nNumber = 9; },
         LoadError::NumberOutsideModel},
        {"two timers 3",
         [](Diagram &d) {
             // Both timers also share the name T, yet the expected error is about the number: it
             // is checked before the name. With the checks the other way round, this case would
             // report NameUsedTwice.
             AddBlock<CTimer>(d, ITEM_TIMER, "T").m_nNumber = 3;
             AddBlock<CTimer>(d, ITEM_TIMER, "T").m_nNumber = 3;
         },
         LoadError::NumberUsedTwice},
        {"timer mode 6 with both numbers 4",
         [](Diagram &d) {
             // A block can clash with itself: this mode takes two numbers, and they have to
             // differ.
             auto &t = AddBlock<CTimer>(d, ITEM_TIMER, "T");
             t.m_nMode = 6;
             t.m_nNumber = 4;
             t.m_nNumber2 = 4;
         },
         LoadError::NumberUsedTwice},
        {"two counters 2",
         [](Diagram &d) {
             AddBlock<CCounter>(d, ITEM_COUNTER, "C").m_nNumber = 2;
             AddBlock<CCounter>(d, ITEM_COUNTER, "C").m_nNumber = 2;
         },
         LoadError::NumberUsedTwice},
    };
    for (const Case &c : cases) {
        Diagram d;
        c.edit(d);
        const LoadResult r = Read(d.Write());
        EXPECT_FALSE(r.project) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

// A file cut anywhere is refused. One that ends early is named at its end, its size, whichever
// value the cut goes through; one whose count claims more records than the rest could hold is
// named at that count.
TEST(ProjectFileDamaged, EveryTruncationIsRefusedAndNamedAtItsEnd)
{
    const QByteArray bytes = FullDiagram().Write();
    int endsEarly = 0;
    // Stops one byte short of the full size, which would be a valid file. The first cut leaves an
    // empty one.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        const LoadResult r = Read(bytes.left(cut));
        ASSERT_FALSE(r.project) << "cut at " << cut;
        ASSERT_TRUE(r.error == LoadError::Truncated || r.error == LoadError::CountTooLarge) << "cut at " << cut;
        if (r.error == LoadError::Truncated) {
            ++endsEarly;
            EXPECT_EQ(r.nErrorOffset, static_cast<std::size_t>(cut)) << "cut at " << cut;
            EXPECT_TRUE(LoadErrorText(r).contains(QString::number(cut))) << LoadErrorText(r).toStdString();
        } else {
            // A count can be judged too large after its four bytes have been read, so they must
            // lie wholly before the cut.
            EXPECT_LE(r.nErrorOffset + 4, static_cast<std::size_t>(cut)) << "the count stands in the file";
        }
    }
    // Guards the test itself: if few cuts ended as Truncated, the check of the offset would hardly
    // run and prove little.
    EXPECT_GT(endsEarly, bytes.size() / 2);
}

TEST(ProjectFileDamaged, RandomByteDamageNeverCrashes)
{
    const QByteArray original = FullDiagram().Write();
    // The fixed seed repeats the same damage from run to run, so a failing round can be found
    // again.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> position(0, static_cast<int>(original.size()) - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int round = 0; round < 2000; ++round) {
        // A fresh copy, so damage does not add up over the rounds. One to four bytes are then
        // changed, and a change may hit a harmless field, so both a loaded project and an error
        // are accepted.
        QByteArray bytes = original;
        for (int k = 0; k < 1 + round % 4; ++k)
            bytes[position(random)] = static_cast<char>(value(random));
        const LoadResult r = Read(bytes);
        // The two outcomes exclude each other: no project means there is a reason, and a project
        // means there is no error.
        EXPECT_EQ(r.project == nullptr, r.error != LoadError::None);
    }
}

TEST(ProjectFileRefusedOperands, TheMessageShowsANameFromTheFileAsItStands)
{
    Diagram d;
    // %1 and %2 are the place markers of QString::arg. A message built with one arg call after
    // another would fill in the markers inside the name too, and the name shown would not be the
    // one in the file.
    AddBlock<CInput>(d, ITEM_INPUT, "I%2%1");
    const LoadResult r = Read(d.Write());
    ASSERT_EQ(r.error, LoadError::OperandOutsideModel);
    EXPECT_TRUE(LoadErrorText(r).contains("\"I%2%1\"")) << LoadErrorText(r).toStdString();
}

TEST(ProjectFileLoad, FreeCountsDropPerBlockAsUndoCountsThem)
{
    // Blocks that never got a number still take their place in the pool: the count after
    // opening must match the one the first undo rebuilds from the blocks.
    Diagram d;
    // A number of 0 is accepted. It counts neither as outside the model nor as used twice,
    // although several timers here hold it.
    AddBlock<CTimer>(d, ITEM_TIMER, "B001").m_nNumber = 0;
    auto &pair = AddBlock<CTimer>(d, ITEM_TIMER, "B002");
    pair.m_nMode = 6;
    pair.m_nNumber = 0;
    pair.m_nNumber2 = 0;
    AddBlock<CTimer>(d, ITEM_TIMER, "B003").m_nNumber = 5;
    AddBlock<CCounter>(d, ITEM_COUNTER, "B004").m_nNumber = 0;
    AddBlock<CRTC>(d, ITEM_RTC, "B005").m_nNumber = 0;
    AddBlock<CAnalogCompare>(d, ITEM_ANALOG_COMPARE, "B006").m_nNumber = 0;
    const LoadResult r = Read(d.Write());
    ASSERT_TRUE(r.project) << LoadErrorText(r).toStdString();
    const COperandTable &t = *r.project->pOperandTable;
    // B001 takes one place, the mode 6 timer two and B003 one, which leaves 11.
    EXPECT_EQ(t.m_timers.m_nFree, 15 - 1 - 2 - 1);
    EXPECT_TRUE(t.m_timers.IsUsed(5));
    // Four places are gone but one is marked: a mark needs a number, and 5 is the only one given.
    EXPECT_EQ(std::count(t.m_timers.m_used.begin(), t.m_timers.m_used.end(), 1), 1);
    EXPECT_EQ(t.m_counters.m_nFree, 14);
    EXPECT_EQ(t.m_rtcs.m_nFree, 7);
    EXPECT_EQ(t.m_comparators.m_nFree, 7);
}

TEST(ProjectFileRefusedOperands, SecondBlockOfOneOperandNameIsRefusedWithItsPlace)
{
    Diagram d;
    AddBlock<CInput>(d, ITEM_INPUT, "I03");
    AddBlock<CMarker>(d, ITEM_MARKER, "M02");
    AddBlock<CInput>(d, ITEM_INPUT, "I03");
    const QByteArray bytes = d.Write();
    const LoadResult r = Read(bytes);
    EXPECT_FALSE(r.project);
    ASSERT_EQ(r.error, LoadError::NameUsedTwice);
    EXPECT_EQ(r.strDetail, "I03");
    // The offset names the second block's record, the last of the three.
    const std::size_t secondAt = static_cast<std::size_t>(bytes.lastIndexOf(QByteArray("\x03I03", 4))) - 4 * 6;
    // The search text begins with the length byte, so it does not match the name inside "comment
    // of I03", which follows a space. From the name it is 24 bytes back over six fields to the
    // start of the record.
    EXPECT_EQ(r.nErrorOffset, secondAt);
    EXPECT_TRUE(LoadErrorText(r).contains("\"I03\"")) << LoadErrorText(r).toStdString();
    EXPECT_TRUE(LoadErrorText(r).contains(QString::number(secondAt))) << LoadErrorText(r).toStdString();
}

TEST(ProjectFileRefusedGeometry, PositionsSizesAndZoomsFarOutsideAnyDiagram)
{
    struct Case
    {
        const char *what;
        std::function<void(Diagram &)> edit;
        bool accepted;
    };
    const int limit = kMaxCoordinate;
    // Page 100 means y = 99 * 680 + 40 = 67360, which has to fit under the limit. A text box frame
    // may be larger than a position, up to 5.2 times the limit and a little more. Zoom 0 belongs
    // to a box not yet measured and loads, though a tiny zoom does not. Not-a-number compares
    // false with both bounds, so the range check must treat false as a refusal.
    const std::vector<Case> cases{
        {"block at the limit", [&](Diagram &d) { d.items.GetAt(0)->m_nX = limit; }, true},
        {"block past the limit", [&](Diagram &d) { d.items.GetAt(0)->m_nX = limit + 1; }, false},
        {"block far above", [&](Diagram &d) { d.items.GetAt(0)->m_nY = std::numeric_limits<int>::min(); }, false},
        {"block on page 100", [&](Diagram &d) { d.items.GetAt(0)->m_nY = 99 * 680 + 40; }, true},
        {"pin far right", [&](Diagram &d) { d.pins.GetAt(1).m_nX = std::numeric_limits<int>::max(); }, false},
        {"pin at minus the limit", [&](Diagram &d) { d.pins.GetAt(1).m_nY = -limit; }, true},
        {"wire bend far away", [&](Diagram &d) { d.wires.GetAt(0).m_points[1].y = 2'000'000'000; }, false},
        {"text box far away", [&](Diagram &d) { d.texts.GetAt(0).m_nX = -limit - 1; }, false},
        {"text box frame measured at the largest zoom",
         [&](Diagram &d) { d.texts.GetAt(0).m_rect.right = static_cast<int>(5.2 * limit) + 500; }, true},
        {"text box frame too large", [&](Diagram &d) { d.texts.GetAt(0).m_rect.right = 1 << 30; }, false},
        {"text box never measured", [&](Diagram &d) { d.texts.GetAt(0).m_fZoom = 0.0f; }, true},
        {"text box zoom at the largest zoom", [&](Diagram &d) { d.texts.GetAt(0).m_fZoom = 5.2f; }, true},
        {"text box zoom tiny", [&](Diagram &d) { d.texts.GetAt(0).m_fZoom = 1e-30f; }, false},
        {"text box zoom negative", [&](Diagram &d) { d.texts.GetAt(0).m_fZoom = -1.0f; }, false},
        {"text box zoom huge", [&](Diagram &d) { d.texts.GetAt(0).m_fZoom = 1e30f; }, false},
        {"text box zoom not a number",
         [&](Diagram &d) { d.texts.GetAt(0).m_fZoom = std::numeric_limits<float>::quiet_NaN(); }, false},
    };
    for (const Case &c : cases) {
        Diagram d = FullDiagram();
        c.edit(d);
        const LoadResult r = Read(d.Write());
        EXPECT_EQ(r.project != nullptr, c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(r.error, LoadError::OutOfRange) << c.what;
            const QString text = LoadErrorText(r);
            EXPECT_TRUE(text.contains(QString::number(r.nErrorOffset))) << c.what << ": " << text.toStdString();
            // The edited fields lie behind the fixed header, so a smaller offset would name the
            // wrong place.
            EXPECT_GE(r.nErrorOffset, kSectionsAt) << c.what;
        }
    }
}

TEST(ProjectFileRefusedGeometry, TheOffsetIsTheFieldItself)
{
    Diagram d = FullDiagram();
    // This value occurs once in the file. Reading it back at the reported offset proves that the
    // offset names the field and not the start of the pin's record.
    d.pins.GetAt(0).m_nY = -5'000'000;
    const QByteArray bytes = d.Write();
    const LoadResult r = Read(bytes);
    ASSERT_EQ(r.error, LoadError::OutOfRange);
    std::int32_t stored = 0;
    ASSERT_LE(r.nErrorOffset + 4, static_cast<std::size_t>(bytes.size()));
    std::memcpy(&stored, bytes.constData() + r.nErrorOffset, 4);
    EXPECT_EQ(stored, -5'000'000);
    EXPECT_EQ(r.strDetail, "-5000000");
}

// Every mode a kind's dialog offers loads; one past either end is refused at the mode's own byte.
TEST(ProjectFileRefusedModes, ModesOutsideTheKindsOwnAreRefusedWithValueAndByte)
{
    struct Kind
    {
        const char *what;
        int nType;
        // The highest mode that loads; the lowest is 0 for these kinds.
        int nLast;
        // A function, because the classes do not share the field: a link keeps its mode in
        // m_nAddressMode.
        std::function<void(CItemBase &, int)> setMode;
    };
    const std::vector<Kind> kinds{
        {"timer", ITEM_TIMER, 6, [](CItemBase &b, int m) { dynamic_cast<CTimer &>(b).m_nMode = m; }},
        {"counter", ITEM_COUNTER, 7, [](CItemBase &b, int m) { dynamic_cast<CCounter &>(b).m_nMode = m; }},
        {"clock", ITEM_RTC, 2, [](CItemBase &b, int m) { dynamic_cast<CRTC &>(b).m_nMode = m; }},
        {"comparator", ITEM_ANALOG_COMPARE, 4,
         [](CItemBase &b, int m) { dynamic_cast<CAnalogCompare &>(b).m_nMode = m; }},
        {"link", ITEM_LINK, 8, [](CItemBase &b, int m) { dynamic_cast<CLink &>(b).m_nAddressMode = m; }},
    };
    for (const Kind &k : kinds) {
        // Goes one value beyond either end. For the timer that is -1 to 7, of which 0 to 6 must
        // load.
        for (int mode = -1; mode <= k.nLast + 1; ++mode) {
            Diagram d;
            AddBlock<CAnd>(d, ITEM_AND, "B01");
            auto item = NewBlockOfType(k.nType);
            item->m_strName = k.nType == ITEM_LINK ? "L01" : "B02";
            // Occurs once in the file, so the place of the mode can be found by searching for this
            // text.
            item->m_strComment = "mode under test";
            k.setMode(*item, mode);
            // Gives the timer valid numbers, with a second one that differs from the first where
            // mode 6 uses it, so nothing but the mode can cause a refusal.
            if (auto *t = dynamic_cast<CTimer *>(item.get())) {
                t->m_nNumber = 1;
                t->m_nNumber2 = mode == 6 ? 2 : 0;
            }
            // Taken before the move empties item. The block lives on in the list, and its comment
            // is needed again below.
            CItemBase &block = *item;
            d.items.Add(std::move(item));
            const QByteArray bytes = d.Write();
            const LoadResult r = Read(bytes);
            const bool valid = mode >= 0 && mode <= k.nLast;
            EXPECT_EQ(r.project != nullptr, valid) << k.what << " mode " << mode << ": "
                                                   << LoadErrorText(r).toStdString();
            if (valid) {
                continue;
            }
            ASSERT_EQ(r.error, LoadError::BadMode) << k.what << " mode " << mode;
            // The mode is the first field after the block's comment.
            const QByteArray comment = QByteArray(1, static_cast<char>(block.m_strComment.size())) +
                                       QByteArray::fromStdString(block.m_strComment);
            // The start of the match plus its length is the first byte after the comment. The
            // search text has a single length byte, which is right as long as the comment stays
            // short; it has 15 characters.
            const std::size_t modeAt =
                static_cast<std::size_t>(bytes.lastIndexOf(comment) + comment.size());
            EXPECT_EQ(r.nErrorOffset, modeAt) << k.what;
            EXPECT_EQ(r.strDetail, std::to_string(mode)) << k.what;
            const QString text = LoadErrorText(r);
            EXPECT_TRUE(text.contains(QString::number(mode)) && text.contains(QString::number(modeAt)))
                << text.toStdString();
        }
    }
}

// Function blocks, constants and junction halves are found by name like operands: a second block
// of a name is refused at its record, whatever its kind.
TEST(ProjectFileRefusedNames, SecondBlockOfAnyNameIsRefusedWithItsPlace)
{
    struct Case
    {
        const char *what;
        // Adds the clashing block last, since the search for the record at fault takes the last
        // match of its name.
        std::function<void(Diagram &)> add;
        std::string name;
    };
    const std::vector<Case> cases{
        {"two AND blocks", [](Diagram &d) { AddBlock<CAnd>(d, ITEM_AND, "B01"); AddBlock<CAnd>(d, ITEM_AND, "B01"); },
         "B01"},
        {"timer named as an OR",
         [](Diagram &d) {
             // The clash crosses kinds: blocks of different classes share one set of names. The
             // timer's number is valid, so the name is what gets refused.
             AddBlock<COR>(d, ITEM_OR, "B05");
             AddBlock<CTimer>(d, ITEM_TIMER, "B05").m_nNumber = 1;
         },
         "B05"},
        {"two constants", [](Diagram &d) { AddBlock<CHighInput>(d, ITEM_HIGH, "High01"); AddBlock<CHighInput>(d, ITEM_HIGH, "High01"); },
         "High01"},
        {"two junction entries",
         [](Diagram &d) { AddBlock<CSplitBlock>(d, ITEM_SPLIT, "1001"); AddBlock<CSplitBlock>(d, ITEM_SPLIT, "1001"); },
         "1001"},
    };
    for (const Case &c : cases) {
        Diagram d;
        // Stands in front of the pair, so the record at fault is the third and its offset cannot
        // be mistaken for the start of the block list.
        AddBlock<CInput>(d, ITEM_INPUT, "I01");
        c.add(d);
        const QByteArray bytes = d.Write();
        const LoadResult r = Read(bytes);
        EXPECT_FALSE(r.project) << c.what;
        ASSERT_EQ(r.error, LoadError::NameUsedTwice) << c.what;
        EXPECT_EQ(r.strDetail, c.name) << c.what;
        // The second record is the last one: its common part holds six fields before the name.
        const QByteArray named = QByteArray(1, static_cast<char>(c.name.size())) + QByteArray::fromStdString(c.name);
        // The names have at most six characters, so one length byte is right, and it keeps the
        // search from matching the name inside "comment of B01". Going back 24 bytes passes y, x,
        // factor, input count, type and page, and reaches the start of the record.
        EXPECT_EQ(r.nErrorOffset, static_cast<std::size_t>(bytes.lastIndexOf(named)) - 4 * 6) << c.what;
    }
}
