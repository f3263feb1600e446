/*
 * Turns a diagram into the command frames that carry it to the controller, and turns the
 * controller's replies back into blocks and operands. On the way out BuildProgramImage hands the
 * items to Encode, which fills a Builder with fixed bytes and parameters, traces input pins to
 * their sources, lays those references over the defaults and seals the frame with its checksum. On
 * the way back DecodeBlockRecord and DecodeOperandRecord read fields through the Decoder class and
 * check them against the model's limits. Encode and DecodeOperandRecord can also give nothing
 * without an error: the item has no record or the operand is unused.
 */
#include "comm/ProgramImage.h"

#include "comm/Protocol.h"
#include "model/Blocks.h"
#include "model/ItemList.h"
#include "model/OperandTable.h"
#include "model/Pin.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace comm {

namespace {

// Ends the walk in FeedingOutput when junction pairs are wired in a ring, which would otherwise
// recurse without end.
constexpr int kMaxJunctionDepth = 64;

bool StartsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

char Digit(int v)
{
    return CProtocol::HexDigit(v);
}

// Steps in one whole unit of a preset: 100 for base 0, 10 for base 1, 1 for the others. Encode
// multiplies by it and DecodeBlockRecord divides by it, so both depend on the same values.
int ScaleOf(int nTimeBase)
{
    return nTimeBase == 0 ? 100 : nTimeBase == 1 ? 10 : 1;
}

long long Scaled(float v, int factor)
{
    // The 0.1 makes up for floats that lie just under their decimal value before the fraction is
    // cut: 0.29 times 100 is about 28.999999 and would become 28, but with the 0.1 it gives 29.
    const double scaled = static_cast<double>(v) * factor + 0.1;
    // NaN, infinity or a value too large for long long would make the cast below undefined. The -1
    // stands for them because Decimal and FirstBadValue refuse negative values.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e12)
        return -1;
    return static_cast<long long>(std::trunc(scaled));
}

// Name of a record: three bytes, short names padded with spaces.
std::string Name3(const std::string &name)
{
    std::string n = name.substr(0, 3);
    n.resize(3, ' ');
    return n;
}

CRecordError MakeError(int nStringId, const QString &a, const QString &b = QString())
{
    QString text = platform::LoadResString(nStringId);
    if (text.isEmpty())
        text = QStringLiteral("%1: %2");
    text = text.arg(a);
    // The second argument goes in where the pattern has a place for it; QString::arg warns when
    // there is no marker left to replace.
    if (text.contains(QLatin1String("%2")))
        text = text.arg(b);
    return {nStringId, text};
}

// The request being built: every write stays in front of the checksum.
class Builder
{
public:
    Builder(int nIndex, const std::string &name, const char *letters) : m_nIndex(nIndex)
    {
        m_frame = CProtocol::NewRequest(nIndex, letters);
        Put(7, Name3(name));
    }
    void Put(std::size_t at, const std::string &text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            Put(at + i, text[i]);
    }
    void Put(std::size_t at, char c)
    {
        // The last three bytes are reserved for the checksum and ETX. A write that would reach
        // them is dropped without notice, so a text that is too long is cut and does not grow the
        // frame.
        if (at + 3 < m_frame.size())
            m_frame[at] = c;
    }
    // Both ends are included. With "to" below "from" nothing is written, which Encode relies on
    // for slots without trailing spaces.
    void Spaces(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i <= to; ++i)
            Put(i, ' ');
    }
    void TwoDecimal(std::size_t at, int v)
    {
        Put(at, Digit(v / 10));
        Put(at + 1, Digit(v % 10));
    }
    // A decimal field of its width, right-aligned; values that do not fit are noted, not written
    // (their text would run into the fields in front).
    void Decimal(std::size_t at, int width, long long value)
    {
        // Noted before the size check, so that FirstBadValue can still report a value that was not
        // written.
        m_fields.push_back({at, width, value});
        const std::string text = std::to_string(value);
        if (value < 0 || static_cast<int>(text.size()) > width)
            return;
        // The bytes in front of the digits stay as the frame had them: 150 in a field of 5 at byte
        // 22 fills 24..26.
        Put(at + static_cast<std::size_t>(width) - text.size(), text);
    }
    // A reference took the field's place: its value no longer counts.
    void Overridden(std::size_t at)
    {
        // Fields are matched by their first byte, so a value slot in SlotOf must start exactly
        // where Decimal put the number. Otherwise a replaced value would still be judged by its
        // size.
        for (auto &f : m_fields) {
            if (f.at == at)
                f.overridden = true;
        }
    }
    std::optional<long long> FirstBadValue() const
    {
        for (const auto &f : m_fields) {
            if (!f.overridden && (f.value < 0 || static_cast<int>(std::to_string(f.value).size()) > f.width))
                return f.value;
        }
        return std::nullopt;
    }
    CRecord Finish()
    {
        // Has to be the last step: a byte changed after this would no longer agree with the
        // checksum.
        CProtocol::AppendChecksum(m_frame, static_cast<int>(m_frame.size()));
        return {m_nIndex, m_frame};
    }
    std::string &Frame() { return m_frame; }

private:
    // Note of one decimal field, kept so that its value can be judged once the references are
    // known and not at the moment it is written.
    struct Field
    {
        std::size_t at;
        int width;
        long long value;
        bool overridden = false;
    };
    int m_nIndex;
    std::string m_frame;
    std::vector<Field> m_fields;
};

// Character at byte 11 of a logic record. DecodeBlockRecord holds the same pairs in kLogic, so a
// new kind has to go into both. The result 0 tells Encode that the type is no logic gate.
char LogicKind(int nType)
{
    switch (nType) {
    case ITEM_PULSE:
        return 'A';
    case ITEM_RS:
        return '8';
    case ITEM_AND:
        return '1';
    case ITEM_AND_EDGE:
        return '2';
    case ITEM_NAND:
        return '3';
    case ITEM_NAND_EDGE:
        return '4';
    case ITEM_OR:
        return '5';
    case ITEM_NOR:
        return '6';
    case ITEM_XOR:
        return '7';
    case ITEM_NOT:
        return '9';
    default:
        return 0;
    }
}

// Where a pin's reference goes in a record. Input references name a block; value references a
// timer, counter or analog input; nSpaces bytes after a value reference are spaces.
struct Slot
{
    std::size_t at = 0;
    bool bValue = false;
    int nSpaces = 0;
};

