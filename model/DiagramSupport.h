#pragma once
#include "model/Blocks.h"
#include "model/ItemList.h"
#include "model/OperandTable.h"
#include "model/Pin.h"
#include "model/Wire.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Small lookups shared by the wiring, layout and consistency operations. Names and pin numbers are
// compared byte for byte, as the project file stores them.
namespace diagram {

// Value of the leading decimal digits of a text ("" and texts without digits give 0). Capped so
// that a damaged pin number or name cannot overflow the geometry computed from it.
inline int LeadingNumber(const std::string &text)
{
    int value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9')
            break;
        if (value < 1000000)
            value = value * 10 + (ch - '0');
    }
    return value;
}

// Partner of a junction half: number + 1 for an odd number, number - 1 for an even one.
inline std::string JunctionPartnerName(const std::string &name)
{
    const int number = LeadingNumber(name);
    return std::to_string(number % 2 == 0 ? number - 1 : number + 1);
}

// Conversion toward zero that saturates instead of overflowing for values from damaged files.
inline int TruncToInt(double value)
{
    if (!(value > -2147483648.0))
        return value != value ? 0 : INT_MIN;
    if (value >= 2147483647.0)
        return INT_MAX;
    return static_cast<int>(value);
}

inline bool IsFunctionBlockType(int nType)
{
    return nType >= ITEM_PULSE && nType <= ITEM_NOT;
}

inline bool IsValueBlockType(int nType)
{
    return nType == ITEM_TIMER || nType == ITEM_COUNTER || nType == ITEM_ANALOG_COMPARE;
}

// Mode of a timer, counter, clock switch or analog comparator; 0 for every other block.
inline int ItemMode(const CItemBase *pItem)
{
    if (pItem == nullptr)
        return 0;
    switch (pItem->m_nType) {
    case ITEM_TIMER:
        if (const auto *p = dynamic_cast<const CTimer *>(pItem))
            return p->m_nMode;
        break;
    case ITEM_COUNTER:
        if (const auto *p = dynamic_cast<const CCounter *>(pItem))
            return p->m_nMode;
        break;
    case ITEM_RTC:
        if (const auto *p = dynamic_cast<const CRTC *>(pItem))
            return p->m_nMode;
        break;
    case ITEM_ANALOG_COMPARE:
        if (const auto *p = dynamic_cast<const CAnalogCompare *>(pItem))
            return p->m_nMode;
        break;
    default:
        break;
    }
    return 0;
}

// Last block of the list bearing the name (the connection check looks blocks up this way).
inline CItemBase *LastItemNamed(const CItemList &items, const std::string &name)
{
    for (int i = items.GetCount() - 1; i >= 0; --i) {
        if (items[i]->m_strName == name)
            return items[i];
    }
    return nullptr;
}

inline CItemBase *FirstItemNamed(const CItemList &items, const std::string &name)
{
    return items.GetAt(items.FindByName(name));
}

// Pins and blocks grouped by name and id, each group in list order, so that "the first pin of
// that owner" and "every pin with that id" stay list-order searches without rescanning the list.
// Valid while no pin or block is added, removed or renamed.
class CDiagramIndex
{
public:
    CDiagramIndex(const CItemList &items, const CPinList &pins)
    {
        m_pinsByOwner.reserve(static_cast<std::size_t>(items.GetCount()) + 8);
        m_pinsById.reserve(static_cast<std::size_t>(pins.GetCount()));
        for (int i = 0; i < pins.GetCount(); ++i) {
            m_pinsByOwner[pins[i].m_strOwner].push_back(i);
            m_pinsById[pins[i].m_nId].push_back(i);
        }
        m_itemsByName.reserve(static_cast<std::size_t>(items.GetCount()));
        for (int i = 0; i < items.GetCount(); ++i)
            m_itemsByName[items[i]->m_strName].push_back(i);
        m_pinsOfItem.reserve(static_cast<std::size_t>(items.GetCount()));
        for (int i = 0; i < items.GetCount(); ++i)
            m_pinsOfItem.push_back(&PinsOf(items[i]->m_strName));
    }

