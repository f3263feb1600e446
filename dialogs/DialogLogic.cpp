/*
 * Computes what the block dialogs show, offer and accept, without touching a window or keeping
 * state between calls. Times pass through a scale per time base that decides both where the point
 * stands and how many decimals are written. The range checks return a Refusal naming the message
 * and the field, and their yes-or-no forms merely negate it, so the two cannot disagree. The mode
 * plans compare the old and the new mode and return the pin work as data; carrying it out is left
 * to the caller.
 */
#include "dialogs/DialogLogic.h"

#include "app/ModelCatalogue.h"
#include "model/OperandTable.h"
#include "platform/Numbers.h"
#include "res/resource.h"

#include <algorithm>
#include <cmath>

namespace dialogs {

const char *TimeBaseMask(int nBase)
{
    switch (nBase) {
    case 0:
        return "##.##";
    case 1:
        return "###.#";
    default:
        return "####";
    }
}

int TimeBaseScale(int nBase)
{
    switch (nBase) {
    case 0:
        return 0;
    case 1:
        return 1;
    default:
        return 2;
    }
}

// Scale and decimals add up to 2, so a higher scale moves the point right within the same four
// digits.
int TimeBaseDecimals(int nBase)
{
    return 2 - TimeBaseScale(nBase);
}

// Base 1 has one decimal, so 9999 / 10 gives 999.9.
double TimeBaseLargest(int nBase)
{
    // Every digit place of the mask a 9.
    return (10000.0 - 1.0) / std::pow(10.0, TimeBaseDecimals(nBase));
}

// The value is rounded once, to hundredths; after that digits are only cut, never rounded again.
// 99.96 with 3 and 1 digits becomes "99.96", then "099" and "9", so "099.9" and not "100.0".
std::string FormatTime(float fValue, int nIntegerDigits, int nDecimalDigits)
{
    std::string text = platform::FixedText(static_cast<double>(fValue), 2, 4);
    const std::size_t point = text.find('.');
    std::string integer = text.substr(0, point);
    std::string decimals = point == std::string::npos ? std::string() : text.substr(point + 1);
    // The "%4.2f" width pads with blanks, which are no digits.
    integer.erase(0, integer.find_first_not_of(' '));
    while (static_cast<int>(integer.size()) < nIntegerDigits)
        integer.insert(0, "0");
    if (nDecimalDigits <= 0)
        return integer;
    // resize both cuts surplus digits and fills missing ones with "0".
    decimals.resize(static_cast<std::size_t>(nDecimalDigits), '0');
    return integer + "." + decimals;
}

std::string ConvertTime(float fValue, int nOldBase, int nNewBase)
{
    // Bases 2 and 3 share a scale, so a change between them has exponent 0 and keeps the number: 5
    // seconds become 5 minutes. From base 2 to base 0 the exponent is -2 and 1234 becomes "12.34".
    const int exponent = TimeBaseScale(nNewBase) - TimeBaseScale(nOldBase);
    const float scaled = fValue * std::pow(10.0f, static_cast<float>(exponent));
    switch (nNewBase) {
    case 0:
        return FormatTime(scaled, 2, 2);
    case 1:
        return FormatTime(scaled, 3, 1);
    default:
        return FormatTime(scaled, 4, 0);
    }
}

// 42 gives "000042"; a number longer than the edit keeps its first six digits, so 1234567 gives
// "123456".
std::string FormatPreset(int nPreset)
{
    std::string text = std::to_string(nPreset).substr(0, 6);
    while (text.size() < 6)
        text.insert(0, "0");
    return text;
}

namespace {

// Fills the two integer places of "##.##": "5.00" has its point at index 1 and becomes "05.00",
// while "12.34" stays. One zero at most is added, and text without a point is returned as it came.
std::string LeadingZeroBeforePoint(std::string text)
{
    const std::size_t point = text.find('.');
    if (point == 0 || point == 1)
        text.insert(0, "0");
    return text;
}

} // namespace

std::string FormatFixedTime(float fValue)
{
    return LeadingZeroBeforePoint(platform::FixedText(static_cast<double>(fValue), 2, 4));
}

// The small addition lifts a value lying just under a hundredth over it before the further digits
// are dropped: 4.99995 becomes about 5.00005 and shows as 05.00 instead of 04.99.
std::string FormatReference(float fValue)
{
    return LeadingZeroBeforePoint(platform::FixedText(static_cast<double>(fValue + 0.0001f), 6));
}

// With high modes in the model and two fast counters in use, a counter in mode 3 gets 0 to 5, but
// one in mode 6 still gets all eight, since it can move between 6 and 7 without raising the count.
std::vector<int> OfferedCounterModes(int nModelFlags, int nFastCount, int nMode)
{
    std::vector<int> modes = {0, 1, 2, 3, 4, 5};
    // Two high-speed inputs feed at most two counters in the high modes.
    if (HasHighSpeedCounterModes(nModelFlags) && (nFastCount < 2 || nMode >= 6)) {
        modes.insert(modes.end(), {6, 7});
    } else if (nMode == 6 || nMode == 7) {
        // A loaded project may hold a high-mode counter the model has no high modes for: the
        // combo must still show the mode the block has, but offers no other high mode.
        modes.push_back(nMode);
    }
    return modes;
}

int DaysInMonth(int nYear, int nMonth)
{
    switch (nMonth) {
    case 2:
        return nYear % 4 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return nMonth >= 1 && nMonth <= 12 ? 31 : 0;
    }
}

// A month outside 1 to 12 has 0 days, so no day passes for it and the month needs no test of its
// own here.
bool IsValidDate(int nYear, int nMonth, int nDay)
{
    return nDay >= 1 && nDay <= DaysInMonth(nYear, nMonth);
}

bool IsValidTime(int nHour, int nMinute)
{
    return nHour >= 0 && nHour <= 23 && nMinute >= 0 && nMinute <= 59;
}

// Within a step the period is tested before the pulse, and both ranges before their comparison, so
// the message names the most basic mistake. An equal pulse and period is accepted.
Refusal CheckPwmValues(const std::array<int, 8> &periods, const std::array<int, 8> &pulses)
{
    constexpr int kMax = 32767;
    for (std::size_t k = 0; k < periods.size(); ++k) {
        const int step = static_cast<int>(k);
        if (periods[k] < 1 || periods[k] > kMax)
            return {IDS_PWM_PERIOD_RANGE, step, false};
        if (pulses[k] < 0 || pulses[k] > kMax)
            return {IDS_PWM_PULSE_RANGE, step, true};
        if (pulses[k] > periods[k])
            return {IDS_PWM_INVALID, step, true};
    }
    return {};
}

bool ArePwmValuesValid(const std::array<int, 8> &periods, const std::array<int, 8> &pulses)
{
    return !CheckPwmValues(periods, pulses);
}

Refusal CheckLinkRange(int nAddress, int nCount, int nFirst, int nKindCount)
{
    if (nFirst < 1)
        return {IDS_LINK_FIRST_RANGE, 0};
    if (nCount < 1)
        return {IDS_LINK_COUNT_RANGE, 1};
    // The last address is nAddress + nCount - 1, hence the limit 65: 60 with 5 points ends at 64
    // and passes, with 6 it is refused. The operand test below counts the same way.
    if (nAddress < 1 || nAddress + nCount > 65)
        return {IDS_LINK_ADDRESS_RANGE, 1};
    if (nFirst + nCount > nKindCount + 1)
        return {IDS_LINK_RANGE, 0};
    return {};
}

bool IsLinkRangeValid(int nAddress, int nCount, int nFirst, int nKindCount)
{
    return !CheckLinkRange(nAddress, nCount, nFirst, nKindCount);
}

bool IsHsValueValid(int nValue)
{
    return nValue >= kHsValueMin && nValue <= kHsValueMax;
}

std::vector<std::string> OfferedNames(const COperandGroup &group, const std::string &ownName)
{
    std::vector<std::string> names;
    bool ownListed = false;
    for (int i = 0; i < group.GetCount(); ++i) {
        const std::string &name = group.m_names[static_cast<std::size_t>(i)];
        const std::uint8_t flag = group.m_used[static_cast<std::size_t>(i)];
        // Flag 0 is a free name. A name with flag 1 is offered only to the block that bears it,
        // and one with another flag to nobody in this loop.
        if (flag == 0 || (flag == 1 && name == ownName)) {
            names.push_back(name);
            ownListed = ownListed || name == ownName;
        }
    }
    // This also catches an own name that the group lists under a flag other than 0 and 1. An empty
    // own name adds no entry.
    if (!ownListed && !ownName.empty())
        names.push_back(ownName);
    return names;
}

bool HasFreeNumber(const COperandPool &pool)
{
    // Numbers run from 1 up to and including the count.
    for (int n = 1; n <= pool.GetCount(); ++n) {
        if (!pool.IsUsed(n))
            return true;
    }
    return false;
}

namespace {

// Timer modes by their pins: inputs 1-2 (0, 4), inputs 1-3 (1, 2, 3, 5), inputs 1-3 and a second
// output (6).
enum class TimerPins
{
    Two,
    Three,
    Second
};

TimerPins TimerPinsOf(int nMode)
{
    if (nMode == 0 || nMode == 4)
        return TimerPins::Two;
    if (nMode == 6)
        return TimerPins::Second;
    return TimerPins::Three;
}

} // namespace

// Modes with the same pins give an empty plan, in which an input count of 0 means that nothing
// changes. The second number is reserved on entering mode 6 and released on leaving it.
ModePlan TimerModePlan(int nOld, int nNew)
{
    ModePlan plan;
    const TimerPins from = TimerPinsOf(nOld);
    const TimerPins to = TimerPinsOf(nNew);
    if (from == to)
        return plan;
    using S = PinStep;
    switch (to) {
    case TimerPins::Two:
        plan.inputCount = 4;
        if (from == TimerPins::Second) {
            plan.steps = {{S::Remove, 3, 0}, {S::Remove, 2, 1}};
            plan.secondNumber = -1;
        } else {
            // Input 2 must be gone before input 3 takes its number. The way back, below, frees
            // number 2 by renumbering before it adds the new pin.
            plan.steps = {{S::Remove, 2, 0}, {S::Renumber, 3, 0, 2}};
        }
        break;
    case TimerPins::Three:
        plan.inputCount = 5;
        if (from == TimerPins::Two) {
            plan.steps = {{S::Renumber, 2, 0, 3}, {S::Add, 2, 0}};
        } else {
            plan.steps = {{S::RemoveWire, 2, 0}, {S::Remove, 2, 1}};
            plan.secondNumber = -1;
        }
        break;
    case TimerPins::Second:
        plan.inputCount = 6;
        if (from == TimerPins::Two)
            plan.steps = {{S::Add, 3, 0}, {S::Add, 2, 1}};
        else
            plan.steps = {{S::RemoveWire, 2, 0}, {S::Add, 2, 1}};
        plan.secondNumber = +1;
        break;
    }
    return plan;
}

// Two borders are handled apart: crossing between 5 and 6 changes the high-mode count and input 1,
// entering or leaving 7 changes the pins. From 7 to 3 both apply; from 6 to 7 only the pins
// change.
ModePlan CounterModePlan(int nOld, int nNew)
{
    ModePlan plan;
    using S = PinStep;
    const bool oldHigh = nOld >= 6;
    const bool newHigh = nNew >= 6;
    if (oldHigh != newHigh) {
        plan.highModeCounters = newHigh ? +1 : -1;
        plan.disconnectFirstInput = true;
    }
    if (nOld == 7 && nNew < 7) {
        plan.inputCount = 6;
        plan.steps = {{S::RemoveWire, 3, 0}, {S::Remove, 5, 0}};
    } else if (nNew == 7 && nOld < 7) {
        plan.inputCount = 7;
        plan.steps = {{S::RemoveWire, 3, 0}, {S::Add, 5, 0}};
    }
    return plan;
}

// The border lies between modes 2 and 3. Either way number 3 is freed before it is given out
// again, by renumbering it to 4 or by removing it, so no two inputs bear the same number in
// between.
ModePlan ComparatorModePlan(int nOld, int nNew)
{
    ModePlan plan;
    using S = PinStep;
    if (nNew < 3 && nOld >= 3) {
        plan.inputCount = 5;
        plan.steps = {{S::Renumber, 3, 0, 4}, {S::Add, 3, 0}};
    } else if (nNew >= 3 && nOld < 3) {
        plan.inputCount = 4;
        plan.steps = {{S::Remove, 3, 0}, {S::Renumber, 4, 0, 3}};
    }
    return plan;
}

} // namespace dialogs