// A pin without a place in the record gives nothing, and Encode passes over it. Where a value slot
// lies on a decimal field, the three reference bytes plus nSpaces cover it exactly: 3 + 2 for a
// timer's five digits, 3 + 3 for a counter's six.
std::optional<Slot> SlotOf(int nIndex, int nMode, int nPin)
{
    switch (nIndex) {
    case CMD_DW_LOGIC:
        if (nPin >= 1 && nPin <= 3)
            return Slot{static_cast<std::size_t>(9 + 3 * nPin)};
        return std::nullopt;
    case CMD_DW_TIMER: {
        // These modes have a second on/off input, which moves the preset from pin 2 to pin 3. In
        // the other modes of this layout pin 2 is already the preset.
        const bool twoInputs = nMode == 1 || nMode == 2 || nMode == 3 || nMode == 5;
        if (nPin == 1)
            return Slot{15};
        if (nPin == 2)
            return twoInputs ? Slot{18} : Slot{22, true, 2};
        if (nPin == 3 && twoInputs)
            return Slot{22, true, 2};
        return std::nullopt;
    }
    case CMD_DW_TIMER2:
        if (nPin == 1)
            return Slot{17};
        if (nPin == 2)
            return Slot{21, true, 2};
        if (nPin == 3)
            return Slot{27, true, 2};
        return std::nullopt;
    case CMD_DW_COUNTER:
    case CMD_DW_COUNTER6:
        // Mode 6 swaps the first two inputs: pin 1 goes to 18, where Encode has put an I, and pin
        // 2 to 15. The layout of mode 7 below has the same order.
        if (nPin == 1)
            return Slot{nMode == 6 ? 18u : 15u};
        if (nPin == 2)
            return Slot{nMode == 6 ? 15u : 18u};
        if (nPin == 3)
            return Slot{21};
        if (nPin == 4)
            return Slot{24, true, 3};
        return std::nullopt;
    case CMD_DW_COUNTER7:
        if (nPin == 1)
            return Slot{18};
        if (nPin == 2)
            return Slot{15};
        if (nPin == 3)
            return Slot{21, true, 2};
        if (nPin == 4)
            return Slot{26, true, 3};
        if (nPin == 5)
            return Slot{32, true, 3};
        return std::nullopt;
    case CMD_DW_COMPARE:
        if (nPin == 1)
            return Slot{15};
        if (nPin == 2)
            return Slot{18, true, 0};
        // In modes 0..2 pin 3 names a third operand at 21 and pin 4 can replace the number at 24.
        // In modes 3 and 4 it is pin 3 that replaces that number.
        if (nPin == 3)
            return nMode <= 2 ? Slot{21, true, 0} : Slot{24, true, 1};
        if (nPin == 4)
            return Slot{24, true, 1};
        return std::nullopt;
    case CMD_OW_PWM:
        if (nPin >= 1 && nPin <= 4)
            return Slot{static_cast<std::size_t>(7 + 3 * nPin)};
        return std::nullopt;
    case CMD_OW_SHIFT:
        if (nPin >= 1 && nPin <= 2)
            return Slot{static_cast<std::size_t>(7 + 3 * nPin)};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

// ---- references ----------------------------------------------------------------------------------

const CPinInfo *CRecordEncoder::InputPin(const std::string &owner, int nPin) const
{
    const std::string number = std::to_string(nPin);
    for (const CPinInfo &pin : m_pins) {
        if (pin.IsInput() && pin.m_strOwner == owner && pin.m_strPin == number)
            return &pin;
    }
    return nullptr;
}

// The output pin that drives an input pin, through junction pairs: the pair's exit half stands
// for whatever feeds its entry half. Null for an open pin or a pair whose entry is not wired.
const CPinInfo *CRecordEncoder::FeedingOutput(const CPinInfo &input, int nDepth) const
{
    if (input.m_strPeer.empty() || nDepth > kMaxJunctionDepth)
        return nullptr;
    const CPinInfo *pOut = m_pins.FindById(input.m_nPeerIndex);
    // The pin found by id counts if it belongs to the block the wire names; a hit on another block
    // would encode the wrong source.
    if (pOut == nullptr || pOut->m_strOwner != input.m_strPeer) {
        // A pin record whose id does not lead to its named peer: the first output of that block.
        pOut = nullptr;
        for (const CPinInfo &pin : m_pins) {
            if (pin.IsOutput() && pin.m_strOwner == input.m_strPeer) {
                pOut = &pin;
                break;
            }
        }
        if (pOut == nullptr)
            return nullptr;
    }
    if (!IsJunctionName(pOut->m_strOwner))
        return pOut;
    // An exit half: follow to its partner's input.
    std::string entry = pOut->m_strOwner;
    // Junction names are plain numbers, paired odd with the next even: 7 leads to 8 and 8 to 7. A
    // split block whose m_nValue is 0 is itself the half with the wired input, so its own name is
    // kept.
    const int number = std::atoi(entry.c_str());
    if (const CItemBase *pHalf = m_items.GetAt(m_items.FindByName(entry))) {
        const auto *pSplit = dynamic_cast<const CSplitBlock *>(pHalf);
        if (pSplit == nullptr || pSplit->m_nValue != 0)
            entry = std::to_string(number % 2 == 0 ? number - 1 : number + 1);
    }
    // The entry half's input has a wire of its own, so the search starts over from it one level
    // deeper. Chains of junctions are followed this way until an output that belongs to no
    // junction is found.
    for (const CPinInfo &pin : m_pins) {
        if (pin.IsInput() && pin.m_strOwner == entry)
            return FeedingOutput(pin, nDepth + 1);
    }
    return nullptr;
}

// Empty both for a pin that does not exist and for one whose wire leads nowhere; InputRefOf turns
// either into three spaces.
std::string CRecordEncoder::SourceName(const std::string &owner, int nPin) const
{
    const CPinInfo *pInput = InputPin(owner, nPin);
    if (pInput == nullptr)
        return {};
    const CPinInfo *pOut = FeedingOutput(*pInput, 0);
    return pOut ? pOut->m_strOwner : std::string();
}

namespace {

std::string InputRefOf(const std::string &source)
{
    if (source.empty())
        return "   ";
    // Constants are recognised by the start of their name, so a name such as High1 also becomes
    // HHH.
    if (StartsWith(source, "High"))
        return "HHH";
    if (StartsWith(source, "Low"))
        return "LLL";
    return Name3(source);
}

} // namespace

std::string CRecordEncoder::InputReference(const std::string &owner, int nPin) const
{
    return InputRefOf(SourceName(owner, nPin));
}

CRecordEncoder::ValueRef CRecordEncoder::ValueReference(const std::string &owner, int nPin) const
{
    ValueRef ref;
    const CPinInfo *pInput = InputPin(owner, nPin);
    if (pInput == nullptr || pInput->m_strPeer.empty())
        return ref;
    // Set as soon as the pin has a wire, before the source is known. A connected pin can therefore
    // come back with an empty text, and Encode tests the text before it writes.
    ref.bConnected = true;
    const CPinInfo *pOut = FeedingOutput(*pInput, 0);
    if (pOut == nullptr)
        return ref;
    const CItemBase *pSource = m_items.GetAt(m_items.FindByName(pOut->m_strOwner));
    if (pSource == nullptr)
        return ref;
    switch (pSource->m_nType) {
    case ITEM_AINPUT:
        // The channel is the last character of the input's name. nNumber is not set here, as an
        // analog input has no timer or counter number.
        ref.text = std::string("A0") + pSource->m_strName.back();
        break;
    case ITEM_TIMER:
        if (const auto *pTimer = dynamic_cast<const CTimer *>(pSource)) {
            // The output pin the wire starts from decides between the timer's two numbers. A wire
            // from another pin leaves the text empty, and the preset written by Encode then
            // stands.
            if (pOut->m_strPin == "1")
                ref.nNumber = pTimer->m_nNumber;
            else if (pOut->m_strPin == "2")
                ref.nNumber = pTimer->m_nNumber2;
            else
                break;
            // The number travels as a number character, as the block's own number does: its
            // decimal text would be cut to the wrong number from 10 on.
            ref.text = std::string("T0") + Digit(ref.nNumber);
        }
        break;
    case ITEM_COUNTER:
        if (const auto *pCounter = dynamic_cast<const CCounter *>(pSource)) {
            ref.nNumber = pCounter->m_nNumber;
            ref.text = std::string("C0") + Digit(ref.nNumber);
        }
        break;
    default:
        break;
    }
    return ref;
}

// ---- encoding -------------------------------------------------------------------------------------

std::optional<CRecord> CRecordEncoder::Encode(const CItemBase &item, CRecordError *pError) const
{
    // The steps are: check the block's place and numbers, write fixed bytes and parameters by
    // type, lay the references over them, check the ranges, add the checksum. Clock switches and
    // the operands with a single input set their reference themselves and return early.
    const int nType = item.m_nType;
    const std::string &name = item.m_strName;
    const QString qName = QString::fromStdString(name);
    // A refusal goes through here to get its message. A plain nullopt without one makes
    // BuildProgramImage leave the item out and go on.
    const auto fail = [&](CRecordError error) -> std::optional<CRecord> {
        if (pError)
            *pError = std::move(error);
        return std::nullopt;
    };

    // The reference of an on/off input; nothing, with the error, where the read-back could not
    // name its source again (an analog or high-speed input, an HMI, PWM, shift or link output).
    const auto onOffRef = [&](int nPin) -> std::optional<std::string> {
        const std::string source = SourceName(name, nPin);
        std::string ref = InputRefOf(source);
        // Three spaces, HHH and LLL name no block or point, so IsReadableInputRef refuses them;
        // they are let through here because they stand for an open pin and the two constants.
        if (ref == "   " || ref == "HHH" || ref == "LLL" || IsReadableInputRef(ref))
            return ref;
        if (pError) {
            QString text = platform::LoadResString(IDS_RECORD_SOURCE_UNREADABLE);
            if (text.isEmpty())
                text = QStringLiteral("%1 %2: %3");
            *pError = {IDS_RECORD_SOURCE_UNREADABLE,
                       text.arg(qName, QString::number(nPin), QString::fromStdString(source))};
        }
        return std::nullopt;
    };

    std::optional<Builder> b;
    int nMode = 0;
    int nRefIndex = 0; // the layout the input references follow
    bool bHighSpeed = false;

    const char logic = LogicKind(nType);
    if (logic != 0 || nType == ITEM_TIMER || nType == ITEM_COUNTER || nType == ITEM_RTC ||
        nType == ITEM_ANALOG_COMPARE) {
        // No error here: a block whose name does not start with B is left out of the program and
        // does not stop the build.
        if (!StartsWith(name, "B"))
            return std::nullopt;
        // The controller reads blocks back by their place 01..99: any other name could be written
        // but never read again.
        const bool placeOk = name.size() == 3 && name[1] >= '0' && name[1] <= '9' && name[2] >= '0' &&
                             name[2] <= '9' && name != "B00";
        if (!placeOk)
            return fail(MakeError(IDS_RECORD_BLOCK_NUMBER, qName, qName.mid(1)));
    }
    // A function block's number travels as one character 1..F: 0 or 16 and above would be written
    // as a character the read-back cannot turn into the same number.
    const auto badNumber = [&](int n) { return n < 1 || n > 15; };
    const auto numberFail = [&](int n) { return fail(MakeError(IDS_RECORD_BLOCK_NUMBER, qName, QString::number(n))); };
    if (const auto *pTimer = dynamic_cast<const CTimer *>(&item); pTimer && nType == ITEM_TIMER) {
        if (badNumber(pTimer->m_nNumber))
            return numberFail(pTimer->m_nNumber);
        // The second number is written in mode 6 alone, so in other modes its value does not
        // matter.
        if (pTimer->m_nMode == 6 && badNumber(pTimer->m_nNumber2))
            return numberFail(pTimer->m_nNumber2);
    } else if (const auto *pCounter = dynamic_cast<const CCounter *>(&item); pCounter && nType == ITEM_COUNTER) {
        if (badNumber(pCounter->m_nNumber))
            return numberFail(pCounter->m_nNumber);
    } else if (const auto *pRtc = dynamic_cast<const CRTC *>(&item); pRtc && nType == ITEM_RTC) {
        if (badNumber(pRtc->m_nNumber))
            return numberFail(pRtc->m_nNumber);
    } else if (const auto *pCompare = dynamic_cast<const CAnalogCompare *>(&item);
               pCompare && nType == ITEM_ANALOG_COMPARE) {
        if (badNumber(pCompare->m_nNumber))
            return numberFail(pCompare->m_nNumber);
    }
    if (logic != 0) {
        b.emplace(CMD_DW_LOGIC, name, "DW");
        // A 0 at byte 10 marks a logic record. Timers, counters, clock switches and comparators
        // carry a 1 there, followed by their letter.
        b->Put(10, '0');
        b->Put(11, logic);
        b->Spaces(12, 20);
        nRefIndex = CMD_DW_LOGIC;
    } else if (nType == ITEM_TIMER) {
        const auto &t = dynamic_cast<const CTimer &>(item);
        nMode = t.m_nMode;
        if (nMode != 6) {
            b.emplace(CMD_DW_TIMER, name, "DW");
            b->Put(10, "1T");
            // Modes count from 0 in the model and from 1 in the record, so mode 0 goes out as 1.
            // Time bases are shifted the same way.
            b->Put(12, Digit(nMode + 1));
            b->Put(13, '0');
            b->Put(14, Digit(t.m_nNumber));
            b->Spaces(15, 20);
            b->Put(21, Digit(t.m_nTimeBase1 + 1));
            // A preset of 2.5 with time base 1 becomes 25 and stands at 25..26 of the field
            // 22..26. A read reply has the base at 23 and four digits from 24, so these offsets do
            // not hold for DecodeBlockRecord.
            b->Decimal(22, 5, Scaled(t.m_fPreset1, ScaleOf(t.m_nTimeBase1)));
            nRefIndex = CMD_DW_TIMER;
        } else {
            // This layout holds two timer numbers at 14 and 16 and two presets, each with its time
            // base in front, which leaves one on/off input at 17..19.
            b.emplace(CMD_DW_TIMER2, name, "DW");
            b->Put(10, "1T7");
            b->Put(13, '0');
            b->Put(14, Digit(t.m_nNumber));
            b->Put(15, '0');
            b->Put(16, Digit(t.m_nNumber2));
            b->Spaces(17, 19);
            b->Put(20, Digit(t.m_nTimeBase1 + 1));
            b->Decimal(21, 5, Scaled(t.m_fPreset1, ScaleOf(t.m_nTimeBase1)));
            b->Put(26, Digit(t.m_nTimeBase2 + 1));
            b->Decimal(27, 5, Scaled(t.m_fPreset2, ScaleOf(t.m_nTimeBase2)));
            nRefIndex = CMD_DW_TIMER2;
        }
    } else if (nType == ITEM_COUNTER) {
        const auto &c = dynamic_cast<const CCounter &>(item);
        nMode = c.m_nMode;
        bHighSpeed = true;
        if (nMode != 7) {
            b.emplace(nMode == 6 ? CMD_DW_COUNTER6 : CMD_DW_COUNTER, name, "DW");
            b->Put(10, "1C");
            b->Put(12, Digit(nMode + 1));
            b->Put(13, '0');
            b->Put(14, Digit(c.m_nNumber));
            b->Spaces(15, 23);
            // First character of a high-speed input's reference. For such a source the reference
            // loop fills in the two characters behind it; an ordinary input replaces all three
            // bytes.
            if (nMode == 6)
                b->Put(18, 'I');
            b->Decimal(24, 6, c.m_nPreset);
            nRefIndex = nMode == 6 ? CMD_DW_COUNTER6 : CMD_DW_COUNTER;
        } else {
            b.emplace(CMD_DW_COUNTER7, name, "DW");
            b->Put(10, "1C8");
            b->Put(13, '0');
            b->Put(14, Digit(c.m_nNumber));
            b->Spaces(15, 20);
            b->Put(18, 'I');
            // Hundredths, so 1.5 becomes 150. Pins 3, 4 and 5 can replace this field and the two
            // below, which is why their slots start at the same bytes 21, 26 and 32.
            b->Decimal(21, 5, Scaled(c.m_fFixedTime, 100));
            b->Decimal(26, 6, c.m_nUpper);
            b->Decimal(32, 6, c.m_nLower);
            nRefIndex = CMD_DW_COUNTER7;
        }
    } else if (nType == ITEM_RTC) {
        const auto &r = dynamic_cast<const CRTC &>(item);
        nMode = r.m_nMode;
        b.emplace(CMD_DW_RTC, name, "DW");
        b->Put(10, "1R");
        b->Put(12, Digit(nMode + 1));
        b->Put(13, '0');
        b->Put(14, Digit(r.m_nNumber));
        // Content of the input field for an unwired clock; a reference found further down replaces
        // all three bytes.
        b->Put(15, " 00");
        std::vector<int> twoDigits;
        // Mode 2 holds six two-digit values from 18 on. The other modes hold two weekdays at 19
        // and 21 and the times from 22 on. The range checks may follow the writes, since a failed
        // record is dropped whole.
        if (nMode != 2) {
            b->Put(18, '0');
            b->Put(19, Digit(r.m_nDayFrom));
            b->Put(20, '0');
            b->Put(21, Digit(r.m_nDayTo));
            twoDigits = {r.m_nOnHour, r.m_nOnMinute, r.m_nOffHour, r.m_nOffMinute};
            for (const int day : {r.m_nDayFrom, r.m_nDayTo}) {
                if (day < 0 || day > 6)
                    return fail(MakeError(IDS_RECORD_VALUE_RANGE, qName, QString::number(day)));
            }
            for (const int hour : {r.m_nOnHour, r.m_nOffHour}) {
                if (hour < 0 || hour > 23)
                    return fail(MakeError(IDS_RECORD_VALUE_RANGE, qName, QString::number(hour)));
            }
            for (const int minute : {r.m_nOnMinute, r.m_nOffMinute}) {
                if (minute < 0 || minute > 59)
                    return fail(MakeError(IDS_RECORD_VALUE_RANGE, qName, QString::number(minute)));
            }
        } else {
            // The order of this list is the order of the bytes, both years first, and
            // DecodeBlockRecord reads it back in the same order. Years are kept as text; one with
            // four digits fails the 0..99 check below.
            twoDigits = {std::atoi(r.m_strOnYear.c_str()),
                         std::atoi(r.m_strOffYear.c_str()),
                         r.m_nOnMonth,
                         r.m_nOnDay,
                         r.m_nOffMonth,
                         r.m_nOffDay};
            // A date the controller's calendar does not have would be refused when read back.
            for (const int month : {r.m_nOnMonth, r.m_nOffMonth}) {
                if (month < 1 || month > 12)
                    return fail(MakeError(IDS_RECORD_VALUE_RANGE, qName, QString::number(month)));
            }
            for (const int day : {r.m_nOnDay, r.m_nOffDay}) {
                if (day < 1 || day > 31)
                    return fail(MakeError(IDS_RECORD_VALUE_RANGE, qName, QString::number(day)));
            }
        }
        std::size_t at = nMode != 2 ? 22 : 18;
        for (const int v : twoDigits) {
            if (v < 0 || v > 99)
                return fail(MakeError(IDS_RECORD_VALUE_RANGE, qName, QString::number(v)));
            // Two characters per value: hour 7 and minute 30 are written as 0730, which
            // DecodeBlockRecord reads as one number.
            b->TwoDecimal(at, v);
            at += 2;
        }
        // Whatever pin it is, the clock's one input is named at 15.
        for (const CPinInfo &pin : m_pins) {
            if (pin.IsInput() && pin.m_strOwner == name && !pin.m_strPeer.empty()) {
                const std::optional<std::string> ref = onOffRef(std::atoi(pin.m_strPin.c_str()));
                if (!ref)
                    return std::nullopt;
                b->Put(15, *ref);
            }
        }
        // The input is already in place and SlotOf has no layout for clock switches, so the
        // reference loop is not needed.
        return b->Finish();
    } else if (nType == ITEM_ANALOG_COMPARE) {
        const auto &g = dynamic_cast<const CAnalogCompare &>(item);
        nMode = g.m_nMode;
        b.emplace(CMD_DW_COMPARE, name, "DW");
        b->Put(10, "1G");
        b->Put(12, Digit(nMode + 1));
        b->Put(13, '0');
        b->Put(14, Digit(g.m_nNumber));
        b->Spaces(15, 23);
        // In modes 3 and 4 no pin leads to 21..23, so these bytes keep A01 whatever is wired.
        if (nMode == 3 || nMode == 4)
            b->Put(21, "A01");
        // Two decimal places in four digits: 2.5 becomes 250, while 100 would need five digits and
        // is refused unless a reference replaces it.
        b->Decimal(24, 4, Scaled(g.m_fRef, 100));
        nRefIndex = CMD_DW_COMPARE;
    } else if (nType == ITEM_OUTPUT || nType == ITEM_Y || nType == ITEM_MARKER || nType == ITEM_NMARKER ||
               nType == ITEM_HMI || nType == ITEM_LINK) {
        // The types handled here share the layout up to byte 12: the name, then one input
        // reference that stays blank for an open pin. Coils have nothing more; HMI and link
        // records go on from byte 13.
        const int nIndex = nType == ITEM_HMI ? CMD_OW_HMI : nType == ITEM_LINK ? CMD_OW_LINK : CMD_OW_COIL;
        Builder ow(nIndex, name, "OW");
        ow.Spaces(10, 12);
        for (const CPinInfo &pin : m_pins) {
            if (pin.IsInput() && pin.m_strOwner == name && !pin.m_strPeer.empty()) {
                const std::optional<std::string> ref = onOffRef(std::atoi(pin.m_strPin.c_str()));
                if (!ref)
                    return std::nullopt;
                ow.Put(10, *ref);
            }
        }
        if (nType == ITEM_HMI) {
            const auto &h = dynamic_cast<const CHMI &>(item);
            ow.Put(13, Digit(h.m_nSetting + 1));
            // Cells go out as raw bytes, without a change of character set, and
            // DecodeOperandRecord takes them back the same way.
            for (std::size_t i = 0; i < h.m_cellChar.size(); ++i)
                ow.Put(14 + i, static_cast<char>(h.m_cellChar[i]));
        } else if (nType == ITEM_LINK) {
            const auto &l = dynamic_cast<const CLink &>(item);
            static constexpr char kKinds[] = "IXQYMN";
            // TwoDecimal has no range check of its own, so the address is tested before it is
            // split into digits.
            if (l.m_nAddress < 0 || l.m_nAddress > 99)
                return fail(MakeError(IDS_RECORD_VALUE_RANGE, qName, QString::number(l.m_nAddress)));
            // Byte 13 is the mode, 14 the number of points, 15 the letter of their kind, 17 the
            // first point's number and 18..19 the link address. The L case of DecodeOperandRecord
            // reads the same places.
            ow.Put(13, Digit(l.m_nAddressMode + 1));
            ow.Put(14, Digit(l.m_nParam3));
            ow.Put(15, l.m_nParam1 >= 0 && l.m_nParam1 <= 5 ? kKinds[l.m_nParam1] : '0');
            ow.Put(16, '0');
            ow.Put(17, Digit(l.m_nParam2));
            ow.TwoDecimal(18, l.m_nAddress);
        }
        return ow.Finish();
    } else if (nType == ITEM_PWM) {
        const auto &p = dynamic_cast<const CPWM &>(item);
        b.emplace(CMD_OW_PWM, name, "OW");
        b->Spaces(10, 21);
        // A mode of -1 goes out like mode 0 and is therefore read back as 0.
        b->Put(22, p.m_nMode == -1 ? '1' : Digit(p.m_nMode + 1));
        // Eight steps of ten bytes, five digits for high and five for low: step 0 lies at 23..32,
        // step 7 at 93..102.
        for (std::size_t i = 0; i < 8; ++i) {
            b->Decimal(23 + 10 * i, 5, p.m_nHigh[i]);
            b->Decimal(28 + 10 * i, 5, p.m_nLow[i]);
        }
        nRefIndex = CMD_OW_PWM;
    } else if (nType == ITEM_SHIFT) {
        const auto &s = dynamic_cast<const CShift &>(item);
        b.emplace(CMD_OW_SHIFT, name, "OW");
        b->Spaces(10, 15);
        b->Put(16, s.m_nOutputKind == 0 ? 'Q' : 'Y');
        b->Put(17, Digit(s.m_nOutputCount));
        nRefIndex = CMD_OW_SHIFT;
    } else {
        return std::nullopt;
    }

    // References, pin by pin in list order: where two pins share bytes the later one stands.
    for (const CPinInfo &pin : m_pins) {
        if (!pin.IsInput() || pin.m_strOwner != name || pin.m_strPeer.empty())
            continue;
        const int nPin = std::atoi(pin.m_strPin.c_str());
        const std::optional<Slot> slot = SlotOf(nRefIndex, nMode, nPin);
        if (!slot)
            continue;
        if (slot->bValue) {
            const ValueRef ref = ValueReference(name, nPin);
            if (ref.text.empty())
                continue; // no source a value can be read from: the written value stands
            // Timers and counters have to be in 1..15 to fit their one character. Analog
            // references are exempt from the lower limit, as ValueReference sets no number for
            // them.
            if (ref.nNumber > 15 || (ref.text[0] != 'A' && ref.nNumber < 1))
                return fail(MakeError(IDS_RECORD_REF_NUMBER, qName, QString::number(ref.nNumber)));
            b->Put(slot->at, ref.text);
            // For a timer's slot at 22 this blanks 25 and 26, so no digit of the written preset is
            // left behind the reference. With nSpaces 0 the end lies before the start and nothing
            // is written.
            b->Spaces(slot->at + 3, slot->at + 2 + static_cast<std::size_t>(slot->nSpaces));
            b->Overridden(slot->at);
            continue;
        }
        const std::string source = SourceName(name, nPin);
        if (bHighSpeed && StartsWith(source, "HS")) {
            b->Put(slot->at + 1, source.substr(source.size() - 2));
            continue;
        }
        const std::optional<std::string> ref = onOffRef(nPin);
        if (!ref)
            return std::nullopt;
        b->Put(slot->at, *ref);
    }
    // Checked after the loop, because a preset that a reference has replaced may hold any number
    // and must not stop the record.
    if (const std::optional<long long> bad = b->FirstBadValue())
        return fail(MakeError(IDS_RECORD_VALUE_RANGE, qName, QString::number(*bad)));
    return b->Finish();
}

// ---- decoding --------------------------------------------------------------------------------------

bool IsReadableInputRef(const std::string &ref)
{
    if (ref.size() != 3)
        return false;
    // Blocks have a two-digit decimal place, while points have a 0 and one character 1..F: B12 is
    // block 12, M0A is point 10.
    if (ref[0] == 'B')
        return ref[1] >= '0' && ref[1] <= '9' && ref[2] >= '0' && ref[2] <= '9' && ref != "B00";
    static const std::string kPoints = "IXQYMN";
    return kPoints.find(ref[0]) != std::string::npos && ref[1] == '0' && RecordNumberChar(ref[2]) > 0;
}

// Stops at the first block whose number is above the model's count. Numbers below 1 pass, since
// Encode refuses them, and a mode 6 timer is checked with both of its numbers.
std::optional<CRecordError> CheckNumbersFitModel(const CItemList &items, const CRecordLimits &limits)
{
    for (const auto &p : items) {
        int nCount = 0;
        std::vector<int> numbers;
        if (const auto *pTimer = dynamic_cast<const CTimer *>(p.get()); pTimer && p->m_nType == ITEM_TIMER) {
            nCount = limits.nTimers;
            numbers.push_back(pTimer->m_nNumber);
            if (pTimer->m_nMode == 6)
                numbers.push_back(pTimer->m_nNumber2);
        } else if (const auto *pCounter = dynamic_cast<const CCounter *>(p.get()); pCounter && p->m_nType == ITEM_COUNTER) {
            nCount = limits.nCounters;
            numbers.push_back(pCounter->m_nNumber);
        } else if (const auto *pRtc = dynamic_cast<const CRTC *>(p.get()); pRtc && p->m_nType == ITEM_RTC) {
            nCount = limits.nRtcs;
            numbers.push_back(pRtc->m_nNumber);
        } else if (const auto *pCompare = dynamic_cast<const CAnalogCompare *>(p.get());
                   pCompare && p->m_nType == ITEM_ANALOG_COMPARE) {
            nCount = limits.nComparators;
            numbers.push_back(pCompare->m_nNumber);
        }
        // Only blocks the controller stores; a count of 0 leaves the 1..15 rule to the encoder.
        if (nCount <= 0 || !StartsWith(p->m_strName, "B"))
            continue;
        for (const int n : numbers) {
            if (n > nCount) {
                QString text = platform::LoadResString(IDS_RECORD_NUMBER_OVER_MODEL);
                if (text.isEmpty())
                    text = QStringLiteral("%1 %2 > %3");
                return CRecordError{IDS_RECORD_NUMBER_OVER_MODEL,
                                    text.arg(QString::fromStdString(p->m_strName), QString::number(n),
                                             QString::number(nCount))};
            }
        }
    }
    return std::nullopt;
}

CRecordLimits CRecordLimits::FromTable(const COperandTable &t)
{
    CRecordLimits l;
    l.nTimers = t.m_timers.GetCount();
    l.nCounters = t.m_counters.GetCount();
    l.nRtcs = t.m_rtcs.GetCount();
    l.nComparators = t.m_comparators.GetCount();
    l.nQ = t.Group(KIND_Q).GetCount();
    l.nY = t.Group(KIND_Y).GetCount();
    l.nM = t.Group(KIND_M).GetCount();
    l.nN = t.Group(KIND_N).GetCount();
    l.nH = t.Group(KIND_H).GetCount();
    l.nL = t.Group(KIND_L).GetCount();
    l.nP = t.Group(KIND_P).GetCount();
    l.nS = t.Group(KIND_S).GetCount();
    // The order I, X, Q, Y, M, N has to match kKinds in the link code, because the position of a
    // letter there is the index here.
    l.anLinkPoints = {t.Group(KIND_I).GetCount(), t.Group(KIND_X).GetCount(), l.nQ, l.nY, l.nM, l.nN};
    return l;
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits at [at, at + n): their value; -1 when one of them is not a digit.
long long DigitsAt(const std::string &r, std::size_t at, std::size_t n)
{
    long long v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The end of the reply counts as a non-digit, so a short reply gives -1 and is not read
        // past its end.
        if (at + i >= r.size() || !IsDigit(r[at + i]))
            return -1;
        v = v * 10 + (r[at + i] - '0');
    }
    return v;
}

// Reads the fields of one reply for the two record decoders. It keeps a reference to the reply,
// which therefore has to outlive it, and reports failures through the error pointer if there is
// one.
class Decoder
{
public:
    Decoder(const std::string &reply, CRecordError *pError) : m_r(reply), m_pError(pError) {}

    // Gives false so that callers can return it directly or follow it with nullptr. A later call
    // replaces the message, so the last failure is the one reported.
    bool Fail(const char *what)
    {
        if (m_pError) {
            // The start is capped at the reply's size because substr throws beyond it. Control and
            // non-ASCII bytes are replaced below, so that the message stays readable.
            std::string head = m_r.substr(std::min<std::size_t>(5, m_r.size()), 10);
            for (char &c : head) {
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                    c = '?';
            }
            *m_pError = MakeError(IDS_RECORD_INVALID, QString::fromLatin1(head.c_str()) +
                                                          QStringLiteral(": ") + QString::fromLatin1(what));
        }
        return false;
    }
    // A value field: taken when its first character is a digit (then all must be); a letter first
    // is a reference and leaves the member as it is.
    bool Value(std::size_t at, std::size_t n, const std::function<void(long long)> &take)
    {
        // A field beyond the end of the reply is treated like a reference: no error, and the
        // member keeps its default. The callers' length checks come first for that reason.
        if (at >= m_r.size() || !IsDigit(m_r[at]))
            return true;
        const long long v = DigitsAt(m_r, at, n);
        if (v < 0)
            return Fail("value field");
        take(v);
        return true;
    }
    // For fields that cannot hold a reference: unlike Value it refuses a first character that is
    // not a digit. The lower limit is 0, and a caller that needs a higher one tests the result
    // itself.
    long long Required(std::size_t at, std::size_t n, long long nMax, const char *what)
    {
        const long long v = DigitsAt(m_r, at, n);
        if (v < 0 || v > nMax) {
            Fail(what);
            return -1;
        }
        return v;
    }
    char At(std::size_t i) const { return i < m_r.size() ? m_r[i] : '\0'; }

private:
    const std::string &m_r;
    CRecordError *m_pError;
};

// Enough for types whose record gives no parameters of their own; the others are built where their
// fields are read.
template <class T> std::unique_ptr<CItemBase> Make(const std::string &name, int nInputs)
{
    auto p = std::make_unique<T>();
    p->m_strName = name;
    p->m_nInputCount = nInputs;
    return p;
}

} // namespace

std::unique_ptr<CItemBase> DecodeBlockRecord(const std::string &r, const CRecordLimits &limits,
                                             CRecordError *pError)
{
    // The result has its parameters but not its wires, as the reference bytes are passed over
    // here. The checks run in order: length and command letters, name, class at 10, kind at 11,
    // then mode and number.
    Decoder d(r, pError);
    if (r.size() < 24 || r[5] != 'D' || r[6] != 'R') {
        d.Fail("length");
        return nullptr;
    }
    const long long number = DigitsAt(r, 8, 2);
    if (r[7] != 'B' || number < 1 || number > 99) {
        d.Fail("name");
        return nullptr;
    }
    const std::string name = r.substr(7, 3);
    if (r[10] == '0') {
        static const std::pair<char, std::pair<int, int>> kLogic[] = {
            {'1', {ITEM_AND, 4}},       {'2', {ITEM_AND_EDGE, 4}}, {'3', {ITEM_NAND, 4}},
            {'4', {ITEM_NAND_EDGE, 4}}, {'5', {ITEM_OR, 4}},       {'6', {ITEM_NOR, 4}},
            {'7', {ITEM_XOR, 3}},       {'8', {ITEM_RS, 3}},       {'9', {ITEM_NOT, 2}},
            {'A', {ITEM_PULSE, 2}}};
        for (const auto &[kind, type] : kLogic) {
            if (r[11] != kind)
                continue;
            std::unique_ptr<CItemBase> p;
            switch (type.first) {
            case ITEM_AND:
                p = Make<CAnd>(name, type.second);
                break;
            case ITEM_AND_EDGE:
                p = Make<CAndEdge>(name, type.second);
                break;
            case ITEM_NAND:
                p = Make<CNAnd>(name, type.second);
                break;
            case ITEM_NAND_EDGE:
                p = Make<CNAndEdge>(name, type.second);
                break;
            case ITEM_OR:
                p = Make<COR>(name, type.second);
                break;
            case ITEM_NOR:
                p = Make<CNOR>(name, type.second);
                break;
            case ITEM_XOR:
                p = Make<CXOR>(name, type.second);
                break;
            case ITEM_RS:
                p = Make<CRSTrigger>(name, type.second);
                break;
            case ITEM_NOT:
                p = Make<CNOT>(name, type.second);
                break;
            default:
                p = Make<CPulse>(name, type.second);
                break;
            }
            return p;
        }
        d.Fail("logic kind");
        return nullptr;
    }
    if (r[10] != '1') {
        d.Fail("block class");
        return nullptr;
    }
    const char kind = r[11];
    const char digit = r[12];
    // A character outside 1..F gives 0, which numberOk refuses. The length check at the top covers
    // bytes 12 and 14.
    const int n = RecordNumberChar(r[14]);
    const auto numberOk = [&](int nLimit) {
        // A limit of 0 leaves out the comparison with the model, so numbers up to 15 are accepted.
        if (n < 1 || (nLimit > 0 && n > nLimit)) {
            d.Fail("number");
            return false;
        }
        return true;
    };
    if (kind == 'T') {
        if (digit < '1' || digit > '7' || !numberOk(limits.nTimers) || r.size() < 31)
            return d.Fail("timer"), nullptr;
        auto p = std::make_unique<CTimer>();
        p->m_strName = name;
        p->m_nNumber = n;
        p->m_nMode = digit - '1';
        // Follows the layouts in SlotOf: 4 for modes 0 and 4, whose preset is pin 2, 5 for the
        // modes with a second on/off input, and 6 for mode 6 with its two presets.
        p->m_nInputCount = digit == '1' || digit == '5' ? 4 : digit == '7' ? 6 : 5;
        const auto base = [&](std::size_t at, int &target) {
            if (d.At(at) < '1' || d.At(at) > '4')
                return d.Fail("time base");
            target = d.At(at) - '1';
            return true;
        };
        // Four digits are scaled back by the time base: 0025 with base 1 gives 2.5, with base 0 it
        // gives 0.25.
        const auto preset = [&](std::size_t at, int nBase, float &target) {
            return d.Value(at, 4, [&](long long v) {
                target = static_cast<float>(v) / static_cast<float>(ScaleOf(nBase));
            });
        };
        if (digit != '7') {
            // The base has to be read first, because the scale of the preset is the value just
            // stored; the || keeps that order.
            if (!base(23, p->m_nTimeBase1) || !preset(24, p->m_nTimeBase1, p->m_fPreset1))
                return nullptr;
        } else {
            if (r.size() < 33)
                return d.Fail("length"), nullptr;
            p->m_nNumber2 = RecordNumberChar(r[16]);
            if (p->m_nNumber2 < 1 || (limits.nTimers > 0 && p->m_nNumber2 > limits.nTimers))
                return d.Fail("second number"), nullptr;
            // In mode 6 each base stands directly ahead of its preset: 20 with 21..24, then 25
            // with 26..29.
            if (!base(20, p->m_nTimeBase1) || !preset(21, p->m_nTimeBase1, p->m_fPreset1) ||
                !base(25, p->m_nTimeBase2) || !preset(26, p->m_nTimeBase2, p->m_fPreset2))
                return nullptr;
        }
        return p;
    }
    if (kind == 'C') {
        // The last value field ends at byte 29, or at byte 37 in mode 7, so the minimum length
        // depends on the mode.
        if (digit < '1' || digit > '8' || !numberOk(limits.nCounters) ||
            r.size() < (digit == '8' ? 41u : 33u))
            return d.Fail("counter"), nullptr;
        auto p = std::make_unique<CCounter>();
        p->m_strName = name;
        p->m_nNumber = n;
        p->m_nMode = digit - '1';
        p->m_nInputCount = digit == '8' ? 7 : 6;
        bool ok = true;
        if (digit != '8') {
            ok = d.Value(24, 6, [&](long long v) { p->m_nPreset = static_cast<int>(v); });
        } else {
            // Four digits in hundredths here, where Encode writes five: 0150 gives 1.5. The &&
            // stops at the first bad field, and the block is then dropped.
            ok = d.Value(21, 4, [&](long long v) { p->m_fFixedTime = static_cast<float>(v) / 100.0f; }) &&
                 d.Value(26, 6, [&](long long v) { p->m_nUpper = static_cast<int>(v); }) &&
                 d.Value(32, 6, [&](long long v) { p->m_nLower = static_cast<int>(v); });
        }
        return ok ? std::move(p) : nullptr;
    }
    if (kind == 'R') {
        if (digit < '1' || digit > '3' || !numberOk(limits.nRtcs) || r.size() < 33)
            return d.Fail("clock"), nullptr;
        auto p = std::make_unique<CRTC>();
        p->m_strName = name;
        p->m_nNumber = n;
        p->m_nMode = digit - '1';
        p->m_nInputCount = 2;
        if (digit != '3') {
            const long long from = d.Required(19, 1, 6, "weekday");
            const long long to = d.Required(21, 1, 6, "weekday");
            // Hour and minute are read as one number, 0730 as 730, and split by 100 further down.
            // The limit 2359 alone would let 1275 pass, so the minutes are also tested against 59.
            const long long on = d.Required(22, 4, 2359, "time");
            const long long off = d.Required(26, 4, 2359, "time");
            if (from < 0 || to < 0 || on < 0 || off < 0 || on % 100 > 59 || off % 100 > 59)
                return d.Fail("time"), nullptr;
            p->m_nDayFrom = static_cast<int>(from);
            p->m_nDayTo = static_cast<int>(to);
            p->m_nOnHour = static_cast<int>(on / 100);
            p->m_nOnMinute = static_cast<int>(on % 100);
            p->m_nOffHour = static_cast<int>(off / 100);
            p->m_nOffMinute = static_cast<int>(off % 100);
        } else {
            // Years 00..99, then on month, on day, off month, off day: only dates a calendar has.
            static constexpr long long kMin[6] = {0, 0, 1, 1, 1, 1};
            static constexpr long long kMax[6] = {99, 99, 12, 31, 12, 31};
            long long v[6];
            for (std::size_t i = 0; i < 6; ++i) {
                // Required tests the digits and the upper limit. The lower limit is tested after
                // it and catches a month or day of 00.
                v[i] = d.Required(18 + 2 * i, 2, kMax[i], "date");
                if (v[i] < 0)
                    return nullptr;
                if (v[i] < kMin[i])
                    return d.Fail("date"), nullptr;
            }
            // The text has no leading zero, so 05 becomes 5. Encode reads it with atoi and writes
            // two digits, which gives 05 again.
            p->m_strOnYear = std::to_string(v[0]);
            p->m_strOffYear = std::to_string(v[1]);
            p->m_nOnMonth = static_cast<int>(v[2]);
            p->m_nOnDay = static_cast<int>(v[3]);
            p->m_nOffMonth = static_cast<int>(v[4]);
            p->m_nOffDay = static_cast<int>(v[5]);
        }
        return p;
    }
    if (kind == 'G') {
        if (digit < '1' || digit > '5' || !numberOk(limits.nComparators) || r.size() < 31)
            return d.Fail("comparator"), nullptr;
        auto p = std::make_unique<CAnalogCompare>();
        p->m_strName = name;
        p->m_nNumber = n;
        p->m_nMode = digit - '1';
        p->m_nInputCount = digit <= '3' ? 5 : 4;
        // Hundredths as in Encode: 0250 gives 2.5.
        if (!d.Value(24, 4, [&](long long v) { p->m_fRef = static_cast<float>(v) / 100.0f; }))
            return nullptr;
        return p;
    }
    d.Fail("block kind");
    return nullptr;
}

std::unique_ptr<CItemBase> DecodeOperandRecord(const std::string &r, int nIndex, const CRecordLimits &limits,
                                               CRecordError *pError)
{
    // Null without an error means that the operand is not in use, so a caller has to start with a
    // cleared error and look at it to tell this from a bad reply.
    Decoder d(r, pError);
    char letter = 0;
    int nLimit = 0;
    switch (nIndex) {
    case CMD_OR_Q:
        letter = 'Q', nLimit = limits.nQ;
        break;
    case CMD_OR_Y:
        letter = 'Y', nLimit = limits.nY;
        break;
    case CMD_OR_M:
        letter = 'M', nLimit = limits.nM;
        break;
    case CMD_OR_N:
        letter = 'N', nLimit = limits.nN;
        break;
    case CMD_OR_H:
        letter = 'H', nLimit = limits.nH;
        break;
    case CMD_OR_L:
        letter = 'L', nLimit = limits.nL;
        break;
    case CMD_OR_P:
        letter = 'P', nLimit = limits.nP;
        break;
    case CMD_OR_S:
        letter = 'S', nLimit = limits.nS;
        break;
    default:
        d.Fail("command");
        return nullptr;
    }
    // The code below indexes the reply directly and depends on this check for its length. An index
    // that is no operand read has already been refused by the switch.
    if (r.size() < static_cast<std::size_t>(g_anReplyLen.at(static_cast<std::size_t>(nIndex)))) {
        d.Fail("length");
        return nullptr;
    }
    // A blank first input means unused, except for S, which has a second input at 13 that may be
    // wired alone.
    if (r[10] == ' ' && (letter != 'S' || r[13] == ' '))
        return nullptr; // not in use
    const int n = RecordNumberChar(r[9]);
    if (r[7] != letter || r[8] != '0' || n < 1 || (nLimit > 0 && n > nLimit)) {
        d.Fail("name");
        return nullptr;
    }
    const std::string name = r.substr(7, 3);
    switch (letter) {
    case 'Q':
        return Make<COutput>(name, 2);
    case 'Y':
        return Make<CYOut>(name, 2);
    case 'M':
        return Make<CMarker>(name, 2);
    case 'N':
        return Make<CNMarker>(name, 2);
    case 'H': {
        if (r[13] < '1' || r[13] > '9')
            return d.Fail("setting"), nullptr;
        auto p = std::make_unique<CHMI>();
        p->m_strName = name;
        p->m_nInputCount = 1;
        p->m_nSetting = r[13] - '1';
        for (std::size_t i = 0; i < p->m_cellChar.size(); ++i)
            p->m_cellChar[i] = static_cast<std::uint8_t>(r[14 + i]);
        return p;
    }
    case 'L': {
        static constexpr char kKinds[] = "IXQYMN";
        // The search covers the six letters and not the closing zero of the array, so a zero byte
        // in the reply is not taken for a kind.
        const char *pKind = std::char_traits<char>::find(kKinds, 6, r[15]);
        const int count = r[14] - '0';
        const int start = RecordNumberChar(r[17]);
        const long long address = DigitsAt(r, 18, 2);
        // The last address used is address + count - 1: address 60 with 5 points ends at 64 and
        // passes, with 6 points it ends at 65 and fails.
        if (r[13] < '1' || r[13] > '9' || pKind == nullptr || count < 1 || count > 9 || start < 1 ||
            address < 1 || address + count - 1 > 64)
            return d.Fail("link"), nullptr;
        const int nKind = static_cast<int>(pKind - kKinds);
        const int nPoints = limits.anLinkPoints[static_cast<std::size_t>(nKind)];
        // Start 10 with 4 points needs point 13, which fails on a model with 12 points of that
        // kind. An nPoints of 0 leaves the test out.
        if (nPoints > 0 && start + count - 1 > nPoints)
            return d.Fail("link range"), nullptr;
        auto p = std::make_unique<CLink>();
        p->m_strName = name;
        p->m_nInputCount = 1;
        p->m_nAddressMode = r[13] - '1';
        p->m_nParam3 = count;
        p->m_nParam1 = nKind;
        p->m_nParam2 = start;
        p->m_nAddress = static_cast<int>(address);
        return p;
    }
    case 'P': {
        if (r[22] < '1' || r[22] > '8')
            return d.Fail("mode"), nullptr;
        auto p = std::make_unique<CPWM>();
        p->m_strName = name;
        p->m_nInputCount = 4;
        p->m_nMode = r[22] - '1';
        for (std::size_t i = 0; i < 8; ++i) {
            // Unlike a timer's preset, a step has no slot for a reference, so a non-digit is an
            // error here and not a value to pass over.
            const long long high = DigitsAt(r, 23 + 10 * i, 5);
            const long long low = DigitsAt(r, 28 + 10 * i, 5);
            if (high < 0 || low < 0)
                return d.Fail("step"), nullptr;
            p->m_nHigh[i] = static_cast<int>(high);
            p->m_nLow[i] = static_cast<int>(low);
        }
        return p;
    }
    // S is what remains, since the first switch sets no other letter than the ones handled above
    // and S.
    default: {
        const int count = r[17] - '0';
        if ((r[16] != 'Q' && r[16] != 'Y') || count < 1 || count > 8)
            return d.Fail("shift"), nullptr;
        auto p = std::make_unique<CShift>();
        p->m_strName = name;
        p->m_nInputCount = 2;
        p->m_nOutputKind = r[16] == 'Q' ? 0 : 1;
        p->m_nOutputCount = count;
        return p;
    }
    }
}

// ---- glyphs, analog channels -----------------------------------------------------------------------

char NibbleToHexChar(int v)
{
    v &= 0x0F;
    return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10);
}

