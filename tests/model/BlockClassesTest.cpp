/*
 * Checks how blocks are built from type codes, copied and held in lists. A table pairs type codes
 * with the expected class and input count, and two parameterized tests run over it, one on the
 * fresh block and one on its clone. The tests after them pin the values that several classes are
 * constructed with and which of their own fields survive Clone(). A field that is not copied comes
 * back at its construction value, so the two groups have to be changed together. The last tests
 * copy whole lists, where every entry must be an object of its own.
 */
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/ItemList.h"
#include "model/Diagram.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// The class is held as a pointer because std::type_info cannot be copied; the objects typeid
// refers to live until the program ends, so the pointers stay valid.
struct TypeRow
{
    int nType;
    const std::type_info *cls;
    // Expected m_nInputCount straight after construction, before any field such as a mode is
    // changed.
    int nInputs;
};

// The codes run from 2 to 31 without a gap and then jump to 36. UnknownCodesGiveNoBlock expects
// null for 32 to 35, so giving one of those codes a class means changing both places. The factory
// tested here does build code 36, although CDiagram::CreateItem refuses it.
const TypeRow kTypes[] = {
    {2, &typeid(CInput), 1},          {3, &typeid(CAinput), 1},    {4, &typeid(CHSInput), 1},
    {5, &typeid(COutput), 2},         {6, &typeid(CX), 1},         {7, &typeid(CYOut), 2},
    {8, &typeid(CMarker), 2},         {9, &typeid(CNMarker), 2},   {10, &typeid(CHMI), 1},
    {11, &typeid(CPWM), 4},           {12, &typeid(CShift), 2},    {13, &typeid(CLink), 1},
    {14, &typeid(CHighInput), 1},     {15, &typeid(CLowInput), 1}, {16, &typeid(CPulse), 2},
    {17, &typeid(CRSTrigger), 3},     {18, &typeid(CDif), 2},      {19, &typeid(CDdif), 2},
    {20, &typeid(CTimer), 2},         {21, &typeid(CCounter), 4},  {22, &typeid(CRTC), 2},
    {23, &typeid(CAnalogCompare), 4}, {24, &typeid(CAnd), 4},      {25, &typeid(CAndEdge), 4},
    {26, &typeid(CNAnd), 4},          {27, &typeid(CNAndEdge), 4}, {28, &typeid(COR), 4},
    {29, &typeid(CNOR), 4},           {30, &typeid(CXOR), 3},      {31, &typeid(CNOT), 2},
    {36, &typeid(CSplitBlock), 1},
};

// Holds no state; it only lets both TEST_P bodies run over the same rows.
class TypeCodeTest : public ::testing::TestWithParam<TypeRow>
{
};

// Every block must start with the same y and factor whatever its class; only the class, the code
// and the input count depend on the row.
TEST_P(TypeCodeTest, FactoryBuildsTheClassWithCodeAndInputCount)
{
    const TypeRow &row = GetParam();
    auto item = NewBlockOfType(row.nType);
    // An assertion that ends the test, since the next line dereferences the pointer.
    ASSERT_NE(item, nullptr);
    // typeid of the dereferenced pointer gives the class of the object itself, so a block built as
    // a parent or a derived class of the expected one fails.
    EXPECT_EQ(typeid(*item), *row.cls);
    EXPECT_EQ(item->m_nType, row.nType);
    EXPECT_EQ(item->m_nInputCount, row.nInputs);
    EXPECT_EQ(item->m_nY, 20);
    EXPECT_FLOAT_EQ(item->m_fFactor, 1.0f);
}

