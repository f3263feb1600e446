/*
 * Turns one HMI block into the cell codes of the LCD. RenderScreen clears the screen state and
 * hands the block to a ScreenRenderer, which walks it line by line: a parameter line goes to the
 * method for its letter, any other line is decoded into pieces and drawn cell by cell. Values come
 * through IHmiValueSource, are turned into digit codes by FormatValueCodes or AnalogCells, and the
 * calling method adds the separators. LcdState is shared with the field editor: while bFieldEdit
 * is set its cells hold the edit, so clearing and several writers stand back. Besides codes,
 * rendering marks the editable cells in fieldCells.
 */
#include "hmi/HmiRender.h"

#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/ItemList.h"
#include "panel/LcdCodes.h"
#include "res/LcdGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace hmi {

const CItemList &DiagramValueSource::Items() const
{
    return m_diagram.m_items;
}

std::string DiagramValueSource::PinSourceName(const CItemBase &item, int nPin) const
{
    return m_diagram.GetPinSourceName(&item, nPin);
}

// Channels count from 1 to 8 while the array starts at 0, so channel 1 reads element 0. Any other
// channel gives 0.0 instead of reading outside the array.
float DiagramValueSource::AnalogIn(int channel) const
{
    return channel >= 1 && channel <= 8 ? m_fAnalogIn[static_cast<std::size_t>(channel - 1)] : 0.0f;
}

// Unlike AnalogIn, the index here is zero-based, 0 to 11. GetDisplayValue uses 0 to 3 as the gains
// and 4 to 7 as the offsets of channels 1 to 4.
int DiagramValueSource::AnalogSetting(int index) const
{
    return index >= 0 && index < 12 ? m_analogSettings[static_cast<std::size_t>(index)] : 0;
}

CellCodes LcdState::BlankCodes()
{
    CellCodes codes;
    codes.fill(kCodeBlank);
    return codes;
}

// Numbers 10 to 15 become one hex letter, so 3 gives "H03" and 12 gives "H0C". FindHmiBlock
// compares this text exactly, so it must match the stored block names.
std::string HmiBlockName(int n)
{
    if (n >= 10 && n <= 15)
        return std::string("H0") + static_cast<char>('A' + n - 10);
    return "H0" + std::to_string(n);
}

// Returns the first HMI item with the name, or null if there is none. The pointer is borrowed from
// the item list and lives no longer than that item.
const CHMI *FindHmiBlock(const CItemList &items, int n)
{
    const std::string name = HmiBlockName(n);
    for (const auto &pItem : items) {
        if (pItem && pItem->m_nType == ITEM_HMI && pItem->m_strName == name)
            return dynamic_cast<const CHMI *>(pItem.get());
    }
    return nullptr;
}

// Reads the number at the end of a block name: "T0A" gives 10 by its last letter, "T12" gives 12
// and "T05" gives 5 by the last two characters. An empty name, or a character other than a digit
// in that tail, gives 0.
int GetNameNumber(std::string_view name)
{
    if (name.empty())
        return 0;
    const char last = name.back();
    if (last >= 'A' && last <= 'F')
        return last - 'A' + 10;
    const std::string_view tail = name.size() >= 2 ? name.substr(name.size() - 2) : name;
    int value = 0;
    for (const char c : tail) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Maps the parameter digit of a compare line to the value it shows, or 0 for none. Modes 0 to 2
// have two inputs and a reference, so 1 to 3 stand as they are. Higher modes have one input and a
// reference, so 3 is folded onto 2, the reference.
int CompareLineParam(int mode, int param)
{
    const bool bTwoInputs = mode <= 2;
    if (!bTwoInputs && param == 3)
        return 2;
    return param >= 1 && param <= (bTwoInputs ? 3 : 2) ? param : 0;
}

// Shortens a source name to the two cells the LCD has for it: the first character, then the number
// as one hex digit. "M12" becomes 'M' and the digit for 12; a number of 0 or above 15 becomes '#'.
// An empty name gives an empty string, so callers must check the length.
std::string ReferenceCells(const std::string &source)
{
    if (source.empty())
        return {};
    int number = 0;
    // The cap at 99 keeps a long run of digits from overflowing the int, and 99 still falls
    // outside 1 to 15, so it ends as '#'.
    for (std::size_t i = 1; i < source.size() && source[i] >= '0' && source[i] <= '9'; ++i)
        number = std::min(number * 10 + (source[i] - '0'), 99);
    return {source[0], number >= 1 && number <= 15 ? static_cast<char>(HexChar(number)) : '#'};
}

// Pin that can feed a timer preset. The second preset is on pin 3; the first is on pin 2 in modes
// 0, 4 and 6 and on pin 3 in the other modes.
int TimerPresetPin(int mode, bool bSecond)
{
    if (bSecond)
        return 3;
    return mode == 0 || mode == 4 || mode == 6 ? 2 : 3;
}

// In mode 7 the line parameters 1 to 3 map to pins 3 to 5: fixed time, upper limit, lower limit.
// The other modes have one preset on pin 4 and ignore the parameter.
int CounterSettingPin(int mode, int param)
{
    return mode == 7 ? param + 2 : 4;
}

// The reference comes after the inputs: pin 4 when the mode has two of them, pin 3 when it has
// one. RenderCompareLine tells reference from input by comparing its pin with this one.
int CompareReferencePin(int mode)
{
    return mode <= 2 ? 4 : 3;
}

// A single space is how a pin source name says that nothing is connected. That and an empty name
// give no text, so the caller can tell a pin that is fed from one that is not.
std::optional<std::string> FedSettingText(const std::string &source)
{
    if (source.empty() || source == " ")
        return std::nullopt;
    return ReferenceCells(source);
}

namespace {

// Relies on the codes for 0 to 9 being consecutive from kCodeZero. The clamp keeps an out-of-range
// digit from turning into some other character's code.
LcdCode Digit(int d)
{
    return kCodeZero + std::clamp(d, 0, 9);
}

int Truncate(double v)
{
    // Values from a damaged file can be anything; the digits of a value that does not fit an int
    // are meaningless anyway.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

} // namespace

// Gives bare digits without a decimal point; the caller puts the dot in the right cell. Type 20
// scales by its unit, 21 fills six cells except for unit 8, and 23 is in hundredths. Four-digit
// results leave the last two cells blank. With mask 1 and no live data all six cells become
// hashes, which is how current values differ from settings.
std::array<LcdCode, 6> FormatValueCodes(int type, int unit, int mask, float value, bool bLive)
{
    std::array<LcdCode, 6> out;
    out.fill(kCodeBlank);
    const double v = value;
    int n = 0;
    int cells = 4;
    switch (type) {
    case 20:
        // The 0.1 makes up for floats stored slightly low: 2.3 is held as about 2.29999995, so
        // times 100 it would truncate to 229. With the 0.1 it gives 230, shown as 0230.
        n = unit == 0 ? Truncate(v * 100 + 0.1) : unit == 1 ? Truncate(v * 10 + 0.1) : Truncate(v);
        break;
    case 21:
        if (unit == 8) {
            n = mask == 0 ? Truncate(v * 100 + 0.1) : Truncate(v);
        } else {
            n = Truncate(v);
            cells = 6;
        }
        break;
    case 23:
        n = Truncate(v * 100 + 0.1);
        break;
    default:
        break;
    }
    // The cells carry no sign: a negative value shows its magnitude.
    long long magnitude = std::llabs(static_cast<long long>(n));
    // Digits are filled from the right, so short numbers get leading zeros and the high digits of
    // a long one are dropped: 12345 in four cells leaves 2345.
    for (int i = cells - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = Digit(static_cast<int>(magnitude % 10));
        magnitude /= 10;
    }
    if (mask == 1 && !bLive)
        out.fill(kCodeHash);
    return out;
}

// Text form of a value with two decimals, such as 5.25 to "05.25". Mask 0 with live set means only
// digit codes come back, which the subtraction of kCodeZero below depends on.
std::string ReferenceText(float value)
{
    const std::array<LcdCode, 6> d = FormatValueCodes(23, 0, 0, value, true);
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i == 2)
            text += '.';
        text += static_cast<char>('0' + (d[i] - kCodeZero));
    }
    return text;
}