// Characters outside 0..9 and A..F, lower case included, count as 0 and are not reported.
int HexCharToNibble(char c)
{
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= '0' && c <= '9')
        return c - '0';
    return 0;
}

// Turns rows into columns. The glyph has two bytes per row with the leftmost point in the top bit;
// the result has two bands of eight rows, one byte per column, with the upper row in bit 0. The
// point at row 3, column 9 is 0x40 in glyph[7] and becomes 0x08 in out[9].
std::string EncodeGlyphHex(const Glyph32 &glyph)
{
    Glyph32 out{};
    for (std::size_t band = 0; band < 2; ++band) {
        for (std::size_t half = 0; half < 2; ++half) {
            for (std::size_t bit = 0; bit < 8; ++bit) {
                const auto mask = static_cast<std::uint8_t>(0x80 >> bit);
                const std::size_t column = 8 * half + bit;
                std::uint8_t &byte = out[16 * band + column];
                for (std::size_t row = 0; row < 8; ++row) {
                    // Shifting before setting means that row 0 enters at bit 7 and has moved down
                    // to bit 0 once row 7 is done.
                    byte = static_cast<std::uint8_t>(byte >> 1);
                    if ((glyph[16 * band + 2 * row + half] & mask) != 0)
                        byte |= 0x80;
                }
            }
        }
    }
    std::string hex;
    hex.reserve(64);
    for (const std::uint8_t b : out) {
        hex += NibbleToHexChar(b >> 4);
        hex += NibbleToHexChar(b & 0x0F);
    }
    return hex;
}

