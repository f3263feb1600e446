/*
 * Builds the request frames for monitoring, live writes and parameter writes, and takes values out
 * of the replies, without touching the line itself. Reads go through Simple, which fills a new
 * frame and closes it with the checksum. Parameter writes go through ParamFrame, which notes what
 * does not fit and yields a record only when nothing was noted. Replies are read at fixed byte
 * positions, for numbers through ReplyDigits, whose -1 for unreadable text the decoders here test.
 * Decoded values go into the block passed in or, for the clock, into globals; nothing here checks
 * that a reply belongs to that block.
 */
#include "comm/LiveRequests.h"

#include "comm/Protocol.h"
#include "model/Blocks.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace comm {

namespace {

char NumberChar(int v)
{
    return CProtocol::HexDigit(v);
}

// Has to be the last step of building: a byte changed afterwards would no longer agree with the
// checksum.
std::string Finish(std::string frame)
{
    CProtocol::AppendChecksum(frame, static_cast<int>(frame.size()));
    return frame;
}

// A request whose data bytes follow the letters directly ("BRT0" + number character ...).
std::string Simple(int nIndex, const std::string &letters)
{
    std::string f = CProtocol::NewRequest(nIndex, letters.substr(0, 2).c_str());
    // The first two letters are already in the frame, so copying starts at index 2, which lands on
    // byte 7. The bound keeps the frame's last three bytes untouched: "BRT0" plus a number
    // character fills bytes 7 and 8.
    for (std::size_t i = 2; i < letters.size() && 5 + i + 3 < f.size(); ++i)
        f[5 + i] = letters[i];
    return Finish(std::move(f));
}

CRecordError MakeError(int nStringId, const QString &a, const QString &b)
{
    QString text = platform::LoadResString(nStringId);
    if (text.isEmpty())
        text = QStringLiteral("%1: %2");
    text = text.arg(a);
    // The second argument is filled in only where the text still has a place for it, since a
    // resource text may name the block alone.
    if (text.contains(QLatin1String("%2")))
        text = text.arg(b);
    return {nStringId, text};
}

// Converts to whole hundredths. The added 0.1 makes up for floats that lie just under their
// decimal value: 0.29f times 100 is about 28.999999, which would be cut to 28, but with 0.1 added
// gives 29. A value that is not finite or is too large becomes -1, which ParamFrame::Decimal
// refuses.
long long Hundredths(float v)
{
    const double scaled = static_cast<double>(v) * 100.0 + 0.1;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e12)
        return -1;
    return static_cast<long long>(std::trunc(scaled));
}