namespace {

// With duplicate names the last item in the list wins, whereas FindNumbered and FindPoint stop at
// the first. Null entries are skipped.
const CItemBase *LastBlockNamed(const CItemList &items, std::string_view name)
{
    const CItemBase *found = nullptr;
    for (const auto &pItem : items) {
        if (pItem && pItem->m_strName == name)
            found = pItem.get();
    }
    return found;
}

// Fits a scaled analog value into four cells by giving up decimals as it grows. A value that is
// not finite counts as 0, and anything above 9999.9 is held at 9999. Negative values spend the
// first cell on the minus sign, so they carry fewer digits.
std::array<int, 4> AnalogCells(float scaled)
{
    std::array<int, 4> out;
    const auto digits = [&out](int a, int b, int c, int d) {
        out = {Digit(a), Digit(b), Digit(c), Digit(d)};
    };
    float v = scaled;
    if (!std::isfinite(v))
        v = 0.0f;
    if (v > 9999.9f)
        v = 9999.0f;
    // A value that rounds up past the digits of its range (9.996 to 10.00) is shown as the
    // rounded value by the next range's rule, not as the zeros its cut digits would leave.
    if (v >= 0.0f) {
        // Adding 5 to the thousandths rounds to two decimals: 3.456 gives 3461, whose first three
        // digits show as 3.46. 9.996 gives 10001, fails this test and drops to the next branch as
        // 10.0.
        if (v < 10.0f && Truncate(static_cast<double>(v) * 1000 + 5) < 10000) {
            const int r = Truncate(static_cast<double>(v) * 1000 + 5);
            out = {Digit(r / 1000 % 10), kCodeDot, Digit(r % 1000 / 100), Digit(r % 100 / 10)};
        } else if (v <= 10.0f) {
            out = {Digit(1), Digit(0), kCodeDot, Digit(0)};
        } else if (v < 100.0f && Truncate(static_cast<double>(v) * 100 + 5) < 10000) {
            // Same rounding one decimal lower: 45.67 gives 4572 and shows 45.7.
            const int r = Truncate(static_cast<double>(v) * 100 + 5);
            out = {Digit(r / 1000 % 10), Digit(r % 1000 / 100), kCodeDot, Digit(r % 100 / 10)};
        } else if (v <= 100.0f) {
            digits(0, 1, 0, 0);
        } else if (v < 1000.0f) {
            // From here on there is no dot: 345.6 gives 3461, and dropping the last digit shows
            // 0346.
            const int r = std::min(Truncate(static_cast<double>(v) * 10 + 5), 10000);
            digits(r / 10000, r / 1000 % 10, r % 1000 / 100, r % 100 / 10);
        } else {
            // Four digits hold no more than 9999, as for values above 9999.9.
            const int r = std::min(Truncate(static_cast<double>(v) + 0.5), 9999);
            digits(r / 1000 % 10, r / 100 % 10, r / 10 % 10, r % 10);
        }
        return out;
    }
    const int whole = std::abs(Truncate(v));
    if (whole < 10 && std::abs(Truncate(static_cast<double>(v) * 100)) + 5 < 1000) {
        // Works on the magnitude in hundredths and rounds to one decimal: -3.456 gives 345 + 5 =
        // 350, shown as -3.5.
        const int r = std::abs(Truncate(static_cast<double>(v) * 100)) + 5;
        out = {kCodeMinus, Digit(r / 100 % 10), kCodeDot, Digit(r % 100 / 10)};
    } else if (whole < 10) {
        out = {kCodeMinus, Digit(0), Digit(1), Digit(0)};
    } else if (whole < 100) {
        const int r = std::abs(Truncate(static_cast<double>(v) * 10)) + 5;
        out = {kCodeMinus, Digit(0), Digit(r / 100 % 10), Digit(r % 100 / 10)};
    } else {
        out = {kCodeMinus, Digit(0), Digit(0), Digit(0)};
    }
    return out;
}

} // namespace