// Each common field gets a value that differs from the one a new block has, so a check cannot pass
// by accident: a kept field must show the source's value, a dropped one must read 0.
TEST_P(TypeCodeTest, CloneKeepsClassAndCommonFieldsButNotSelectionOrRunState)
{
    const TypeRow &row = GetParam();
    auto item = NewBlockOfType(row.nType);
    item->m_strName = "N1";
    item->m_strComment = "comment";
    item->m_strExtra = "extra";
    item->m_nX = 123;
    item->m_nY = 700;
    item->m_fFactor = 2.5f;
    // No row of the table has 7 inputs, the largest count being 4, so a 7 in the clone proves that
    // the count was copied and not set by the constructor.
    item->m_nInputCount = 7;
    // From here to m_bPlaced the values are nonzero because the clone must not take them over.
    item->m_bSelected = 1;
    item->m_nState = 1;
    item->m_bStateAlt = 1;
    item->m_bShowCurrent = 1;
    item->m_nRunFlag = 3;
    item->m_bEvaluated = 1;
    item->m_bEvaluating = 1;
    item->m_bForced = 1;
    item->m_nPrevState = 1;
    item->m_nPage = 2;
    item->m_nPage2 = 3;
    item->m_bPageMode = 1;
    item->m_bPlaced = 1;

    auto copy = item->Clone();
    ASSERT_NE(copy, nullptr);
    // Catches a class that inherits Clone() from a parent block and would come back as that
    // parent.
    EXPECT_EQ(typeid(*copy), *row.cls);
    EXPECT_EQ(copy->m_nType, row.nType);
    EXPECT_EQ(copy->m_strName, "N1");
    EXPECT_EQ(copy->m_strComment, "comment");
    EXPECT_EQ(copy->m_strExtra, "extra");
    EXPECT_EQ(copy->m_nX, 123);
    EXPECT_EQ(copy->m_nY, 700);
    EXPECT_FLOAT_EQ(copy->m_fFactor, 2.5f);
    EXPECT_EQ(copy->m_nInputCount, 7);
    // The clone starts unselected, not evaluated, not forced and not placed on a page, whatever
    // the source was doing when it was copied.
    EXPECT_EQ(copy->m_bSelected, 0);
    EXPECT_EQ(copy->m_nState, 0);
    EXPECT_EQ(copy->m_bStateAlt, 0);
    EXPECT_EQ(copy->m_bShowCurrent, 0);
    EXPECT_EQ(copy->m_nRunFlag, 0);
    EXPECT_EQ(copy->m_bEvaluated, 0);
    EXPECT_EQ(copy->m_bEvaluating, 0);
    EXPECT_EQ(copy->m_bForced, 0);
    EXPECT_EQ(copy->m_nPrevState, 0);
    EXPECT_EQ(copy->m_nPage, 0);
    EXPECT_EQ(copy->m_nPage2, 0);
    EXPECT_EQ(copy->m_bPageMode, 0);
    EXPECT_EQ(copy->m_bPlaced, 0);
}

// The test name is made from the code, such as Type20 for the timer. Names must be unique within a
// suite, so a code may stand in the table only once.
INSTANTIATE_TEST_SUITE_P(AllCodes, TypeCodeTest, ::testing::ValuesIn(kTypes),
                         [](const auto &info) { return "Type" + std::to_string(info.param.nType); });

// Takes the codes next to the valid ranges: 1 lies just below 2, 32 to 35 fill the gap, and 37
// follows 36. The answer is a null pointer, which callers have to check.
TEST(BlockFactory, UnknownCodesGiveNoBlock)
{
    for (int code : {-1, 0, 1, 32, 33, 34, 35, 37, 1000})
        EXPECT_EQ(NewBlockOfType(code), nullptr) << code;
}

// CreateItem notes the block it has just made in m_pNewItem. A refused code returns null and must
// leave that pointer at the block made before.
TEST(BlockFactory, EditorFactoryRefusesJunctionsAndKeepsNewItem)
{
    CDiagram diagram;
    auto timer = diagram.CreateItem(ITEM_TIMER);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(diagram.m_pNewItem, timer.get());
    EXPECT_EQ(diagram.CreateItem(ITEM_SPLIT), nullptr);
    EXPECT_EQ(diagram.CreateItem(1), nullptr);
    // Still the timer after two refusals, one for a code that has a class and one for a code that
    // has none.
    EXPECT_EQ(diagram.m_pNewItem, timer.get());
    for (int code : {ITEM_HMI, ITEM_PWM, ITEM_NAND_EDGE}) {
        auto item = diagram.CreateItem(code);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_nType, code);
    }
}

// The base has no block class to copy, so a class derived directly from it without its own Clone()
// would also give null and stop the clone test at its null check.
TEST(BlockBase, PlainBaseClonesToNull)
{
    CItemBase base;
    EXPECT_EQ(base.Clone(), nullptr);
}