// The "PW" frame being built. Fields that do not fit are remembered and the frame is refused as a
// whole, so no field ever runs into its neighbour.
class ParamFrame
{
public:
    ParamFrame(int nIndex, char kind, int nNumber) : m_nIndex(nIndex)
    {
        m_frame = CProtocol::NewRequest(nIndex, "PW");
        Put(7, std::string{kind, '0', NumberChar(nNumber)});
        // The number is written first and judged here; a bad one does no harm because Finish then
        // returns no record. The optional also marks 0 as bad, as its presence counts and not its
        // value.
        if (nNumber < 1 || nNumber > 15)
            m_badNumber = nNumber;
    }
    // Characters that would reach the last three bytes are left out, so those stay free for the
    // frame's end.
    void Put(std::size_t at, const std::string &text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (at + i + 3 < m_frame.size())
                m_frame[at + i] = text[i];
        }
    }
    // Writes the number right-aligned and leaves the positions before it as NewRequest filled
    // them: 250 in a field of width 5 at byte 10 goes to bytes 12 to 14. A negative number or one
    // with too many digits writes nothing and marks the frame bad.
    void Decimal(std::size_t at, int width, long long value)
    {
        const std::string text = std::to_string(value);
        if (value < 0 || static_cast<int>(text.size()) > width) {
            Bad(value);
            return;
        }
        Put(at + static_cast<std::size_t>(width) - text.size(), text);
    }
    void TwoDecimal(std::size_t at, int value, int nMin, int nMax)
    {
        if (value < nMin || value > nMax) {
            Bad(value);
            return;
        }
        Put(at, std::string{NumberChar(value / 10), NumberChar(value % 10)});
    }
    void Bad(long long value)
    {
        // The first bad value is kept, so the message names the earliest field that failed.
        if (!m_bad)
            m_bad = value;
    }
    // A source the record's reference cannot name (a number beyond one character, an analog
    // input beyond Ai08, a kind letter of no source) refuses the frame.
    void CheckRef(const CRecordEncoder::ValueRef &ref)
    {
        // An empty reference means the pin has no source, which is no error.
        if (ref.text.size() < 3)
            return;
        const char kind = ref.text[0];
        // Analog inputs are judged by the character that goes into the frame, timers and counters
        // by the number itself. Any other kind letter fails.
        const bool ok = kind == 'A' ? ref.text[2] >= '1' && ref.text[2] <= '8'
                                    : (kind == 'T' || kind == 'C') && ref.nNumber >= 1 && ref.nNumber <= 15;
        if (!ok)
            m_badRef = ref.nNumber;
    }
    // A value reference and the spaces after it, or the value when the pin has no source.
    void RefOrValue(const CRecordEncoder::ValueRef &ref, std::size_t at, int nSpaces, int width, long long value)
    {
        if (!ref.text.empty()) {
            CheckRef(ref);
            Put(at, ref.text);
            // Callers pass width minus 3 as nSpaces, so the three-character reference and its
            // spaces cover exactly the field the digits would have used.
            Put(at + 3, std::string(static_cast<std::size_t>(nSpaces), ' '));
            return;
        }
        Decimal(at, width, value);
    }
    // Reports one error, in the order block number, reference, value. pError may be null; the
    // empty result alone tells of the refusal.
    std::optional<CRecord> Finish(const QString &name, CRecordError *pError)
    {
        if (m_badNumber) {
            if (pError)
                *pError = MakeError(IDS_RECORD_BLOCK_NUMBER, name, QString::number(*m_badNumber));
            return std::nullopt;
        }
        if (m_badRef) {
            if (pError)
                *pError = MakeError(IDS_RECORD_REF_NUMBER, name, QString::number(*m_badRef));
            return std::nullopt;
        }
        if (m_bad) {
            if (pError)
                *pError = MakeError(IDS_RECORD_VALUE_RANGE, name, QString::number(*m_bad));
            return std::nullopt;
        }
        CProtocol::AppendChecksum(m_frame, static_cast<int>(m_frame.size()));
        return CRecord{m_nIndex, m_frame};
    }

private:
    int m_nIndex;
    std::string m_frame;
    std::optional<long long> m_bad;
    std::optional<int> m_badRef;
    std::optional<int> m_badNumber;
};

} // namespace

// ---- monitoring reads ---------------------------------------------------------------------------

int AreaReadIndex(char area)
{
    switch (area) {
    case 'B':
        return CMD_CR_B;
    case 'P':
        return CMD_CR_P;
    case 'M':
    case 'N':
    case 'H':
        return CMD_CR_MNH;
    case 'Q':
    case 'L':
    case 'S':
        return CMD_CR_QLS;
    case 'I':
    case 'X':
    case 'Y':
        return CMD_CR_IXY;
    default:
        // This -1 gives an empty frame in BuildAreaRead and a point count of 0 in AreaPointCount.
        return -1;
    }
}

std::string BuildAreaRead(char area)
{
    const int nIndex = AreaReadIndex(area);
    if (nIndex < 0)
        return {};
    return Simple(nIndex, std::string("CR") + area + "FF");
}

std::string BuildTimerValueRead(int nNumber, bool bSecond)
{
    return Simple(bSecond ? CMD_BRT2 : CMD_BRT, std::string("BRT0") + NumberChar(nNumber));
}

std::string BuildCounterValueRead(int nNumber, bool bLong)
{
    return Simple(bLong ? CMD_BRC_LONG : CMD_BRC, std::string("BRC0") + NumberChar(nNumber));
}

std::string BuildAnalogValuesRead()
{
    return Simple(CMD_BRG, "BRG01");
}

std::string BuildPwmStepRead()
{
    return Simple(CMD_BRP, "BRP01");
}

int AreaPointCount(char area)
{
    switch (AreaReadIndex(area)) {
    case CMD_CR_P:
        return 1;
    case CMD_CR_MNH:
        return 15;
    case CMD_CR_QLS:
        return 8;
    case CMD_CR_IXY:
        return 12;
    // Area B ends here too, although it can be read: its reply packs four states into a character
    // and is decoded by DecodeBlockStates.
    default:
        return 0;
    }
}

int AreaPointState(const std::string &reply, char area, int n)
{
    if (n < 1 || n > AreaPointCount(area))
        return -1;
    // Points count from 1 and the first stands at byte 7, so point 12 is byte 18.
    const auto at = static_cast<std::size_t>(6 + n);
    if (at >= reply.size() || reply[at] < '0' || reply[at] > '9')
        return -1;
    return reply[at] - '0';
}

