/*
 * Gives blocks a consistent state at construction and duplicates them through the virtual Clone,
 * so a caller holding a CItemBase needs no knowledge of the class. Each Clone here works in the
 * same order: default construction, then CopyBaseTo for the common fields, then the class's own
 * fields one by one. A field that none of these steps names keeps its construction value, which is
 * how run-time values are left behind. A new field that must survive copying therefore has to be
 * added to its Clone by hand; nothing reports an omission.
 */
#include "model/Blocks.h"
#include "model/ItemFactory.h"

namespace {

// Constructors set the code and input count the factories store, so a block is consistent
// however it was made.
void InitType(CItemBase &item, int nType)
{
    // Runs in the body of the derived constructor, after the member initializers of the base, so
    // these values replace the base defaults. In a Clone, CopyBaseTo later overwrites both again.
    item.m_nType = nType;
    item.m_nInputCount = DefaultInputCount(nType);
}

} // namespace

// The input count is copied although the constructor of the copy has set one, so a block whose
// count differs from its type's default keeps it. The run flags m_nState, m_bStateAlt and
// m_bShowCurrent are not transferred. The name goes along unchanged, and pins find their blocks by
// name, so a clone and its source cannot be told apart by name within one diagram.
void CItemBase::CopyBaseTo(CItemBase &copy) const
{
    copy.m_fFactor = m_fFactor;
    copy.m_nInputCount = m_nInputCount;
    copy.m_nType = m_nType;
    copy.m_nX = m_nX;
    copy.m_nY = m_nY;
    copy.m_strComment = m_strComment;
    copy.m_strName = m_strName;
    copy.m_strExtra = m_strExtra;
}

// Blocks whose Clone copies only the common fields.
#define QUILL_PLAIN_BLOCK(Class, Code)                                                                 \
    Class::Class() { InitType(*this, Code); }                                                         \
    std::unique_ptr<CItemBase> Class::Clone() const                                                   \
    {                                                                                                  \
        auto copy = std::make_unique<Class>();                                                        \
        CopyBaseTo(*copy);                                                                             \
        return copy;                                                                                   \
    }

// The types listed here have no field of their own that must survive a copy: the m_nRunValue of
// CInput, CX, CMarker and CNMarker restarts at 0. A class that gains a field to be kept must leave
// this list and get a written-out Clone like those below.
QUILL_PLAIN_BLOCK(CInput, ITEM_INPUT)
QUILL_PLAIN_BLOCK(COutput, ITEM_OUTPUT)
QUILL_PLAIN_BLOCK(CX, ITEM_X)
QUILL_PLAIN_BLOCK(CYOut, ITEM_Y)
QUILL_PLAIN_BLOCK(CMarker, ITEM_MARKER)
QUILL_PLAIN_BLOCK(CNMarker, ITEM_NMARKER)
QUILL_PLAIN_BLOCK(CHighInput, ITEM_HIGH)
QUILL_PLAIN_BLOCK(CLowInput, ITEM_LOW)
QUILL_PLAIN_BLOCK(CPulse, ITEM_PULSE)
QUILL_PLAIN_BLOCK(CRSTrigger, ITEM_RS)
QUILL_PLAIN_BLOCK(CDif, ITEM_DIF)
QUILL_PLAIN_BLOCK(CDdif, ITEM_DDIF)
QUILL_PLAIN_BLOCK(CAnd, ITEM_AND)
QUILL_PLAIN_BLOCK(CAndEdge, ITEM_AND_EDGE)
QUILL_PLAIN_BLOCK(CNAnd, ITEM_NAND)
QUILL_PLAIN_BLOCK(CNAndEdge, ITEM_NAND_EDGE)
QUILL_PLAIN_BLOCK(COR, ITEM_OR)
QUILL_PLAIN_BLOCK(CNOR, ITEM_NOR)
QUILL_PLAIN_BLOCK(CXOR, ITEM_XOR)
QUILL_PLAIN_BLOCK(CNOT, ITEM_NOT)

