#pragma once
// Turning an HMI block's screen into LCD codes. The front panel shows the result on its LCD, the
// HMI editor stores it with the block (rendered with the run flag cleared) and printing draws it;
// none of them needs a widget for it.
#include "hmi/HmiCells.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

class CDiagram;
class CItemBase;
class CItemList;
class CHMI;

namespace hmi {

// Two-digit year, weekday 0 (Sunday)..6.
struct HmiClock
{
    int nYear = 0, nMonth = 0, nDay = 0, nWeekday = 0, nHour = 0, nMinute = 0;
};

// Where a screen's live values come from.
class IHmiValueSource
{
public:
    virtual ~IHmiValueSource() = default;
    virtual const CItemList &Items() const = 0;
    // The two-character reference of the block feeding an input pin, " " when the pin is free.
    virtual std::string PinSourceName(const CItemBase &item, int nPin) const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsSimulating() const = 0;
    virtual bool IsOnline() const = 0;
    virtual float AnalogIn(int channel) const = 0;  // raw value of Ai01..Ai08, channel 1..8
    virtual int AnalogSetting(int index) const = 0; // gain[4], offset[4], offset sign[4]
    virtual HmiClock Clock() const = 0;             // the clock the clock lines show
    virtual int Language() const = 0;               // menu language 1..7 of the words
};

// A value source over a diagram with the flags and values set by whoever renders.
class DiagramValueSource : public IHmiValueSource
{
public:
    explicit DiagramValueSource(const CDiagram &diagram) : m_diagram(diagram) {}
    const CItemList &Items() const override;
    std::string PinSourceName(const CItemBase &item, int nPin) const override;
    bool IsRunning() const override { return m_bRunning; }
    bool IsSimulating() const override { return m_bSimulate; }
    bool IsOnline() const override { return m_bOnline; }
    float AnalogIn(int channel) const override;
    int AnalogSetting(int index) const override;
    HmiClock Clock() const override { return m_clock; }
    int Language() const override { return m_nLanguage; }

    bool m_bRunning = false, m_bSimulate = false, m_bOnline = false;
    std::array<float, 8> m_fAnalogIn{};
    std::array<int, 12> m_analogSettings{10, 10, 10, 10};
    HmiClock m_clock;
    int m_nLanguage = 1;

private:
    const CDiagram &m_diagram;
};

// The edit copies of an RTC's settings, loaded whenever a setting line of the RTC is rendered and
// stepped by the keys while the line is edited.
struct RtcEdit
{
    int nWeekday = 0, nWeekdayTo = 0;
    int nHour = 0, nMinute = 0, nOffHour = 0, nOffMinute = 0;
    int nMonth = 1, nDay = 1, nOffMonth = 1, nOffDay = 1;
};

// The LCD window a screen renders into, with what the field keys need to know about it.
struct LcdState
{
    CellCodes cells = BlankCodes();
    std::array<int, kCells> fieldCells{}; // 1 where an editable field starts
    std::array<int, kCells> editCells{};  // digit values of the year cells of RTC date lines
    RtcEdit rtc;
    bool bFieldEdit = false; // an edit is open: the edited line and the edit copies stay
    int nCursor = 0;         // cursor cell, naming the line under edit

    static CellCodes BlankCodes();
};

// The block of screen n (1..15), named "H0" + one hexadecimal digit; null when there is none.
std::string HmiBlockName(int n);
const CHMI *FindHmiBlock(const CItemList &items, int n);
// Screen number of a block name: last character "A".."F" gives 10..15, otherwise the number of the
// last two characters; 0 when there is none.
int GetNameNumber(std::string_view name);
// The two cells a value reference shows: the source's letter and its number as one hexadecimal
// digit ("T12" shows "TC"), as the keys step it; '#' for a number the cell cannot hold.
std::string ReferenceCells(const std::string &source);

// The value input that can feed a setting in place of the block's own: a timer's first preset (or,
// with bSecond, the second preset of mode 6), a counter's preset (param 0) or in mode 7 its fixed
// time, upper or lower value (param 1..3), a comparator's reference.
int TimerPresetPin(int mode, bool bSecond);
int CounterSettingPin(int mode, int param);
int CompareReferencePin(int mode);
// What a setting fed by another block shows in its place, alike on the LCD, in the HMI editor and
// on paper: the source's cells ("TC" for timer 12); nullopt when no block feeds it (source " ").
std::optional<std::string> FedSettingText(const std::string &source);
// A comparator's reference as the LCD shows it: two digits, the point and two decimals ("02.50").
std::string ReferenceText(float value);

// The parameter a comparator's line names: 1 the input Ax, 2 the input Ay (modes 0..2) or the
// reference (modes 3 and 4), 3 the reference (modes 0..2); 0 for none. The editor writes '3' for
// the reference in every mode, so in modes 3 and 4 a 3 names the reference too.
int CompareLineParam(int mode, int param);

// Renders the screen into lcd (cells 0..47, field cells, edit copies). A null block leaves the
// cleared window.
void RenderScreen(const CHMI *pHmi, const IHmiValueSource &src, LcdState &lcd);
// The 48 codes of a screen rendered into a blank window.
CellCodes RenderCells(const CHMI &hmi, const IHmiValueSource &src);

// A block value as digit codes (295 + digit), four or six of them; with mask 1 and neither simulation
// nor online mode all six are 282. Entries past the value's cells are 279.
std::array<LcdCode, 6> FormatValueCodes(int type, int unit, int mask, float value, bool bLive);
// Four cells of the scaled value of analog channel 1..8 ("A"), or out[0] = the on/off state of the
// last block with that name (out unchanged when there is none).
void GetDisplayValue(const IHmiValueSource &src, std::string_view name, int channel, std::array<int, 4> &out);

} // namespace hmi