std::array<int, 101> DecodeBlockStates(const std::string &reply)
{
    // Index 0 is unused and stays 0. The 25 characters at bytes 7 to 31 carry four states each,
    // which fills indexes 1 to 100; a short reply leaves the rest at 0.
    std::array<int, 101> states{};
    std::size_t next = 1;
    for (std::size_t i = 7; i <= 31 && i < reply.size(); ++i) {
        const char c = reply[i];
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        // A character that is no hex digit yields no states and does not advance next.
        if (v < 0)
            continue;
        // The lowest bit comes first: '5' at byte 7 sets states 1 and 3 and clears 2 and 4.
        for (int bit = 0; bit < 4 && next < states.size(); ++bit, ++next)
            states[next] = (v >> bit) & 1;
    }
    return states;
}

// Reads exactly n decimal digits. A space, a sign or the end of the reply within them gives -1, so
// a partly readable number is never returned.
long long ReplyDigits(const std::string &reply, std::size_t at, std::size_t n)
{
    long long v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (at + i >= reply.size() || reply[at + i] < '0' || reply[at + i] > '9')
            return -1;
        v = v * 10 + (reply[at + i] - '0');
    }
    return v;
}

std::optional<float> TimerValueOf(const std::string &reply, int nTimeBase)
{
    const long long v = ReplyDigits(reply, 8, 4);
    if (v < 0)
        return std::nullopt;
    // Four digits 1234 mean 12.34 with time base 0, 123.4 with 1, and 1234 with any other.
    const float scale = nTimeBase == 0 ? 0.01f : nTimeBase == 1 ? 0.1f : 1.0f;
    return static_cast<float>(v) * scale;
}

bool ApplyCounterValue(CCounter &counter, const std::string &reply)
{
    const std::size_t etx = reply.find('\x03');
    // The position of the end byte tells the two reply forms apart. With it at byte 15 the count
    // is at bytes 7 to 12; otherwise four more digits stand before it and the count is at 11 to
    // 16.
    const bool bShort = etx == 15;
    const long long count = ReplyDigits(reply, bShort ? 7 : 11, 6);
    if (count < 0)
        return false;
    // Both numbers are read before either is stored, so a failed reply leaves the counter
    // unchanged.
    if (counter.m_nMode == 7 && !bShort) {
        const long long fixed = ReplyDigits(reply, 7, 4);
        if (fixed < 0)
            return false;
        counter.m_fCurFixedTime = static_cast<float>(fixed) * 0.01f;
    }
    counter.m_nLiveCurrent = static_cast<int>(count);
    return true;
}

// ---- the status poll's parameter reads -----------------------------------------------------------

std::vector<CStatusValue> StatusValuesOf(const CItemBase &block)
{
    // The order of the entries is the k that StoreStatusValue expects, so both must change
    // together. The first number of counter and compare entries is the pin BuildParamWrite uses
    // for the same value. The casts are unchecked: m_nType has to match the block's real class.
    switch (block.m_nType) {
    case 20: {
        const int m = static_cast<const CTimer &>(block).m_nMode;
        if (m == 6)
            return {{2, 4, 21, 4}, {3, 4, 26, 4}};
        if (m == 0 || m == 4)
            return {{2, 4, 24, 4}};
        return {{3, 4, 24, 4}};
    }
    case 21:
        if (static_cast<const CCounter &>(block).m_nMode == 7)
            return {{3, 4, 21, 4}, {4, 6, 26, 6}, {5, 6, 32, 6}};
        return {{4, 6, 24, 6}};
    case 23: {
        const int m = static_cast<const CAnalogCompare &>(block).m_nMode;
        return {{m <= 2 ? 4 : 3, 4, 24, 4}};
    }
    default:
        return {};
    }
}

namespace {

float TimeBaseScale(int nBase)
{
    return nBase == 0 ? 0.01f : nBase == 1 ? 0.1f : 1.0f;
}

} // namespace