#undef QUILL_PLAIN_BLOCK

CAinput::CAinput() { InitType(*this, ITEM_AINPUT); }

// A source with m_fValue 2.5 and m_fRunValue 7 yields a copy with 2.5 and 0: the setting moves,
// the result of the run does not.
std::unique_ptr<CItemBase> CAinput::Clone() const
{
    auto copy = std::make_unique<CAinput>();
    CopyBaseTo(*copy);
    copy->m_fValue = m_fValue;
    return copy;
}

CHSInput::CHSInput() { InitType(*this, ITEM_HSINPUT); }

// Run value and previous value both restart at 1, whatever m_nValue is, so the copy begins with
// the two equal.
std::unique_ptr<CItemBase> CHSInput::Clone() const
{
    auto copy = std::make_unique<CHSInput>();
    CopyBaseTo(*copy);
    copy->m_nValue = m_nValue;
    return copy;
}

CHMI::CHMI()
{
    InitType(*this, ITEM_HMI);
    // Neither cell array has an initializer in the class, so without these fills a new screen
    // would hold indeterminate cells.
    m_cellAttr.fill(kLcdBlank);
    m_cellChar.fill(static_cast<std::uint8_t>(' '));
}

std::unique_ptr<CItemBase> CHMI::Clone() const
{
    auto copy = std::make_unique<CHMI>();
    CopyBaseTo(*copy);
    copy->m_nSetting = m_nSetting;
    // Arrays are copied by value, so later edits to one screen leave the other unchanged.
    copy->m_cellAttr = m_cellAttr;
    copy->m_cellChar = m_cellChar;
    return copy;
}

CPWM::CPWM()
{
    InitType(*this, ITEM_PWM);
    // These arrays have no initializer in the class either; the fills give all eight steps a
    // defined start of 0 and 1.
    m_nHigh.fill(0);
    m_nLow.fill(1);
}

// The selected step m_nMode is left out, so a copy of a block showing step 5 has all the step
// values but shows step 0.
std::unique_ptr<CItemBase> CPWM::Clone() const
{
    auto copy = std::make_unique<CPWM>();
    CopyBaseTo(*copy);
    copy->m_nHigh = m_nHigh;
    copy->m_nLow = m_nLow;
    return copy;
}

CShift::CShift() { InitType(*this, ITEM_SHIFT); }

// The two previous-output fields stay at 0 and 8. A source with 4 outputs thus gives a copy with
// m_nOutputCount 4 and m_nPrevOutputCount 8.
std::unique_ptr<CItemBase> CShift::Clone() const
{
    auto copy = std::make_unique<CShift>();
    CopyBaseTo(*copy);
    copy->m_nOutputKind = m_nOutputKind;
    copy->m_nOutputCount = m_nOutputCount;
    return copy;
}

CLink::CLink() { InitType(*this, ITEM_LINK); }

// This class has no run-time fields, so its six own fields all move to the copy.
std::unique_ptr<CItemBase> CLink::Clone() const
{
    auto copy = std::make_unique<CLink>();
    CopyBaseTo(*copy);
    copy->m_nAddressMode = m_nAddressMode;
    copy->m_nParam1 = m_nParam1;
    copy->m_nParam2 = m_nParam2;
    copy->m_nAddress = m_nAddress;
    copy->m_nParam3 = m_nParam3;
    copy->m_nStation = m_nStation;
    return copy;
}

CTimer::CTimer() { InitType(*this, ITEM_TIMER); }

