#pragma once
// What the block dialogs compute and check, apart from any window: number formatting for the
// masked edits, time-base rescaling, range checks, the name lists and the pin work of a mode
// change. The dialogs and the dispatcher call these; the tests call them directly.
#include <array>
#include <string>
#include <vector>

class COperandGroup;
class COperandPool;

namespace dialogs {

// ---- Timer presets ----
// Mask of a time base: "##.##" (0.01 s), "###.#" (0.1 s), "####" (1 s and 1 min).
const char *TimeBaseMask(int nBase);
// Digit scale of a time base: 0, 1, 2, 2 (the power of ten between its unit and 0.01 s).
int TimeBaseScale(int nBase);
// Decimal places of a time base's edit (2, 1, 0, 0) and the longest time it holds (99.99, 999.9,
// 9999). A timer's current value is a time in its base's unit and lies within 0 and that time.
int TimeBaseDecimals(int nBase);
double TimeBaseLargest(int nBase);
// "%4.2f" of the value, the integer part padded with "0" to the given width (a longer one kept
// whole), the decimals cut or extended to the given count.
std::string FormatTime(float fValue, int nIntegerDigits, int nDecimalDigits);
// The value rescaled from one base to another so that its digits stay and only the point moves,
// written for the new base: 12.34 at base 0 is "123.4" at base 1 and "1234" at bases 2 and 3.
std::string ConvertTime(float fValue, int nOldBase, int nNewBase);

// ---- Counter, comparator ----
// The preset for the "######" edit: six digits, "0" in front.
std::string FormatPreset(int nPreset);
// Fixed time and reference for "##.##": "%4.2f" or "%f" with a leading "0" when the point stands
// at index 0 or 1. The reference gets 0.0001 added first, so the edit shows it cut to hundredths.
std::string FormatFixedTime(float fValue);
std::string FormatReference(float fValue);
// A counter's count, like its preset, has six digits on the controller's display and never goes
// below 0.
inline constexpr int kCounterValueMax = 999999;
// The mode indexes the counter's combo offers, in order: 0..7 when the model has the high modes
// and the diagram has room for another high-mode counter (or the counter already holds one), 0..5
// otherwise; a counter in a high mode on a model without them keeps its own mode on offer, and
// only that one.
std::vector<int> OfferedCounterModes(int nModelFlags, int nFastCount, int nMode);

// ---- Real-time clock ----
// Days of a month of a two-digit year (divisible by 4 is a leap year, 00 included); 0 for a month
// outside 1..12.
int DaysInMonth(int nYear, int nMonth);
bool IsValidDate(int nYear, int nMonth, int nDay);
bool IsValidTime(int nHour, int nMinute);

// ---- PWM, link, high-speed input ----
// Why a dialog refuses its values: the message to show, and the step or field it concerns.
struct Refusal
{
    int nMessage = 0; // string id; 0 when the values are accepted
    int nStep = -1;   // PWM: step 0..7; link: 0 the first point, 1 the count
    bool bPulse = false; // PWM: the pulse field of the step rather than its period

    explicit operator bool() const { return nMessage != 0; }
};
// Every period 1..32767, every pulse 0..32767 and not longer than its period; the first step
// that breaks a rule names it.
Refusal CheckPwmValues(const std::array<int, 8> &periods, const std::array<int, 8> &pulses);
bool ArePwmValuesValid(const std::array<int, 8> &periods, const std::array<int, 8> &pulses);
// Both runs start at 1 or later and hold at least one point, the addresses end at 64 and the
// operands stay within the kind's count.
Refusal CheckLinkRange(int nAddress, int nCount, int nFirst, int nKindCount);
bool IsLinkRangeValid(int nAddress, int nCount, int nFirst, int nKindCount);
// A high-speed input's value: 1 to 1000.
inline constexpr int kHsValueMin = 1;
inline constexpr int kHsValueMax = 1000;
bool IsHsValueValid(int nValue);

// ---- Names ----
// The names a name combo offers: the free names of the group and the block's own, in number
// order; the own name is added at the end when the model has no such operand, so the block can
// always keep it.
std::vector<std::string> OfferedNames(const COperandGroup &group, const std::string &ownName);
// True when the pool has a number whose flag is free (the free count may claim otherwise).
bool HasFreeNumber(const COperandPool &pool);

// ---- Pins of a mode change ----
struct PinStep
{
    enum Op
    {
        RemoveWire, // the wire on the pin goes, the pin stays
        Remove,     // the pin goes (with its wire taken off first)
        Add,
        Renumber, // input pin `pin` becomes input pin `to`
    };
    Op op;
    int pin;
    int direction; // 0 input, 1 output
    int to = 0;

    bool operator==(const PinStep &) const = default;
};

struct ModePlan
{
    int inputCount = 0;                // pins of the block in the new mode (0: unchanged)
    std::vector<PinStep> steps;        // in this order, after the new mode is stored
    int secondNumber = 0;              // timers: +1 reserve a second number, -1 release it
    int highModeCounters = 0;          // counters: change of the document's high-mode count
    bool disconnectFirstInput = false; // counters: input 1 changes meaning
};

ModePlan TimerModePlan(int nOld, int nNew);
ModePlan CounterModePlan(int nOld, int nNew);
ModePlan ComparatorModePlan(int nOld, int nNew);

} // namespace dialogs