// Undoes EncodeGlyphHex. Text shorter than 64 characters leaves the remaining bytes 0, so that
// part of the glyph comes out blank; characters past 64 are not read.
Glyph32 DecodeGlyphHex(const std::string &hex)
{
    Glyph32 bytes{};
    for (std::size_t i = 0; i < 32 && 2 * i + 1 < hex.size(); ++i)
        bytes[i] =
            static_cast<std::uint8_t>(HexCharToNibble(hex[2 * i]) * 16 + HexCharToNibble(hex[2 * i + 1]));
    Glyph32 glyph{};
    for (std::size_t band = 0; band < 2; ++band) {
        for (std::size_t column = 0; column < 16; ++column) {
            const std::uint8_t byte = bytes[16 * band + column];
            for (std::size_t k = 0; k < 8; ++k) {
                // Bit k is row k of the band, and column / 8 picks the left or right byte of that
                // row: 0x08 in bytes[9] sets 0x40 in glyph[7].
                if ((byte >> k) & 1)
                    glyph[16 * band + 2 * k + column / 8] |= static_cast<std::uint8_t>(1 << (7 - column % 8));
            }
        }
    }
    return glyph;
}

std::string BuildGlyphWrite(int nGlyph, const Glyph32 &glyph)
{
    std::string f = CProtocol::NewRequest(CMD_UW, "UW");
    // Glyphs count from 0 and slots from 5, sent as two hex digits: glyph 0 goes out as 05 and
    // glyph 39, slot 44, as 2C. BuildGlyphRead has to use the same shift.
    const int slot = nGlyph + 5;
    f[7] = CProtocol::HexDigit(slot / 16);
    f[8] = CProtocol::HexDigit(slot % 16);
    // The 64 hex characters replace 64 others, so the frame keeps its length and the checksum its
    // place.
    f.replace(9, 64, EncodeGlyphHex(glyph));
    CProtocol::AppendChecksum(f, g_anRequestLen[CMD_UW]);
    return f;
}