// These are also the values a clone falls back to for fields it does not copy: the 1 in
// m_nPrevValue and the 8 in m_nPrevOutputCount come up again in ValueBlocksKeepTheirStoredFields.
TEST(BlockFields, ConstructionValues)
{
    CHMI hmi;
    for (int i = 0; i < CHMI::kCells; ++i) {
        EXPECT_EQ(hmi.m_cellAttr[static_cast<std::size_t>(i)], 279);
        EXPECT_EQ(hmi.m_cellChar[static_cast<std::size_t>(i)], ' ');
    }
    CPWM pwm;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pwm.m_nHigh[static_cast<std::size_t>(i)], 0);
        // Low starts at 1 and high at 0, which the PWM caption prints as "T:1 t:0".
        EXPECT_EQ(pwm.m_nLow[static_cast<std::size_t>(i)], 1);
    }
    CShift shift;
    EXPECT_EQ(shift.m_nOutputKind, 0);
    EXPECT_EQ(shift.m_nOutputCount, 8);
    EXPECT_EQ(shift.m_nPrevOutputCount, 8);
    CLink link;
    EXPECT_EQ(link.m_nAddressMode, 0);
    EXPECT_EQ(link.m_nParam1, 0);
    EXPECT_EQ(link.m_nParam2, 1);
    EXPECT_EQ(link.m_nAddress, 1);
    EXPECT_EQ(link.m_nParam3, 8);
    EXPECT_EQ(link.m_nStation, 0);
    CRTC rtc;
    EXPECT_EQ(rtc.m_strOffYear, "03");
    EXPECT_EQ(rtc.m_strOnYear, "03");
    EXPECT_EQ(rtc.m_nOffDay, 1);
    EXPECT_EQ(rtc.m_nOffMonth, 1);
    EXPECT_EQ(rtc.m_nOnDay, 1);
    EXPECT_EQ(rtc.m_nOnMonth, 1);
    CAnalogCompare cmp;
    EXPECT_EQ(cmp.m_nParam, 1);
    CHSInput hs;
    EXPECT_EQ(hs.m_nValue, 1);
    EXPECT_EQ(hs.m_nPrevValue, 1);
    CCounter counter;
    EXPECT_EQ(counter.m_bFirstScan, 1);
    EXPECT_FLOAT_EQ(counter.m_fCurFixedTime, 0.0f);
}

// The preset, the limits and the current count are copied, while the m_nRun and m_fRun copies of
// them start again from 0.
TEST(BlockCopy, CounterKeepsStoredAndCurrentButNotRunCopies)
{
    CCounter c;
    c.m_nMode = 7;
    c.m_nCurrent = 5;
    c.m_nPreset = 9;
    c.m_fFixedTime = 1.5f;
    c.m_nLower = 2;
    c.m_nUpper = 8;
    c.m_nNumber = 3;
    c.m_nRunState = 4;
    c.m_nRunPreset = 11;
    c.m_fRunFixedTime = 2.0f;
    c.m_nRunLower = 12;
    c.m_nRunUpper = 13;
    c.m_fCurFixedTime = 0.7f;
    // Set to the opposite of its construction value, so the 1 expected in the clone shows that the
    // flag starts afresh.
    c.m_bFirstScan = 0;
    auto copy = c.Clone();
    // A dynamic_cast to a reference throws std::bad_cast for the wrong class, so the test fails
    // here instead of reading fields of another type.
    const auto &k = dynamic_cast<const CCounter &>(*copy);
    EXPECT_EQ(k.m_nMode, 7);
    EXPECT_EQ(k.m_nCurrent, 5);
    EXPECT_EQ(k.m_nPreset, 9);
    EXPECT_FLOAT_EQ(k.m_fFixedTime, 1.5f);
    EXPECT_EQ(k.m_nLower, 2);
    EXPECT_EQ(k.m_nUpper, 8);
    EXPECT_EQ(k.m_nNumber, 3);
    // Copied in spite of its name, unlike the run values checked below it.
    EXPECT_EQ(k.m_nRunState, 4);
    EXPECT_EQ(k.m_nRunPreset, 0);
    EXPECT_FLOAT_EQ(k.m_fRunFixedTime, 0.0f);
    EXPECT_EQ(k.m_nRunLower, 0);
    EXPECT_EQ(k.m_nRunUpper, 0);
    EXPECT_FLOAT_EQ(k.m_fCurFixedTime, 0.0f);
    EXPECT_EQ(k.m_bFirstScan, 1);
}