// The contents of out depend on the name. For "A" all four entries are LCD codes ready to show.
// For any other name only out[0] is written, with a plain 0 or 1, and if no block has that name
// out is left untouched, so callers must fill it beforehand.
void GetDisplayValue(const IHmiValueSource &src, std::string_view name, int channel, std::array<int, 4> &out)
{
    if (name == "A") {
        if (channel < 1 || channel > 8) {
            out.fill(kCodeHash);
            return;
        }
        // Only channels 1..4 have gain and offset settings; the others show their raw value.
        float v = src.AnalogIn(channel);
        // Gains sit at settings 0 to 3 and offsets at 4 to 7, so channel 2 uses 1 and 5. With gain
        // 2, offset -5 and an input of 4.0 the result is 3.0, shown as 3.00.
        if (channel <= 4) {
            const auto gain = static_cast<float>(src.AnalogSetting(channel - 1));
            const auto offset = static_cast<float>(src.AnalogSetting(channel + 3));
            v = gain * v + offset;
        }
        out = AnalogCells(v);
        return;
    }
    if (const CItemBase *pItem = LastBlockNamed(src.Items(), name))
        out[0] = pItem->m_nState != 0 ? 1 : 0;
}

namespace {

enum class Word
{
    On,
    Off,
    Seconds,
    Minutes,
    Run
};

// Draws one screen into a borrowed LcdState. It is built for a single Render call and holds
// references, so the source and the state must outlive it.
class ScreenRenderer
{
public:
    ScreenRenderer(const IHmiValueSource &src, LcdState &lcd)
        : m_src(src), m_lcd(lcd), m_bRunning(src.IsRunning())
    {
    }

    void Render(const CHMI &hmi);

private:
    // Writers count cells from the start of their line and do not check the end of the screen.
    // Dropping out-of-range cells here is what makes that possible; it does not stop a write from
    // running into the next line.
    void Set(int cell, LcdCode code)
    {
        if (cell >= 0 && cell < kCells)
            m_lcd.cells[static_cast<std::size_t>(cell)] = code;
    }
    // Marks the cell where an editable field takes the cursor. RenderScreen clears the marks
    // first, so each pass must set them again.
    void Flag(int cell)
    {
        if (cell >= 0 && cell < kCells)
            m_lcd.fieldCells[static_cast<std::size_t>(cell)] = 1;
    }
    // Tells whether current values mean anything. FormatValueCodes turns masked values into hashes
    // when this is false.
    bool Live() const { return m_src.IsSimulating() || m_src.IsOnline(); }
    void WriteWord(Word word, int cell, int width);
    void WriteOnOff(bool bOn, int cell);
    void WriteTwoDigits(int cell, int value);
    void WriteSwitchTime(int x0, int first, LcdCode separator, int second, bool bOn);
    void WriteSource(int x0, const std::string &source);
    void WriteWeekday(int weekday, int cell);
    int FieldWidth(std::uint8_t letter, int number) const;

    void RenderPlainLine(const CHMI &hmi, int line);
    void RenderField(const Piece &piece, int x);
    void RenderParamLine(const ParamLine &p, int line);
    void RenderPointLine(const ParamLine &p, int x0);
    void RenderTimerLine(const ParamLine &p, int x0);
    void RenderCounterLine(const ParamLine &p, int x0);
    void RenderRtcLine(const ParamLine &p, int x0);
    void RenderCompareLine(const ParamLine &p, int x0);
    void WriteHeader(const ParamLine &p, int x0);

    template <class T> const T *FindNumbered(int type, int number) const;
    const CTimer *FindTimer(int number, bool &bSecond) const;
    const CItemBase *FindPoint(std::uint8_t letter, std::uint8_t numberChar) const;