std::string BuildGlyphRead(int nGlyph)
{
    std::string f = CProtocol::NewRequest(CMD_UR, "UR");
    const int slot = nGlyph + 5;
    f[7] = CProtocol::HexDigit(slot / 16);
    f[8] = CProtocol::HexDigit(slot % 16);
    CProtocol::AppendChecksum(f, g_anRequestLen[CMD_UR]);
    return f;
}

std::optional<std::string> BuildAnalogWrite(int nChannel, const std::array<int, 12> &settings,
                                            CRecordError *pError)
{
    // The twelve settings are four gains, four offsets and four sign flags, so channel 1 uses
    // elements 1, 5 and 9. A channel above 3 makes at() throw at the last of these.
    const int gain = settings.at(static_cast<std::size_t>(nChannel));
    const int offset = settings.at(static_cast<std::size_t>(4 + nChannel));
    const int sign = settings.at(static_cast<std::size_t>(8 + nChannel));
    const int magnitude = offset < 0 ? -offset : offset;
    if (gain < 0 || gain > 999 || magnitude > 99) {
        if (pError)
            *pError = MakeError(IDS_RECORD_VALUE_RANGE, QStringLiteral("Ai0%1").arg(nChannel + 1),
                                QString::number(gain < 0 || gain > 999 ? gain : offset));
        return std::nullopt;
    }
    std::string f = CProtocol::BuildAWHeader();
    f[7] = CProtocol::HexDigit(nChannel + 1);
    // Gain 105 with offset -7 and flag 0 fills bytes 8..13 with 105-07.
    f[8] = CProtocol::HexDigit(gain / 100);
    f[9] = CProtocol::HexDigit((gain % 100) / 10);
    f[10] = CProtocol::HexDigit(gain % 10);
    // The sign comes from the flag and not from the offset, whose own sign is dropped above.
    // DecodeAnalogRead sets the two in agreement.
    f[11] = sign != 0 ? '+' : '-';
    f[12] = CProtocol::HexDigit(magnitude / 10);
    f[13] = CProtocol::HexDigit(magnitude % 10);
    CProtocol::AppendChecksum(f, g_anRequestLen[CMD_AW]);
    return f;
}