// Unlike the counter, the timer also hands over its run presets, running flags and elapsed counts,
// so the clone of a running timer is marked as running. The numbers of each pair differ, except
// for the two flags, so a swap of first and second would show.
TEST(BlockCopy, TimerKeepsEverythingButTheFixedInt)
{
    CTimer t;
    t.m_nMode = 6;
    t.m_nTimeBase1 = 1;
    t.m_nTimeBase2 = 2;
    t.m_fCurrent1 = 1.f;
    t.m_fCurrent2 = 2.f;
    t.m_fRunPreset1 = 3.f;
    t.m_fRunPreset2 = 4.f;
    t.m_bRunning = 1;
    t.m_bRunning2 = 1;
    t.m_nElapsed = 5;
    t.m_nElapsed2 = 6;
    t.m_fPreset1 = 7.f;
    t.m_fPreset2 = 8.f;
    t.m_nNumber = 9;
    t.m_nNumber2 = 10;
    auto copy = t.Clone();
    const auto &k = dynamic_cast<const CTimer &>(*copy);
    EXPECT_EQ(k.m_nMode, 6);
    EXPECT_EQ(k.m_nTimeBase1, 1);
    EXPECT_EQ(k.m_nTimeBase2, 2);
    EXPECT_FLOAT_EQ(k.m_fCurrent1, 1.f);
    EXPECT_FLOAT_EQ(k.m_fCurrent2, 2.f);
    EXPECT_FLOAT_EQ(k.m_fRunPreset1, 3.f);
    EXPECT_FLOAT_EQ(k.m_fRunPreset2, 4.f);
    EXPECT_EQ(k.m_bRunning, 1);
    EXPECT_EQ(k.m_bRunning2, 1);
    EXPECT_EQ(k.m_nElapsed, 5);
    EXPECT_EQ(k.m_nElapsed2, 6);
    EXPECT_FLOAT_EQ(k.m_fPreset1, 7.f);
    EXPECT_FLOAT_EQ(k.m_fPreset2, 8.f);
    EXPECT_EQ(k.m_nNumber, 9);
    EXPECT_EQ(k.m_nNumber2, 10);
}

// The on and off settings, the day range and m_nRunState are copied; the run copies go back to 0
// and to an empty string.
TEST(BlockCopy, RtcKeepsSettingsButNotRunCopies)
{
    CRTC r;
    r.m_nMode = 2;
    r.m_nDayFrom = 1;
    r.m_nDayTo = 5;
    r.m_nRunState = 3;
    r.m_strOffYear = "24";
    r.m_strOnYear = "25";
    r.m_nOffDay = 2;
    r.m_nOffHour = 3;
    r.m_nOffMinute = 4;
    r.m_nOffMonth = 5;
    r.m_nOnDay = 6;
    r.m_nOnHour = 7;
    r.m_nOnMinute = 8;
    r.m_nOnMonth = 9;
    r.m_nNumber = 4;
    // These differ from the on hour 7 and the on year "25", so a clone that filled them from
    // either source would fail.
    r.m_nRunOnHour = 12;
    r.m_strRunOnYear = "99";
    auto copy = r.Clone();
    const auto &k = dynamic_cast<const CRTC &>(*copy);
    EXPECT_EQ(k.m_nMode, 2);
    EXPECT_EQ(k.m_nDayFrom, 1);
    EXPECT_EQ(k.m_nDayTo, 5);
    EXPECT_EQ(k.m_nRunState, 3);
    EXPECT_EQ(k.m_strOffYear, "24");
    EXPECT_EQ(k.m_strOnYear, "25");
    EXPECT_EQ(k.m_nOffDay, 2);
    EXPECT_EQ(k.m_nOffHour, 3);
    EXPECT_EQ(k.m_nOffMinute, 4);
    EXPECT_EQ(k.m_nOffMonth, 5);
    EXPECT_EQ(k.m_nOnDay, 6);
    EXPECT_EQ(k.m_nOnHour, 7);
    EXPECT_EQ(k.m_nOnMinute, 8);
    EXPECT_EQ(k.m_nOnMonth, 9);
    EXPECT_EQ(k.m_nNumber, 4);
    EXPECT_EQ(k.m_nRunOnHour, 0);
    EXPECT_EQ(k.m_strRunOnYear, "");
}