    const IHmiValueSource &m_src;
    LcdState &m_lcd;
    // Read once at construction, so all lines of a screen are drawn for the same run or stop
    // state.
    const bool m_bRunning;
};

// Writes a word in the display language into exactly width cells: a short word is padded with
// blanks, which wipes what was there, and a long one is cut.
void ScreenRenderer::WriteWord(Word word, int cell, int width)
{
    const lcd::Label label = word == Word::On        ? lcd::Label::On
                             : word == Word::Off     ? lcd::Label::Off
                             : word == Word::Seconds ? lcd::Label::Seconds
                             : word == Word::Minutes ? lcd::Label::Minutes
                                                     : lcd::Label::Run;
    const std::vector<int> codes = lcd::LabelCodes(label, m_src.Language());
    // A word never runs into the next line.
    const int end = std::min(cell + width, (cell / kColumns + 1) * kColumns);
    for (int i = cell; i < end; ++i) {
        const auto k = static_cast<std::size_t>(i - cell);
        Set(i, k < codes.size() ? codes[k] : kCodeBlank);
    }
}

void ScreenRenderer::WriteOnOff(bool bOn, int cell)
{
    // The on word and a blank, or the three-cell off word: either way three cells.
    WriteWord(bOn ? Word::On : Word::Off, cell, 3);
}

// Keeps the last two digits of the magnitude, so a year given as 2024 shows 24 and 7 shows 07.
void ScreenRenderer::WriteTwoDigits(int cell, int value)
{
    value = std::abs(value) % 100;
    Set(cell, Digit(value / 10));
    Set(cell + 1, Digit(value % 10));
}

// A clock switch's date or time: "aa.bb" or "aa:bb", an editable field, then the on or off word.
void ScreenRenderer::WriteSwitchTime(int x0, int first, LcdCode separator, int second, bool bOn)
{
    // The field cell is the second digit of the first number, not its first digit.
    Flag(x0 + 5);
    WriteTwoDigits(x0 + 4, first);
    Set(x0 + 6, separator);
    WriteTwoDigits(x0 + 7, second);
    WriteWord(bOn ? Word::On : Word::Off, x0 + 9, bOn ? 2 : 3);
}

// Writes the two-cell source name where the value's first digits would go. Both cells are set even
// for an empty name, so nothing stale remains.
void ScreenRenderer::WriteSource(int x0, const std::string &source)
{
    const std::string cells = ReferenceCells(source);
    for (std::size_t i = 0; i < 2; ++i)
        Set(x0 + 4 + static_cast<int>(i), i < cells.size() ? lcd::CharToLcdCode(cells[i]) : kCodeBlank);
}

// A weekday for which the table gives fewer than two codes shows as two hashes.
void ScreenRenderer::WriteWeekday(int weekday, int cell)
{
    const std::vector<int> codes = lcd::WeekdayCodes(weekday, m_src.Language());
    Set(cell, codes.size() >= 2 ? codes[0] : kCodeHash);
    Set(cell + 1, codes.size() >= 2 ? codes[1] : kCodeHash);
}

// Finds the first item with both the type tag and the number. The cast is checked as well, so an
// item whose tag does not fit its class is passed over. The result is null if nothing matches, and
// a negative number matches nothing.
template <class T> const T *ScreenRenderer::FindNumbered(int type, int number) const
{
    if (number < 0)
        return nullptr;
    for (const auto &pItem : m_src.Items()) {
        if (pItem && pItem->m_nType == type) {
            const auto *pBlock = dynamic_cast<const T *>(pItem.get());
            if (pBlock && pBlock->m_nNumber == number)
                return pBlock;
        }
    }
    return nullptr;
}

// A mode 6 timer has two numbers, each with its own time base, preset and current value. First
// numbers are searched through the whole list before second ones, so a first number wins if both
// exist. bSecond tells the caller which set of values to use.
const CTimer *ScreenRenderer::FindTimer(int number, bool &bSecond) const
{
    bSecond = false;
    if (const CTimer *pTimer = FindNumbered<CTimer>(ITEM_TIMER, number))
        return pTimer;
    if (number < 0)
        return nullptr;
    for (const auto &pItem : m_src.Items()) {
        if (pItem && pItem->m_nType == ITEM_TIMER) {
            const auto *pTimer = dynamic_cast<const CTimer *>(pItem.get());
            if (pTimer && pTimer->m_nMode == 6 && pTimer->m_nNumber2 == number) {
                bSecond = true;
                return pTimer;
            }
        }
    }
    return nullptr;
}

// Builds the full name from the two characters of the screen, so 'M' and '3' look for "M03". Type
// and name must both match; an unknown letter or a missing point gives null.
const CItemBase *ScreenRenderer::FindPoint(std::uint8_t letter, std::uint8_t numberChar) const
{
    int type = 0;
    switch (letter) {
    case 'I':
        type = ITEM_INPUT;
        break;
    case 'X':
        type = ITEM_X;
        break;
    case 'M':
        type = ITEM_MARKER;
        break;
    case 'N':
        type = ITEM_NMARKER;
        break;
    default:
        return nullptr;
    }
    const std::string name{static_cast<char>(letter), '0', static_cast<char>(numberChar)};
    for (const auto &pItem : m_src.Items()) {
        if (pItem && pItem->m_nType == type && pItem->m_strName == name)
            return pItem.get();
    }
    return nullptr;
}

// Number of cells a value field takes up in a plain line. These widths must agree with what
// RenderField writes for the same letter, or the text after a field is overwritten or shifted. A
// counter's width depends on its mode, so the block has to be looked up; a missing counter counts
// as 3.
int ScreenRenderer::FieldWidth(std::uint8_t letter, int number) const
{
    switch (letter) {
    case 'T':
        return 5;
    case 'C': {
        const CCounter *pCounter = FindNumbered<CCounter>(ITEM_COUNTER, number);
        return pCounter && pCounter->m_nMode != 7 ? 6 : 3;
    }
    case 'A':
        return 4;
    default:
        return 3;
    }
}

// The first character decides the kind of screen. A status screen shows just the run word while
// running; when stopped its first line is text and the other lines are drawn as usual.
void ScreenRenderer::Render(const CHMI &hmi)
{
    const auto &chars = hmi.m_cellChar;
    int firstLine = 0;
    if (chars[0] == HMI_STATUS_SCREEN) {
        if (m_bRunning) {
            WriteWord(Word::Run, 0, 5);
            for (int i = kColumns; i < kCells; ++i)
                Set(i, kCodeBlank);
            return;
        }
        // Starts at 1 because cell 0 holds the status marker, which is not text.
        for (int i = 1; i < kColumns; ++i)
            Set(i, TextRowCode(chars[static_cast<std::size_t>(i)]));
        firstLine = 1;
    }
    for (int line = firstLine; line < kLines; ++line) {
        if (const auto param = ReadParamLine(chars, line))
            RenderParamLine(*param, line);
        else
            RenderPlainLine(hmi, line);
    }
}

void ScreenRenderer::RenderPlainLine(const CHMI &hmi, int line)
{
    // DecodeLine has to know where each field ends, and a counter's width can only be found from
    // the program, so the lookup is passed in.
    const auto width = [this](std::uint8_t letter, int number) { return FieldWidth(letter, number); };
    const int x0 = line * kColumns;
    for (const Piece &piece : DecodeLine(hmi.m_cellChar, line, width).pieces) {
        const int x = x0 + piece.column;
        switch (piece.kind) {
        case PieceKind::Cell:
            if (const auto code = PlainCellCode(piece.byte))
                Set(x, *code);
            break;
        case PieceKind::FixedGlyph:
            // A glyph takes two cells: a lead code that selects the fixed or the user set, then
            // the glyph's own code. Both must be written together.
            Set(x, kLeadFixed);
            Set(x + 1, piece.glyph);
            break;
        case PieceKind::UserGlyph:
            Set(x, kLeadUser);
            Set(x + 1, piece.glyph);
            break;
        case PieceKind::Broken:
            for (int i = 0; i < piece.width; ++i)
                Set(x + i, kCodeBlank);
            break;
        case PieceKind::Field:
            RenderField(piece, x);
            break;
        }
    }
}

// Draws a value inside a text line. If the block it names does not exist nothing is written. When
// stopped, a placeholder with the block's name stands in for the value.
void ScreenRenderer::RenderField(const Piece &piece, int x)
{
    const LcdCode letterCode = CharCode(piece.letter);
    const LcdCode digitCode = CharCode(piece.numberChar);
    // Hashes over the whole field, then letter and digit on its second and third cells: timer 1
    // gives #T1##. The name has to be written last or the hashes would cover it. Needs a width of
    // at least 3.
    const auto placeholder = [&](int width) {
        for (int i = 0; i < width; ++i)
            Set(x + i, kCodeHash);
        Set(x + 1, letterCode);
        Set(x + 2, digitCode);
    };
    switch (piece.letter) {
    case 'T': {
        bool bSecond = false;
        const CTimer *pTimer = FindTimer(piece.number, bSecond);
        if (!pTimer)
            return;
        if (!m_bRunning) {
            placeholder(5);
            return;
        }
        const int tb = bSecond ? pTimer->m_nTimeBase2 : pTimer->m_nTimeBase1;
        const auto d =
            FormatValueCodes(20, tb, 0, bSecond ? pTimer->ShownCurrent2() : pTimer->ShownCurrent1(), Live());
        // The time base decides where the dot goes: digits 1234 show as 12.34 for base 0, as 123.4
        // for base 1, and as 1234 with a trailing blank otherwise, so the field always fills five
        // cells.
        const std::array<LcdCode, 5> cells = tb == 0   ? std::array{d[0], d[1], kCodeDot, d[2], d[3]}
                                             : tb == 1 ? std::array{d[0], d[1], d[2], kCodeDot, d[3]}
                                                       : std::array{d[0], d[1], d[2], d[3], kCodeBlank};
        for (int i = 0; i < 5; ++i)
            Set(x + i, cells[static_cast<std::size_t>(i)]);
        return;
    }
    case 'C': {
        const CCounter *pCounter = FindNumbered<CCounter>(ITEM_COUNTER, piece.number);
        if (!pCounter)
            return;
        const bool bMode7 = pCounter->m_nMode == 7;
        if (!m_bRunning) {
            placeholder(bMode7 ? 3 : 6);
            return;
        }
        if (bMode7) {
            // GetDisplayValue leaves the array alone if the name is not found, so the zeros make
            // that case show as off.
            std::array<int, 4> state{0, 0, 0, 0};
            GetDisplayValue(m_src, pCounter->m_strName, 0, state);
            WriteOnOff(state[0] != 0, x);
            return;
        }
        // Mask 1 gives hashes when the program is marked as running but there is no simulation or
        // connection to supply a count.
        const auto d = FormatValueCodes(21, 1, 1, static_cast<float>(pCounter->ShownCurrent()), Live());
        for (int i = 0; i < 6; ++i)
            Set(x + i, d[static_cast<std::size_t>(i)]);
        return;
    }
    case 'A': {
        if (!m_bRunning) {
            placeholder(4);
            return;
        }
        std::array<int, 4> cells{kCodeZero, kCodeZero, kCodeZero, kCodeZero};
        // This field shows the value after gain and offset, while the 'A' parameter line shows the
        // unscaled input.
        GetDisplayValue(m_src, "A", piece.number, cells);
        for (int i = 0; i < 4; ++i)
            Set(x + i, cells[static_cast<std::size_t>(i)]);
        return;
    }
    case 'I':
    case 'X':
    case 'M':
    case 'N': {
        const CItemBase *pPoint = FindPoint(piece.letter, piece.numberChar);
        if (!pPoint)
            return;
        if (!m_bRunning) {
            placeholder(3);
            return;
        }
        const bool bMarker = piece.letter == 'M' || piece.letter == 'N';
        if (bMarker) {
            if (m_lcd.bFieldEdit)
                return; // the field's cells are the edit buffer
            Flag(x);
        }
        WriteOnOff(pPoint->m_nState != 0, x);
        return;
    }
    default:
        return;
    }
}

void ScreenRenderer::WriteHeader(const ParamLine &p, int x0)
{
    Set(x0 + 1, CharCode(p.letter));
    Set(x0 + 2, CharCode(p.numberChar));
    Set(x0 + 3, kCodeEquals);
}

void ScreenRenderer::RenderParamLine(const ParamLine &p, int line)
{
    const int x0 = line * kColumns;
    const bool bCursorLine = m_lcd.nCursor >= 0 && m_lcd.nCursor / kColumns == line;
    switch (p.letter) {
    case 'A': {
        WriteHeader(p, x0);
        std::array<LcdCode, 6> d;
        // Shows the raw input with two decimals, so 2.5 appears as 02.50V. The dot and the V are
        // written in every case, so without live data only the digits turn to hashes.
        if (p.number >= 1 && p.number <= 8)
            d = FormatValueCodes(23, p.number, 1, m_src.AnalogIn(p.number), Live());
        else
            d.fill(kCodeHash);
        Set(x0 + 4, d[0]);
        Set(x0 + 5, d[1]);
        Set(x0 + 6, kCodeDot);
        Set(x0 + 7, d[2]);
        Set(x0 + 8, d[3]);
        Set(x0 + 9, CharCode('V'));
        return;
    }
    case 'I':
    case 'X':
    case 'M':
    case 'N':
        RenderPointLine(p, x0);
        return;
    case 'T':
    case 'C':
    case 'R':
    case 'G':
        // While a field of this line is edited its cells hold the edit.
        if (m_lcd.bFieldEdit && bCursorLine)
            return;
        if (p.letter == 'T')
            RenderTimerLine(p, x0);
        else if (p.letter == 'C')
            RenderCounterLine(p, x0);
        else if (p.letter == 'R')
            RenderRtcLine(p, x0);
        else
            RenderCompareLine(p, x0);
        return;
    default:
        return;
    }
}

// Draws the name and state of an input or marker. During a field edit only the name and the equals
// sign are refreshed, on every such line, and the state cells keep what they hold.
void ScreenRenderer::RenderPointLine(const ParamLine &p, int x0)
{
    const CItemBase *pPoint = FindPoint(p.letter, p.numberChar);
    if (!pPoint)
        return;
    Set(x0 + 1, lcd::CharToLcdCode(static_cast<char>(p.letter)));
    Set(x0 + 2, lcd::CharToLcdCode(static_cast<char>(p.numberChar)));
    Set(x0 + 3, kCodeEquals);
    if (m_lcd.bFieldEdit)
        return;
    const bool bMarker = p.letter == 'M' || p.letter == 'N';
    if (!m_bRunning) {
        for (int i = 4; i <= 6; ++i)
            Set(x0 + i, kCodeHash);
        if (bMarker)
            m_lcd.fieldCells[static_cast<std::size_t>(x0 + 4)] = 0;
        return;
    }
    WriteOnOff(pPoint->m_nState != 0, x0 + 4);
    // Only markers become editable fields, and only while running; the state of an input is shown
    // but cannot be picked.
    if (bMarker)
        Flag(x0 + 4);
}

// One method serves both kinds of timer line. A setting line shows the preset, or the name of the
// block feeding it when stopped; a current line shows the elapsed value. The unit word is written
// in every case.
void ScreenRenderer::RenderTimerLine(const ParamLine &p, int x0)
{
    bool bSecond = false;
    const CTimer *pTimer = FindTimer(p.number, bSecond);
    if (!pTimer)
        return;
    WriteHeader(p, x0);
    const int mode = pTimer->m_nMode;
    const int pin = TimerPresetPin(mode, bSecond);
    const int tb = bSecond ? pTimer->m_nTimeBase2 : pTimer->m_nTimeBase1;
    const float setting = bSecond ? pTimer->m_fPreset2 : pTimer->m_fPreset1;
    const float current = bSecond ? pTimer->ShownCurrent2() : pTimer->ShownCurrent1();
    const bool bSetting = p.marker == HMI_LINE_SETTING;
    bool bDigits = true;
    if (bSetting) {
        const std::string source = m_src.PinSourceName(*pTimer, pin);
        const bool bLinked = source != " ";
        // A linked setting is drawn as letter and number, and the field cell is the number at
        // offset 5. An unlinked one starts with its first digit at offset 4. The mark stays at 5
        // for a linked preset while running, although digits are shown then.
        Flag(x0 + (bLinked ? 5 : 4));
        if (!m_bRunning && bLinked) {
            WriteSource(x0, source);
            bDigits = false;
        }
    }
    if (bDigits) {
        // A setting is stored in the program and can be shown at any time, hence mask 0. A current
        // value gets mask 1 and turns to hashes without live data.
        const auto d = FormatValueCodes(20, tb, bSetting ? 0 : 1, bSetting ? setting : current, Live());
        if (tb == 0) {
            Set(x0 + 4, d[0]);
            Set(x0 + 5, d[1]);
            Set(x0 + 6, kCodeDot);
            Set(x0 + 7, d[2]);
            Set(x0 + 8, d[3]);
        } else if (tb == 1) {
            Set(x0 + 4, d[0]);
            Set(x0 + 5, d[1]);
            Set(x0 + 6, d[2]);
            Set(x0 + 7, kCodeDot);
            Set(x0 + 8, d[3]);
        } else {
            for (int i = 0; i < 4; ++i)
                Set(x0 + 4 + i, d[static_cast<std::size_t>(i)]);
        }
    }
    WriteWord(tb == 3 ? Word::Minutes : Word::Seconds, x0 + 9, 3);
}

// Mode 7 differs from the other counters: its current line shows on or off instead of a count, and
// its setting lines show one of three values chosen by the parameter digit.
void ScreenRenderer::RenderCounterLine(const ParamLine &p, int x0)
{
    const CCounter *pCounter = FindNumbered<CCounter>(ITEM_COUNTER, p.number);
    if (!pCounter)
        return;
    WriteHeader(p, x0);
    const bool bMode7 = pCounter->m_nMode == 7;
    if (p.marker == HMI_LINE_CURRENT) {
        if (bMode7) {
            if (m_bRunning) {
                std::array<int, 4> state{0, 0, 0, 0};
                GetDisplayValue(m_src, pCounter->m_strName, 0, state);
                WriteOnOff(state[0] != 0, x0 + 4);
            } else {
                for (int i = 4; i <= 6; ++i)
                    Set(x0 + i, kCodeHash);
            }
            return;
        }
        const auto d = FormatValueCodes(21, p.param, 1, static_cast<float>(pCounter->ShownCurrent()), Live());
        for (int i = 0; i < 6; ++i)
            Set(x0 + 4 + i, d[static_cast<std::size_t>(i)]);
        return;
    }
    // Which value a setting line shows; a mode-7 line with a parameter digit outside 1..3 names
    // none of them and shows only its header.
    if (bMode7 && (p.param < 1 || p.param > 3))
        return;
    const int pin = CounterSettingPin(pCounter->m_nMode, p.param);
    const std::string source = m_src.PinSourceName(*pCounter, pin);
    const bool bLinked = source != " ";
    Flag(x0 + (bLinked ? 5 : 4));
    // When stopped, a linked setting shows its source and nothing else, so the unit word and the
    // limit mark further down are left out.
    if (!m_bRunning && bLinked) {
        WriteSource(x0, source);
        return;
    }
    if (bMode7 && p.param == 1) {
        // Unit 8 with mask 0 asks for hundredths in four cells: a fixed time of 1.5 gives 0150,
        // shown as 01.50 once the dot is placed.
        const auto d = FormatValueCodes(21, 8, 0, pCounter->m_fFixedTime, Live());
        Set(x0 + 4, d[0]);
        Set(x0 + 5, d[1]);
        Set(x0 + 6, kCodeDot);
        Set(x0 + 7, d[2]);
        Set(x0 + 8, d[3]);
        WriteWord(Word::Seconds, x0 + 9, 3);
        return;
    }
    const int value = !bMode7 ? pCounter->m_nPreset : p.param == 2 ? pCounter->m_nUpper : pCounter->m_nLower;
    // Going through float loses nothing that can be seen: whole numbers up to 16777216 are exact,
    // and only six digits are shown.
    const auto d = FormatValueCodes(21, p.param, 0, static_cast<float>(value), Live());
    for (int i = 0; i < 6; ++i)
        Set(x0 + 4 + i, d[static_cast<std::size_t>(i)]);
    if (bMode7)
        Set(x0 + 11, p.param == 2 ? kCodeUpperMark : kCodeLowerMark);
}

namespace {

// Last two digits of a year text: "2024" gives 24. Reading stops at the first character that is
// not a digit, so an empty text gives 0. Taking the remainder at each step keeps a long text from
// overflowing.
int YearNumber(const std::string &text)
{
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = (value * 10 + (c - '0')) % 100;
    }
    return value;
}

} // namespace

