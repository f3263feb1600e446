#pragma once
// The parameter page (menu page 2) shows one block's screen. Every kind of block has its own unit
// (panel/ParamTimer.cpp, ParamCounter.cpp, ParamClock.cpp, ParamAnalog.cpp, ParamSpecial.cpp) with
// the screen, the cursor and value rules and the apply; the rules they share are here.
#include "panel/LcdCodes.h"

#include <string>
#include <vector>

class CFrontPanel;
class CItemBase;

namespace panel {

inline constexpr LcdCode kDot = 293;
inline constexpr LcdCode kSlash = 294;
inline constexpr LcdCode kEquals = 308;
inline constexpr LcdCode kUpperMark = 496;
inline constexpr LcdCode kLowerMark = 497;
inline constexpr LcdCode kSendMark = 507;
inline constexpr LcdCode kReceiveMark = 509;

// 0..9 for a digit code, 0 for anything else.
int CellDigit(LcdCode code);
// 0..9 for a digit, 10..15 for the letters A..F, 0 for anything else.
int LcdCodeToDigit(LcdCode code);
// The letters that make a field another block's value: T (timer), C (counter), A (analog input).
bool IsParamLetterCell(LcdCode code);
// Block type of such a letter: 20 timer, 21 counter, 3 analog input; -1 for any other code.
int LcdLetterToType(LcdCode code);
// "SU".."SA" for 0..6, "" otherwise.
std::string WeekdayName(int nDay);
// Decimal text with a "0" in front of a single character.
std::string TwoDigits(int nValue);
// One step of a value that wraps within lo..hi.
int StepRing(int nValue, int nLo, int nHi, bool bUp);

// One kind of block on the parameter page. The page keeps no state beyond the LCD cells and the
// front panel's cursor and edit members, so the kinds are stateless.
class CParamKind
{
public:
    virtual ~CParamKind() = default;
    // The screen below the name (cells 0..3 are written already for timers, counters, clocks and
    // comparators; the special blocks write their whole screen).
    virtual void Build(CFrontPanel &fp, CItemBase &item, int nEditCell, int nValue) const = 0;
    // Value of a field cell of the screen in the LCD cells.
    virtual int CellValue(const CFrontPanel &fp, const CItemBase &item, int nCell) const;
    // The fields plus and minus step between in edit state 0, in the order minus walks them.
    virtual std::vector<int> Fields(const CItemBase &item, bool bFromProgram) const = 0;
    // The cell the left or right key moves the cursor to; -1 when it does not move.
    virtual int CursorTarget(CFrontPanel &fp, CItemBase &item, bool bRight) const = 0;
    // Plus or minus on the field being changed; false when nothing changed.
    virtual bool StepValue(CFrontPanel &fp, CItemBase &item, bool bUp) const = 0;
    // The select key may change what the field under the cursor refers to.
    virtual bool CanCycleSource(const CItemBase &, int) const { return false; }
    // Stores the field under the cursor into the block; false keeps the field open.
    virtual bool Apply(CFrontPanel &fp, CItemBase &item) const = 0;
};

// The kind of a block type, null for types without a parameter screen.
const CParamKind *ParamKindOf(int nType);
const CParamKind &TimerParams();
const CParamKind &CounterParams();
const CParamKind &ClockParams();
const CParamKind &AnalogParams();
const CParamKind &HmiParams();
const CParamKind &PwmParams();
const CParamKind &ShiftParams();
const CParamKind &LinkParams();

// ===== Helpers of the value fields of timers, counters and comparators =====
// A wired parameter shown instead of its value: offline the source's letter and number from
// nFirst, then nBlank cells blanked. False (nothing written) when live or unwired.
bool ShowParamSource(CFrontPanel &fp, const CItemBase &item, int nPin, int nFirst, int nBlank);
// Plus or minus on a digit of a value field: a reference number right of T or C 1..15, right of
// A 1..8, any other digit 0..9, written at the cursor. False for a cell that is not a digit.
bool StepValueDigit(CFrontPanel &fp, bool bUp);
// Confirm on a reference (letter left of the cursor): connects pin nPin to the block named, or
// marks the line with x and keeps the field open when there is no such block. Returns false when
// the cursor is not on a reference; bKeepOpen tells whether the field stays open.
bool ApplyParamReference(CFrontPanel &fp, CItemBase &item, int nPin, bool &bKeepOpen);
// A constant was stored into the parameter of pin nPin: its wire goes, the project changed.
void ParamConstantStored(CFrontPanel &fp, CItemBase &item, int nPin);

} // namespace panel