// Takes one class after another: stored settings must survive, and run or previous values must
// return to what the constructor gives.
TEST(BlockCopy, ValueBlocksKeepTheirStoredFields)
{
    CAnalogCompare g;
    g.m_nMode = 3;
    g.m_fValue1 = 1.f;
    g.m_fValue2 = 2.f;
    g.m_fRef = 3.5f;
    g.m_nParam = 123;
    g.m_fRunRef = 9.f;
    g.m_nNumber = 2;
    auto gc = g.Clone();
    const auto &gk = dynamic_cast<const CAnalogCompare &>(*gc);
    EXPECT_EQ(gk.m_nMode, 3);
    EXPECT_FLOAT_EQ(gk.m_fValue1, 1.f);
    EXPECT_FLOAT_EQ(gk.m_fValue2, 2.f);
    EXPECT_FLOAT_EQ(gk.m_fRef, 3.5f);
    EXPECT_EQ(gk.m_nParam, 123);
    EXPECT_FLOAT_EQ(gk.m_fRunRef, 0.f);
    EXPECT_EQ(gk.m_nNumber, 2);

    CHMI h;
    h.m_nSetting = 1;
    for (int i = 0; i < CHMI::kCells; ++i) {
        // Each attribute is different and above 255, so it would not survive being narrowed to a
        // byte. The characters repeat every 16 cells from 0xF0 to 0xFF.
        h.m_cellAttr[static_cast<std::size_t>(i)] = 300 + i;
        h.m_cellChar[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xF0 + i % 16);
    }
    auto hc = h.Clone();
    const auto &hk = dynamic_cast<const CHMI &>(*hc);
    EXPECT_EQ(hk.m_nSetting, 1);
    EXPECT_EQ(hk.m_cellAttr, h.m_cellAttr);
    EXPECT_EQ(hk.m_cellChar, h.m_cellChar);

    CPWM p;
    for (int i = 0; i < 8; ++i) {
        // High runs from 10 to 17 and low from 20 to 27; the ranges do not meet, so exchanged
        // arrays would fail.
        p.m_nHigh[static_cast<std::size_t>(i)] = i + 10;
        p.m_nLow[static_cast<std::size_t>(i)] = i + 20;
    }
    p.m_nMode = 5;
    p.m_nPrevMode = 4;
    auto pc = p.Clone();
    const auto &pk = dynamic_cast<const CPWM &>(*pc);
    EXPECT_EQ(pk.m_nHigh, p.m_nHigh);
    EXPECT_EQ(pk.m_nLow, p.m_nLow);
    // The PWM keeps its eight value pairs but not its mode, whereas the timer, counter, RTC and
    // comparator clones keep theirs.
    EXPECT_EQ(pk.m_nMode, 0);
    EXPECT_EQ(pk.m_nPrevMode, 0);

    CAinput a;
    a.m_fValue = 4.5f;
    a.m_fRunValue = 1.f;
    auto ac = a.Clone();
    EXPECT_FLOAT_EQ(dynamic_cast<const CAinput &>(*ac).m_fValue, 4.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<const CAinput &>(*ac).m_fRunValue, 0.f);

    CHSInput hs;
    hs.m_nValue = 500;
    hs.m_nPrevValue = 7;
    auto hsc = hs.Clone();
    EXPECT_EQ(dynamic_cast<const CHSInput &>(*hsc).m_nValue, 500);
    // Neither the 7 of the source nor the copied 500, but the construction value.
    EXPECT_EQ(dynamic_cast<const CHSInput &>(*hsc).m_nPrevValue, 1);

    CShift s;
    s.m_nOutputKind = 1;
    s.m_nOutputCount = 4;
    s.m_nPrevOutputBank = 1;
    auto sc = s.Clone();
    const auto &sk = dynamic_cast<const CShift &>(*sc);
    EXPECT_EQ(sk.m_nOutputKind, 1);
    EXPECT_EQ(sk.m_nOutputCount, 4);
    EXPECT_EQ(sk.m_nPrevOutputBank, 0);
    // Stays at the construction value 8 although the copied output count is 4.
    EXPECT_EQ(sk.m_nPrevOutputCount, 8);

    CLink l;
    l.m_nAddressMode = 1;
    l.m_nParam1 = 2;
    l.m_nParam2 = 3;
    l.m_nAddress = 4;
    l.m_nParam3 = 5;
    l.m_nStation = 6;
    auto lc = l.Clone();
    const auto &lk = dynamic_cast<const CLink &>(*lc);
    EXPECT_EQ(lk.m_nAddressMode, 1);
    EXPECT_EQ(lk.m_nParam1, 2);
    EXPECT_EQ(lk.m_nParam2, 3);
    EXPECT_EQ(lk.m_nAddress, 4);
    EXPECT_EQ(lk.m_nParam3, 5);
    EXPECT_EQ(lk.m_nStation, 6);

    CSplitBlock j;
    j.m_nValue = 1;
    auto jc = j.Clone();
    EXPECT_EQ(dynamic_cast<const CSplitBlock &>(*jc).m_nValue, 1);

    CInput in;
    in.m_nRunValue = 1;
    auto inc = in.Clone();
    EXPECT_EQ(dynamic_cast<const CInput &>(*inc).m_nRunValue, 0);
}