// Mode 2 switches by date and the other modes by weekday and time, which changes both the layout
// and the fields copied for editing. The parameter digit picks the line: 1 the range of years or
// weekdays, 2 the on point, 3 the off point.
void ScreenRenderer::RenderRtcLine(const ParamLine &p, int x0)
{
    const CRTC *pRtc = FindNumbered<CRTC>(ITEM_RTC, p.number);
    if (!pRtc)
        return;
    // A clock switch takes up several lines and only its first one carries the name.
    if (p.param == 1)
        WriteHeader(p, x0);
    const bool bDated = pRtc->m_nMode == 2;
    // While a field is edited the copies belong to the edit, whichever RTC line is re-rendered.
    RtcEdit scratch;
    RtcEdit &edit = m_lcd.bFieldEdit ? scratch : m_lcd.rtc;
    if (p.marker == HMI_LINE_CURRENT) {
        const HmiClock clock = m_src.IsSimulating() || m_src.IsOnline() ? m_src.Clock() : HmiClock{};
        if (bDated) {
            if (m_bRunning) {
                WriteTwoDigits(x0 + 4, clock.nYear);
                WriteTwoDigits(x0 + 7, clock.nMonth);
                WriteTwoDigits(x0 + 10, clock.nDay);
            } else {
                for (int i = 4; i <= 11; ++i)
                    Set(x0 + i, kCodeHash);
            }
            // The separators must come after the hashes, since the stopped fill covers offsets 4
            // to 11 and would wipe them out.
            Set(x0 + 6, kCodeDot);
            Set(x0 + 9, kCodeDot);
        } else {
            if (m_bRunning) {
                WriteWeekday(clock.nWeekday, x0 + 4);
                WriteTwoDigits(x0 + 7, clock.nHour);
                WriteTwoDigits(x0 + 10, clock.nMinute);
            } else {
                for (int i = 4; i <= 11; ++i)
                    Set(x0 + i, kCodeHash);
            }
            Set(x0 + 6, kCodeBlank);
            Set(x0 + 9, kCodeColon);
        }
        return;
    }
    if (bDated) {
        switch (p.param) {
        case 1: {
            Flag(x0 + 4);
            const int on = YearNumber(pRtc->m_strOnYear);
            const int off = YearNumber(pRtc->m_strOffYear);
            WriteTwoDigits(x0 + 4, on);
            Set(x0 + 6, kCodeMinus);
            WriteTwoDigits(x0 + 7, off);
            // The scratch copy above protects only the RTC values; the year digits live in
            // editCells and need their own guard, or a redraw would overwrite what has been typed.
            // They are stored one per cell, so 23 to 25 gives 2, 3, 2 and 5.
            if (!m_lcd.bFieldEdit) {
                auto &e = m_lcd.editCells;
                e[static_cast<std::size_t>(x0 + 4)] = on / 10;
                e[static_cast<std::size_t>(x0 + 5)] = on % 10;
                e[static_cast<std::size_t>(x0 + 7)] = off / 10;
                e[static_cast<std::size_t>(x0 + 8)] = off % 10;
            }
            return;
        }
        case 2:
            WriteSwitchTime(x0, pRtc->m_nOnMonth, kCodeDot, pRtc->m_nOnDay, true);
            edit.nMonth = pRtc->m_nOnMonth;
            edit.nDay = pRtc->m_nOnDay;
            return;
        case 3:
            WriteSwitchTime(x0, pRtc->m_nOffMonth, kCodeDot, pRtc->m_nOffDay, false);
            edit.nOffMonth = pRtc->m_nOffMonth;
            edit.nOffDay = pRtc->m_nOffDay;
            return;
        default:
            return;
        }
    }
    switch (p.param) {
    case 1:
        Flag(x0 + 5);
        WriteWeekday(pRtc->m_nDayFrom, x0 + 4);
        Set(x0 + 6, kCodeMinus);
        WriteWeekday(pRtc->m_nDayTo, x0 + 7);
        edit.nWeekday = pRtc->m_nDayFrom;
        edit.nWeekdayTo = pRtc->m_nDayTo;
        return;
    case 2:
        WriteSwitchTime(x0, pRtc->m_nOnHour, kCodeColon, pRtc->m_nOnMinute, true);
        edit.nHour = pRtc->m_nOnHour;
        edit.nMinute = pRtc->m_nOnMinute;
        return;
    case 3:
        WriteSwitchTime(x0, pRtc->m_nOffHour, kCodeColon, pRtc->m_nOffMinute, false);
        edit.nOffHour = pRtc->m_nOffHour;
        edit.nOffMinute = pRtc->m_nOffMinute;
        return;
    default:
        return;
    }
}