// Stores nValue without a check, so the caller has to hold back a -1 from ReplyDigits. The k-th
// value is the k-th entry of StatusValuesOf.
void StoreStatusValue(CItemBase &block, std::size_t k, long long nValue)
{
    switch (block.m_nType) {
    case 20: {
        auto &t = static_cast<CTimer &>(block);
        // Only mode 6 lists two values; in the other modes the single one has k 0 and goes to the
        // first preset, whichever pin it belongs to.
        if (k == 0)
            t.m_fPreset1 = static_cast<float>(nValue) * TimeBaseScale(t.m_nTimeBase1);
        else
            t.m_fPreset2 = static_cast<float>(nValue) * TimeBaseScale(t.m_nTimeBase2);
        break;
    }
    case 21: {
        auto &c = static_cast<CCounter &>(block);
        // Outside mode 7 there is one value and k is not looked at. In mode 7 the order is fixed
        // time, upper limit, lower limit.
        if (c.m_nMode != 7)
            c.m_nPreset = static_cast<int>(nValue);
        else if (k == 0)
            c.m_fFixedTime = static_cast<float>(nValue) * 0.01f;
        else if (k == 1)
            c.m_nUpper = static_cast<int>(nValue);
        else
            c.m_nLower = static_cast<int>(nValue);
        break;
    }
    case 23:
        static_cast<CAnalogCompare &>(block).m_fRef = static_cast<float>(nValue) * 0.01f;
        break;
    default:
        break;
    }
}

// Takes the last two characters as the number, so "B07" gives 7; a name that is too short or ends
// otherwise gives -1.
int BlockNumberOfName(const std::string &name)
{
    if (name.size() < 2)
        return -1;
    return static_cast<int>(ReplyDigits(name, name.size() - 2, 2));
}

// ---- live writes ----------------------------------------------------------------------------------

std::string BuildBitWrite(const std::string &name, int nValue)
{
    std::string f = CProtocol::NewRequest(CMD_CW, "CW");
    std::string n = name.substr(0, 3);
    // The name must be exactly three characters: replacing three bytes with fewer would shorten
    // the frame and move the value byte. "M1" goes out as "M1 ".
    n.resize(3, ' ');
    f.replace(7, 3, n);
    f[10] = nValue != 0 ? '1' : '0';
    return Finish(std::move(f));
}