std::unique_ptr<CItemBase> CTimer::Clone() const
{
    auto copy = std::make_unique<CTimer>();
    CopyBaseTo(*copy);
    copy->m_nMode = m_nMode;
    copy->m_nTimeBase1 = m_nTimeBase1;
    copy->m_nTimeBase2 = m_nTimeBase2;
    // Unlike most run values, the timer's own currents, run presets, running flags and elapsed
    // counts are kept, so the copy holds the state the source had reached. The controller's live
    // currents are left at 0.
    copy->m_fCurrent1 = m_fCurrent1;
    copy->m_fCurrent2 = m_fCurrent2;
    copy->m_fRunPreset1 = m_fRunPreset1;
    copy->m_fRunPreset2 = m_fRunPreset2;
    copy->m_bRunning = m_bRunning;
    copy->m_bRunning2 = m_bRunning2;
    copy->m_nElapsed = m_nElapsed;
    copy->m_nElapsed2 = m_nElapsed2;
    copy->m_fPreset1 = m_fPreset1;
    copy->m_fPreset2 = m_fPreset2;
    copy->m_nNumber = m_nNumber;
    copy->m_nNumber2 = m_nNumber2;
    return copy;
}

CCounter::CCounter() { InitType(*this, ITEM_COUNTER); }

std::unique_ptr<CItemBase> CCounter::Clone() const
{
    auto copy = std::make_unique<CCounter>();
    CopyBaseTo(*copy);
    copy->m_nCurrent = m_nCurrent;
    copy->m_nPreset = m_nPreset;
    copy->m_nMode = m_nMode;
    copy->m_fFixedTime = m_fFixedTime;
    copy->m_nLower = m_nLower;
    copy->m_nUpper = m_nUpper;
    copy->m_nRunState = m_nRunState;
    // Set to 1 whatever the source holds, although the count and the run state are taken over. The
    // run copies of preset, limits and fixed time stay at 0.
    copy->m_bFirstScan = 1;
    copy->m_nNumber = m_nNumber;
    return copy;
}

CRTC::CRTC() { InitType(*this, ITEM_RTC); }

std::unique_ptr<CItemBase> CRTC::Clone() const
{
    auto copy = std::make_unique<CRTC>();
    CopyBaseTo(*copy);
    copy->m_nMode = m_nMode;
    copy->m_nDayFrom = m_nDayFrom;
    copy->m_nDayTo = m_nDayTo;
    // The run state moves along, but the run-time copies of dates, times and weekdays do not: they
    // stay 0, and the two run-time years stay empty.
    copy->m_nRunState = m_nRunState;
    copy->m_strOffYear = m_strOffYear;
    copy->m_strOnYear = m_strOnYear;
    copy->m_nOffDay = m_nOffDay;
    copy->m_nOffHour = m_nOffHour;
    copy->m_nOffMinute = m_nOffMinute;
    copy->m_nOffMonth = m_nOffMonth;
    copy->m_nOnDay = m_nOnDay;
    copy->m_nOnHour = m_nOnHour;
    copy->m_nOnMinute = m_nOnMinute;
    copy->m_nOnMonth = m_nOnMonth;
    copy->m_nNumber = m_nNumber;
    return copy;
}

CAnalogCompare::CAnalogCompare() { InitType(*this, ITEM_ANALOG_COMPARE); }

// The run values and the run reference stay 0; the copy has just the values set for the block
// itself.
std::unique_ptr<CItemBase> CAnalogCompare::Clone() const
{
    auto copy = std::make_unique<CAnalogCompare>();
    CopyBaseTo(*copy);
    copy->m_nMode = m_nMode;
    copy->m_fValue1 = m_fValue1;
    copy->m_fValue2 = m_fValue2;
    copy->m_fRef = m_fRef;
    copy->m_nParam = m_nParam;
    copy->m_nNumber = m_nNumber;
    return copy;
}

CSplitBlock::CSplitBlock() { InitType(*this, ITEM_SPLIT); }

std::unique_ptr<CItemBase> CSplitBlock::Clone() const
{
    auto copy = std::make_unique<CSplitBlock>();
    CopyBaseTo(*copy);
    // Tells the entry half from the exit half and selects the picture; left out, a copied exit
    // half (1) would turn into an entry half (0).
    copy->m_nValue = m_nValue;
    return copy;
}