// Shows one input or the reference of an analog comparison. The name and the V are drawn before
// the parameter is checked, so a line with an invalid digit still shows those.
void ScreenRenderer::RenderCompareLine(const ParamLine &p, int x0)
{
    const CAnalogCompare *pCompare = FindNumbered<CAnalogCompare>(ITEM_ANALOG_COMPARE, p.number);
    if (!pCompare)
        return;
    WriteHeader(p, x0);
    Set(x0 + 9, CharCode('V'));
    const int param = CompareLineParam(pCompare->m_nMode, p.param);
    if (param == 0)
        return;
    // Parameters 1 and 2 are pins 2 and 3. In modes 0 to 2 parameter 3 is the reference on pin 4;
    // in higher modes parameter 2 is the reference on pin 3.
    const int pin = param + 1;
    const bool bReference = pin == CompareReferencePin(pCompare->m_nMode);
    std::string source = m_src.PinSourceName(*pCompare, pin);
    float value = pCompare->m_fRef;
    if (!bReference) {
        // A free input reads analog input 1.
        if (source == " ") {
            // Changing the name as well as the value makes the free input count as linked below,
            // so when stopped the line shows A1 instead of a number.
            source = "A1";
            value = m_src.AnalogIn(1);
        } else {
            value = param == 1 ? pCompare->ShownValue1() : pCompare->ShownValue2();
        }
        Set(x0 + 11, CharCode(param == 1 ? 'x' : 'y'));
    }
    const bool bLinked = source != " ";
    Flag(x0 + (bLinked ? 5 : 4));
    if (!m_bRunning && bLinked) {
        WriteSource(x0, source);
        return;
    }
    // The reference or an input on a setting line always shows digits; on a current line the mask
    // turns them to hashes without live data, and the dot stays.
    const auto d = FormatValueCodes(23, 0, p.marker == HMI_LINE_CURRENT ? 1 : 0, value, Live());
    Set(x0 + 4, d[0]);
    Set(x0 + 5, d[1]);
    Set(x0 + 6, kCodeDot);
    Set(x0 + 7, d[2]);
    Set(x0 + 8, d[3]);
}

} // namespace

// Entry point for drawing into a state that lives on between calls, such as the one behind the
// panel. A null block leaves the screen blank, unless a field is being edited, in which case the
// cells stay as they are.
void RenderScreen(const CHMI *pHmi, const IHmiValueSource &src, LcdState &lcd)
{
    lcd.fieldCells.fill(0);
    // During an edit the cells and the typed digits belong to the editor, so they survive the
    // redraw. The field marks are cleared regardless, because rendering sets them again.
    if (!lcd.bFieldEdit) {
        lcd.cells.fill(kCodeBlank);
        lcd.editCells.fill(0);
    }
    if (pHmi == nullptr)
        return;
    ScreenRenderer(src, lcd).Render(*pHmi);
}

// Draws into a state of its own and returns just the codes, so the cursor and edit state of a live
// panel neither affect the result nor are changed by it.
CellCodes RenderCells(const CHMI &hmi, const IHmiValueSource &src)
{
    LcdState lcd;
    RenderScreen(&hmi, src, lcd);
    return lcd.cells;
}

} // namespace hmi