    // Its per-block lists point into its own maps: one is never copied.
    CDiagramIndex(const CDiagramIndex &) = delete;
    CDiagramIndex &operator=(const CDiagramIndex &) = delete;

    const std::vector<int> &PinsOf(const std::string &owner) const { return Lookup(m_pinsByOwner, owner); }
    const std::vector<int> &PinsWithId(int nId) const
    {
        const auto it = m_pinsById.find(nId);
        return it == m_pinsById.end() ? Empty() : it->second;
    }
    const std::vector<int> &ItemsNamed(const std::string &name) const { return Lookup(m_itemsByName, name); }
    // The pins of the block at index i, as PinsOf its name, without the search by name: a layout
    // moving rows of blocks asks hundreds of thousands of times.
    const std::vector<int> &PinsOfItem(int i) const { return *m_pinsOfItem.at(static_cast<std::size_t>(i)); }

private:
    static const std::vector<int> &Empty()
    {
        static const std::vector<int> empty;
        return empty;
    }
    static const std::vector<int> &Lookup(const std::unordered_map<std::string, std::vector<int>> &map,
                                          const std::string &key)
    {
        const auto it = map.find(key);
        return it == map.end() ? Empty() : it->second;
    }

    std::unordered_map<std::string, std::vector<int>> m_pinsByOwner;
    std::unordered_map<int, std::vector<int>> m_pinsById;
    std::unordered_map<std::string, std::vector<int>> m_itemsByName;
    std::vector<const std::vector<int> *> m_pinsOfItem; // into m_pinsByOwner, whose nodes stay put
};

} // namespace diagram