// DeepCopy clones each block, so renaming a block in one list must not show in the other.
TEST(ItemList, DeepCopyOwnsIndependentClones)
{
    CItemList list;
    list.Add(NewBlockOfType(ITEM_INPUT));
    list.Add(NewBlockOfType(ITEM_TIMER));
    list.GetAt(0)->m_strName = "I01";
    CItemList copy = list.DeepCopy();
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_NE(copy.GetAt(0), list.GetAt(0));
    EXPECT_EQ(copy.GetAt(0)->m_strName, "I01");
    list.GetAt(0)->m_strName = "I02";
    EXPECT_EQ(copy.GetAt(0)->m_strName, "I01");
    EXPECT_EQ(copy.GetAt(1)->m_nType, ITEM_TIMER);
    // An index past the end gives null, and adding null gives -1 and leaves the count alone.
    EXPECT_EQ(copy.GetAt(5), nullptr);
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.GetCount(), 2);
    // Detach takes the block out of the list and hands it to the caller, where it stays usable.
    // Only the timer is left, so the name I02 is no longer found.
    auto detached = list.Detach(0);
    EXPECT_EQ(detached->m_strName, "I02");
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.FindByName("I02"), -1);
}

} // namespace

#include "support/LargeDiagram.h"

namespace {

// The fixture must hold 99 blocks of types 16 to 31 and 180 others, 279 in all, on at most eight
// pages.
TEST(LargeDiagram, DeepCopyMatchesTheLimits)
{
    const LargeDiagram d = BuildLargeDiagram();
    int nFunctionBlocks = 0;
    int nMaxPage = 0;
    for (const auto &item : d.items) {
        if (item->m_nType >= 16 && item->m_nType <= 31)
            ++nFunctionBlocks;
        // A page is 680 units high and pages count from 1: y 679 gives page 1, y 680 gives page 2,
        // and page 8 ends at y 5439.
        nMaxPage = std::max(nMaxPage, item->m_nY / 680 + 1);
    }
    EXPECT_EQ(nFunctionBlocks, 99);
    EXPECT_EQ(d.items.GetCount(), 12 * 15 + 99);
    EXPECT_LE(nMaxPage, 8);
    const CItemList copy = d.items.DeepCopy();
    // Must hold before the loop, which reads both lists with the same index and relies on the copy
    // keeping the order.
    ASSERT_EQ(copy.GetCount(), d.items.GetCount());
    for (int i = 0; i < copy.GetCount(); ++i) {
        EXPECT_EQ(copy.GetAt(i)->m_strName, d.items.GetAt(i)->m_strName);
        EXPECT_EQ(copy.GetAt(i)->m_nType, d.items.GetAt(i)->m_nType);
    }
    // Every wire joins two pins of the list.
    for (const CWire &w : d.wires) {
        // Wires refer to pins by id, not by position in the list.
        EXPECT_NE(d.pins.FindById(w.m_nFromPin), nullptr);
        EXPECT_NE(d.pins.FindById(w.m_nToPin), nullptr);
    }
}

} // namespace