// Builds the write from the values now in the block; source is used for timers only. Unlike the
// status functions it casts by reference with dynamic_cast, which throws when m_nType and the
// class disagree.
std::optional<CRecord> BuildParamWrite(const CRecordEncoder &encoder, const CItemBase &block,
                                       const CParamSource &source, CRecordError *pError)
{
    const QString name = QString::fromStdString(block.m_strName);
    const std::string &owner = block.m_strName;
    switch (block.m_nType) {
    case ITEM_TIMER: {
        const auto &t = dynamic_cast<const CTimer &>(block);
        // A mode 6 timer has two presets under two numbers; pin 3 selects the second, and number
        // and value must come from the same one.
        const bool second = t.m_nMode == 6 && source.nPin == 3;
        ParamFrame f(CMD_PW_TIMER, 'T', second ? t.m_nNumber2 : t.m_nNumber);
        if (source.bSourceFlag == 1) {
            // The editor names the source itself; its number travels as a number character.
            const char letter = source.nSourceType == ITEM_TIMER     ? 'T'
                                : source.nSourceType == ITEM_COUNTER ? 'C'
                                : source.nSourceType == ITEM_AINPUT  ? 'A'
                                                                     : '0';
            CRecordEncoder::ValueRef ref;
            // The clamp only keeps the character conversion in range. The true number goes into
            // nNumber, so timer 20 is still refused by CheckRef and named in the message. The
            // letter '0' for an unknown source type is refused likewise.
            ref.text = std::string{letter, '0', NumberChar(std::clamp(source.nSourceNumber, 0, 35))};
            ref.nNumber = source.nSourceNumber;
            f.RefOrValue(ref, 10, 2, 5, 0);
        } else {
            f.Decimal(10, 5, Hundredths(second ? t.m_fPreset2 : t.m_fPreset1));
        }
        return f.Finish(name, pError);
    }
    case ITEM_COUNTER: {
        const auto &c = dynamic_cast<const CCounter &>(block);
        if (c.m_nMode != 7) {
            ParamFrame f(CMD_PW_COUNTER, 'C', c.m_nNumber);
            f.RefOrValue(encoder.ValueReference(owner, 4), 10, 3, 6, c.m_nPreset);
            return f.Finish(name, pError);
        }
        // Three fields stand side by side at bytes 10, 15 and 21, with widths 5, 6 and 6, so each
        // must keep its width.
        ParamFrame f(CMD_PW_COUNTER7, 'C', c.m_nNumber);
        f.RefOrValue(encoder.ValueReference(owner, 3), 10, 2, 5, Hundredths(c.m_fFixedTime));
        f.RefOrValue(encoder.ValueReference(owner, 4), 15, 3, 6, c.m_nUpper);
        f.RefOrValue(encoder.ValueReference(owner, 5), 21, 3, 6, c.m_nLower);
        return f.Finish(name, pError);
    }
    case ITEM_RTC: {
        const auto &r = dynamic_cast<const CRTC &>(block);
        if (r.m_nMode != 2) {
            ParamFrame f(CMD_PW_RTC, 'R', r.m_nNumber);
            for (const int day : {r.m_nDayFrom, r.m_nDayTo}) {
                if (day < 0 || day > 6)
                    f.Bad(day);
            }
            // The clamp is for the character conversion alone; a day outside 0 to 6 has already
            // marked the frame bad.
            f.Put(10, std::string{NumberChar(std::clamp(r.m_nDayFrom, 0, 6)), NumberChar(std::clamp(r.m_nDayTo, 0, 6))});
            f.TwoDecimal(12, r.m_nOnHour, 0, 23);
            f.TwoDecimal(14, r.m_nOnMinute, 0, 59);
            f.TwoDecimal(16, r.m_nOffHour, 0, 23);
            f.TwoDecimal(18, r.m_nOffMinute, 0, 59);
            return f.Finish(name, pError);
        }
        ParamFrame f(CMD_PW_RTC_DATE, 'R', r.m_nNumber);
        // Both years come first, then month and day of each date. The years are text: one without
        // leading digits counts as 0, and a four-digit year such as 2024 exceeds 99 and is
        // refused.
        f.TwoDecimal(10, std::atoi(r.m_strOnYear.c_str()), 0, 99);
        f.TwoDecimal(12, std::atoi(r.m_strOffYear.c_str()), 0, 99);
        f.TwoDecimal(14, r.m_nOnMonth, 1, 12);
        f.TwoDecimal(16, r.m_nOnDay, 1, 31);
        f.TwoDecimal(18, r.m_nOffMonth, 1, 12);
        f.TwoDecimal(20, r.m_nOffDay, 1, 31);
        return f.Finish(name, pError);
    }
    case ITEM_ANALOG_COMPARE: {
        const auto &g = dynamic_cast<const CAnalogCompare &>(block);
        ParamFrame f(CMD_PW_COMPARE, 'G', g.m_nNumber);
        // Gives the pin's source, or the fallback input when the pin has none, so the field is
        // filled either way.
        const auto refOr = [&](int nPin, const char *fallback) {
            const CRecordEncoder::ValueRef ref = encoder.ValueReference(owner, nPin);
            f.CheckRef(ref);
            return ref.text.empty() ? std::string(fallback) : ref.text;
        };
        f.Put(10, refOr(2, "A01"));
        // Up to mode 2 the block compares two inputs and its reference is on pin 4. In higher
        // modes pin 3 carries the reference, so the second input's field gets the fixed "A02".
        f.Put(13, g.m_nMode <= 2 ? refOr(3, "A02") : std::string("A02"));
        const CRecordEncoder::ValueRef reference = encoder.ValueReference(owner, g.m_nMode <= 2 ? 4 : 3);
        f.RefOrValue(reference, 16, 1, 4, Hundredths(g.m_fRef));
        return f.Finish(name, pError);
    }
    default:
        if (pError)
            *pError = MakeError(IDS_RECORD_INVALID, name, QString());
        return std::nullopt;
    }
}

// ---- the clock --------------------------------------------------------------------------------------

bool TakeClockReply(const std::string &reply)
{
    bool all = true;
    // Each field is stored on its own: one that is unreadable or out of range keeps its old global
    // and makes the result false, while the others are still updated. The -1 of ReplyDigits lies
    // below every minimum used here, so it needs no test of its own.
    const auto take = [&](std::size_t at, std::size_t n, int nMin, int nMax, int &target) {
        const long long v = ReplyDigits(reply, at, n);
        if (v >= nMin && v <= nMax)
            target = static_cast<int>(v);
        else
            all = false;
    };
    take(8, 1, 0, 6, g_nClockWeekday);
    take(9, 2, 0, 23, g_nClockHour);
    take(11, 2, 0, 59, g_nClockMinute);
    // Bytes 13 and 14 are not read. The day is held to 31 whatever the month.
    take(15, 2, 0, 99, g_nClockYear);
    // No calendar has a month 0 or a day 0: the clock dialog and the panel's calendar would index
    // their month tables with them.
    take(17, 2, 1, 12, g_nClockMonth);
    take(19, 2, 1, 31, g_nClockDay);
    return all;
}

} // namespace comm