namespace diagram {

// The pitch of the automatic layout's grid of 8 columns, five rows to a page (model/Layout.cpp).
int LayoutColumnStep();
int LayoutRowStep();
// Where on a page a block and its texts may stand: a few units clear of the page's edges (the line
// drawn between pages, the frame on paper), and above the strip along its foot that the title
// block covers on every printed page. That block's top line lies about 662 units down the page on
// the PDF's A4 sheet with its 5 mm border, a little lower on a printer's sheet with a narrower
// one; a block's footprint (modeldraw::Footprint) across a page's frame or in that strip shows
// half on one sheet and half on the next, or half hidden.
inline constexpr int kPageEdgeRoom = 4;
inline constexpr int kTitleStripHeight = 24;
// The area of page nPage (from 0) where blocks stand, in diagram units.
CRect PageBlockArea(int nPage);

// The shift up or down nearest to dy that puts each box, moved by it, wholly in the block area of
// one of the nPages pages, and that accept (when given) takes; nothing when no shift does.
std::optional<int> FitOntoPages(const std::vector<CRect> &boxes, int dy, int nPages,
                                const std::function<bool(int)> &accept = {});
// The same, dy itself when no shift fits.
int ShiftOntoPages(const std::vector<CRect> &boxes, int dy, int nPages);
// The shift left or right nearest to none that keeps every box within the block area's sides;
// when the boxes together are wider than that, the one that puts their left side on its left.
int ShiftWithinPageSides(const std::vector<CRect> &boxes);

// The entry name of the first junction pair in the "1nn" series (entry odd, exit the next even
// number) whose two names are both free; "" when every pair is taken.
std::string FirstFreeJunctionPair(const std::unordered_set<std::string> &taken);

// Connects output pin O to input pin I and appends the wire between them with an empty polyline
// (its first drawing gives it the default route).
inline void AppendConnectedWire(CPinList &pins, CWireList &wires, int nOut, int nIn)
{
    CPinInfo &out = pins[nOut];
    CPinInfo &in = pins[nIn];
    CWire wire;
    wire.m_strFrom = out.m_strOwner;
    wire.m_nFromPin = out.m_nId;
    wire.m_strTo = in.m_strOwner;
    wire.m_nToPin = in.m_nId;
    out.m_nLinkCount += 1;
    in.m_nPeerPin = 1;
    in.m_strPeer = out.m_strOwner;
    in.m_nPeerIndex = out.m_nId;
    wires.Add(wire);
}

// The boxes the straight runs of a wire cover as it is drawn (each one unit wide across its
// run), for a test of what the wire passes; none when a pin it joins is missing.
inline std::vector<CRect> WireRunBoxes(const CWire &wire, const CPinList &pins)
{
    const CPinInfo *pFrom = pins.FindById(wire.m_nFromPin);
    const CPinInfo *pTo = pins.FindById(wire.m_nToPin);
    if (!pFrom || !pTo)
        return {};
    const std::vector<CPoint> path = wire.PathBetween(*pFrom, *pTo);
    std::vector<CRect> boxes;
    for (std::size_t k = 0; k + 1 < path.size(); ++k)
        boxes.push_back({std::min(path[k].x, path[k + 1].x), std::min(path[k].y, path[k + 1].y),
                         std::max(path[k].x, path[k + 1].x) + 1, std::max(path[k].y, path[k + 1].y) + 1});
    return boxes;
}

// One wire fewer leaves the pin. A count never goes below 0: a negative count would read as
// "connected" to every test of the output.
inline void DropLink(CPinInfo &pin)
{
    if (pin.m_nLinkCount > 0)
        pin.m_nLinkCount -= 1;
}

// First pin of the owner with that number and direction (0 input, 1 output); -1 when none.
inline int FindOwnPin(const CPinList &pins, const std::string &owner, const std::string &number, int nDirection)
{
    const bool output = nDirection == 1;
    for (int i = 0; i < pins.GetCount(); ++i) {
        const CPinInfo &pin = pins[i];
        if (pin.IsOutput() == output && pin.m_strOwner == owner && pin.m_strPin == number)
            return i;
    }
    return -1;
}

// Value wired to input pin nPin of the named block, read for a field of nWidth digits; -1 when
// the pin has no source that gives a value.
using WiredValueReader = std::function<int(const std::string &name, int nPin, int nWidth)>;

// Puts the values wired to a counter's, clock switch's or comparator's parameter inputs into its
// parameters and copies the parameters to the run-time copies the evaluator works on. Timers
// (ApplyWiredTimes) and other blocks are left alone. The reader is the caller's: the editor reads
// the stored values, the simulator the ones of the running image.
void ApplyWiredParameters(CItemBase &item, const WiredValueReader &wired);

// The same for a timer's times: the first from input 3 in the modes with a reset input, from
// input 2 in the others; the second, when bSecondTime, from input 3. Which modes take a second
// time is the caller's rule.
void ApplyWiredTimes(CTimer &timer, bool bSecondTime, const WiredValueReader &wired);

// The switching times of a clock switch's mode, from a clock switch or a holder of its settings
// under the clock's own names to the other; the times of the other mode stay as they are there.
template <class To, class From>
void CopyClockTimes(To &to, const From &from, int nMode)
{
    if (nMode == 2) {
        to.m_strOnYear = from.m_strOnYear;
        to.m_nOnMonth = from.m_nOnMonth;
        to.m_nOnDay = from.m_nOnDay;
        to.m_strOffYear = from.m_strOffYear;
        to.m_nOffMonth = from.m_nOffMonth;
        to.m_nOffDay = from.m_nOffDay;
    } else {
        to.m_nDayFrom = from.m_nDayFrom;
        to.m_nDayTo = from.m_nDayTo;
        to.m_nOnHour = from.m_nOnHour;
        to.m_nOnMinute = from.m_nOnMinute;
        to.m_nOffHour = from.m_nOffHour;
        to.m_nOffMinute = from.m_nOffMinute;
    }
}

// Comment, mode and the switching times of that mode, so that switching back restores the
// other mode's times.
template <class To, class From>
void CopyClockSettings(To &to, const From &from)
{
    to.m_strComment = from.m_strComment;
    to.m_nMode = from.m_nMode;
    CopyClockTimes(to, from, from.m_nMode);
}

// The counterparts: fill a holder of a block's settings under the block's own names (its dialog)
// from the block, as a dialog shows them before the user changes anything.
template <class TimerSettings>
void LoadTimerSettings(TimerSettings &settings, const CTimer &timer)
{
    settings.m_strComment = timer.m_strComment;
    settings.m_nMode = timer.m_nMode;
    settings.m_nTimeBase1 = timer.m_nTimeBase1;
    settings.m_nTimeBase2 = timer.m_nTimeBase2;
    settings.m_fValue1 = timer.m_fCurrent1;
    settings.m_fValue2 = timer.m_fCurrent2;
    settings.m_fTime1 = timer.m_fPreset1;
    settings.m_fTime2 = timer.m_fPreset2;
}

template <class CounterSettings>
void LoadCounterSettings(CounterSettings &settings, const CCounter &counter)
{
    settings.m_strComment = counter.m_strComment;
    settings.m_nCurValue = counter.m_nCurrent;
    settings.m_nPreset = counter.m_nPreset;
    settings.m_nMode = counter.m_nMode;
    settings.m_fFixedTime = counter.m_fFixedTime;
    settings.m_nUpper = counter.m_nUpper;
    settings.m_nLower = counter.m_nLower;
}

// Only the switching times of the clock's mode: the others keep the holder's own.
template <class ClockSettings>
void LoadClockSettings(ClockSettings &settings, const CRTC &rtc)
{
    CopyClockSettings(settings, rtc);
}

template <class ComparatorSettings>
void LoadComparatorSettings(ComparatorSettings &settings, const CAnalogCompare &compare)
{
    settings.m_strComment = compare.m_strComment;
    settings.m_nMode = compare.m_nMode;
    settings.m_fValue1 = compare.m_fValue1;
    settings.m_fValue2 = compare.m_fValue2;
    settings.m_fRefValue = compare.m_fRef;
    settings.m_nParam = compare.m_nParam;
}

// Takes a clock switch's comment, mode and the switching times of the new mode from a holder of
// its settings under the clock's own names (the clock's dialog). The times of the other mode are
// kept, so that switching back restores them.
template <class ClockSettings>
void StoreClockSettings(CRTC &rtc, const ClockSettings &settings)
{
    CopyClockSettings(rtc, settings);
}

// Channel of an analog input block, the last digit of its name; 0 for a name without one.
inline int AnalogChannelOf(const CItemBase &input)
{
    const std::string &name = input.m_strName;
    return name.empty() ? 0 : ParseIoNumber(name.substr(name.size() - 1));
}

// Analog value in the hundredths of a value field. The thousandth added keeps a float stored a hair
// below a whole hundredth from reading one hundredth low.
inline int AnalogFieldValue(float value)
{
    return TruncToInt(double(value) * 100.0 + 0.001);
}

// Count shown in a value field: a field of four digits cannot hold more, so it reads 9999.
inline int CounterFieldValue(const CCounter &counter, int nWidth)
{
    const int nCount = counter.ShownCurrent();
    if (nWidth == 4 && std::to_string(nCount).size() > 4)
        return 9999;
    return nCount;
}

// Time on timer output OUT in the units of its time base (hundredths, tenths or whole units);
// -1 for a pin that is neither output 1 nor 2. The tenth of a unit added keeps a float stored a
// hair below a whole unit from reading one unit low.
inline int TimerFieldValue(const CTimer &timer, const CPinInfo &out)
{
    double value = 0.0;
    int nBase = 0;
    if (out.m_strPin == "1") {
        value = timer.ShownCurrent1();
        nBase = timer.m_nTimeBase1;
    } else if (out.m_strPin == "2") {
        value = timer.ShownCurrent2();
        nBase = timer.m_nTimeBase2;
    } else {
        return -1;
    }
    const double scale = nBase == 0 ? 100.0 : nBase == 1 ? 10.0 : 1.0;
    return TruncToInt(value * scale + 0.1);
}

} // namespace diagram