std::optional<CAnalogChannel> DecodeAnalogRead(const std::string &reply)
{
    // The reply has these fields one byte earlier than the write frame: gain at 7, sign at 10,
    // magnitude at 11.
    const long long gain = DigitsAt(reply, 7, 3);
    const long long magnitude = DigitsAt(reply, 11, 2);
    if (gain < 0 || magnitude < 0)
        return std::nullopt;
    CAnalogChannel c;
    c.nGain = static_cast<int>(gain);
    // Byte 10 is sure to exist here, since the digits at 11 and 12 were found.
    c.nSign = reply[10] == '+' ? 1 : 0;
    c.nOffset = c.nSign ? static_cast<int>(magnitude) : -static_cast<int>(magnitude);
    return c;
}

} // namespace comm

namespace comm {

std::optional<std::vector<CRecord>> BuildProgramImage(const CItemList &items, const CPinList &pins,
                                                      const std::array<Glyph32, 40> &glyphs,
                                                      const std::array<int, 12> &analogSettings,
                                                      int nStationNo, int nPassword, CRecordError *pError)
{
    // The list comes out in a fixed order: blocks as they stand in the item list, operands type by
    // type, 40 glyphs, the station number, four analog channels and the password. That makes 46
    // records besides those of the items.
    const CRecordEncoder encoder(items, pins);
    std::vector<CRecord> records;
    const auto add = [&](const CItemBase &item) {
        // A fresh error for each item: its nStringId stays 0 when Encode merely has no record for
        // the item, and so leaving out is told from refusing.
        CRecordError error;
        std::optional<CRecord> r = encoder.Encode(item, &error);
        if (r)
            records.push_back(std::move(*r));
        else if (error.nStringId != 0) {
            if (pError)
                *pError = std::move(error);
            return false;
        }
        return true;
    };
    for (const auto &p : items) {
        // Most block types are picked by the range ITEM_TIMER..ITEM_NOT, so the numeric order of
        // these ids matters here.
        if (p->m_nType == ITEM_PULSE || p->m_nType == ITEM_RS ||
            (p->m_nType >= ITEM_TIMER && p->m_nType <= ITEM_NOT)) {
            if (!add(*p))
                return std::nullopt;
        }
    }
    static constexpr int kOperandPasses[] = {ITEM_OUTPUT, ITEM_MARKER, ITEM_NMARKER, ITEM_Y,
                                             ITEM_LINK,   ITEM_HMI,    ITEM_PWM,     ITEM_SHIFT};
    // One pass over the whole list per type puts the operands in the order of kOperandPasses,
    // whatever their order in the diagram.
    for (const int nType : kOperandPasses) {
        for (const auto &p : items) {
            if (p->m_nType == nType && !add(*p))
                return std::nullopt;
        }
    }
    for (int i = 0; i < 40; ++i)
        records.push_back({CMD_UW, BuildGlyphWrite(i, glyphs[static_cast<std::size_t>(i)])});
    records.push_back({CMD_IW, CProtocol::BuildIW(nStationNo)});
    for (int c = 0; c < 4; ++c) {
        // BuildAnalogWrite fills the error itself; the records gathered so far are then dropped.
        std::optional<std::string> aw = BuildAnalogWrite(c, analogSettings, pError);
        if (!aw)
            return std::nullopt;
        records.push_back({CMD_AW, std::move(*aw)});
    }
    records.push_back({CMD_PA, CProtocol::BuildPA(nPassword)});
    return records;
}

// Reads the number characters of a record: 9 gives 9, A gives 10, F gives 15. The character 0 and
// everything outside 1..9 and A..F give 0, which the decoders treat as no number.
int RecordNumberChar(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

} // namespace comm
