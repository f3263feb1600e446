/*
 * Produces the info text of a block and picks the picture that fits its mode. A caption is put
 * together line by line from a label, looked up by resource id with an English fallback, and a
 * formatted number; the helpers above the methods do both. Values that change in a run come from
 * the Shown methods of the block, which choose between its own value and that of the run or the
 * controller, while presets and limits are the block's settings. The PictureIdFor methods choose a
 * set of three pictures by mode and leave the choice within the set to PictureByState.
 */
#include "model/Blocks.h"
#include "platform/CodePage.h"
#include "platform/Numbers.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <cstdarg>
#include <cstdio>

namespace {

// printf into a std::string, as the captions are specified in C formats.
std::string Format(const char *format, ...)
{
    // Most texts fit this buffer; vsnprintf returns the length the whole text needs, so a longer
    // one is noticed and formatted again at its full size.
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative result reports a formatting error and gives an empty text.
    if (n < 0)
        return {};
    // The terminator needs a place too: 255 characters still fit, 256 take the second pass.
    if (static_cast<std::size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(n));
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    // The first pass has used up the argument list, so it must be started anew before it is read
    // again.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // Removes the extra character that was reserved for the terminator.
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// A label of the info texts in the language in use, in the project's code page; the English
// text when the library in use has none.
std::string Label(int nId, const char *english)
{
    const QString text = platform::LoadResString(nId);
    return text.isEmpty() ? std::string(english) : platform::FromUnicode(text);
}

// "%4.<decimals>f" of a value, with a point on every desktop.
std::string Fixed(float value, int nDecimals)
{
    return platform::FixedText(static_cast<double>(value), nDecimals, 4);
}

// A time in the format its time base selects: two, one or no decimals.
std::string FormatTime(const std::string &label, int nTimeBase, float value)
{
    // The time base sets just the number of decimals and does not scale the value: 2.5 reads
    // "2.50" with base 0 and " 2.5" with base 1, and 3 reads "   3" with any other base.
    return label + Fixed(value, nTimeBase == 0 ? 2 : nTimeBase == 1 ? 1 : 0);
}

std::string Labelled(int nId, const char *english, int value)
{
    // The label is a temporary that lives until the end of the full expression, so its c_str()
    // stays valid during the call.
    return Format("%s%d", Label(nId, english).c_str(), value);
}

// The type of the argument picks the overload: an int prints plainly, a float with two decimals.
// Changing the type of a field therefore changes its caption, and a double would be ambiguous.
std::string Labelled(int nId, const char *english, float value)
{
    return Label(nId, english) + Fixed(value, 2);
}

// Modes are stored from 0 but shown from 1: stored mode 6 appears as 7. The mode tests in the
// captions use the stored number.
std::string ModeLine(int nMode)
{
    return Labelled(IDS_INFO_MODE, "Mode: ", nMode + 1) + "\n";
}

const char *DayName(int nDay)
{
    static const char *const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    // A day outside 0..6 gives an empty text instead of reading past the table.
    return nDay >= 0 && nDay <= 6 ? kDays[nDay] : "";
}

} // namespace

std::string CAinput::Caption() const
{
    // While the diagram runs the block shows the value the run gives it, and its own value again
    // after the run.
    return Labelled(IDS_INFO_VALUE, "Value:", ShownValue());
}

// The run value replaces the block's own one by m_bStateAlt alone; m_bShowCurrent, which also
// switches the analog input, has no effect here.
std::string CHSInput::Caption() const
{
    return Labelled(IDS_INFO_VALUE, "Value:", ShownValue()) + "\n";
}

std::string CPWM::Caption() const
{
    std::string text = ModeLine(m_nMode);
    // The mode doubles as index into the eight steps, so any other number leaves just the mode
    // line. A new block reads "T:1 t:0" on its second line.
    if (m_nMode >= 0 && m_nMode <= 7) {
        const auto step = static_cast<std::size_t>(m_nMode);
        text += Format("%s%d %s%d", "T:", m_nLow[step], "t:", m_nHigh[step]);
    }
    return text;
}

std::string CTimer::Caption() const
{
    std::string text = ModeLine(m_nMode);
    text += Labelled(IDS_INFO_TIMER, "Timer: ", m_nNumber) + "\n";
    text += FormatTime(Label(IDS_INFO_CUR_VALUE1, "Cur Value1: "), m_nTimeBase1, ShownCurrent1()) + "\n";
    text += FormatTime(Label(IDS_INFO_PRE_VALUE1, "Pre Value1: "), m_nTimeBase1, m_fPreset1) + "\n";
    // Mode 6 runs two times, so the second one follows with its own number and time base.
    if (m_nMode == 6) {
        text += Labelled(IDS_INFO_TIMER, "Timer: ", m_nNumber2) + "\n";
        text += FormatTime(Label(IDS_INFO_CUR_VALUE2, "Cur Value2: "), m_nTimeBase2, ShownCurrent2()) + "\n";
        text += FormatTime(Label(IDS_INFO_PRE_VALUE2, "Pre Value2: "), m_nTimeBase2, m_fPreset2) + "\n";
    }
    return text;
}

std::string CCounter::Caption()
{
    std::string text = ModeLine(m_nMode);
    text += Labelled(IDS_INFO_COUNTER, "Counter: ", m_nNumber) + "\n";
    if (m_nMode == 7) {
        text += Labelled(IDS_INFO_FIXED_TIME, "Fixed Time: ", m_fFixedTime) + "\n";
        text += Labelled(IDS_INFO_UPPER, "Upper: ", m_nUpper) + "\n";
        text += Labelled(IDS_INFO_LOWER, "Lower: ", m_nLower) + "\n";
        // Current values of mode 7 appear only in a run or online, whereas the other modes show
        // their count at all times.
        if (m_bStateAlt || m_bShowCurrent) {
            // Written as negated comparisons so that NaN is cleared as well as zero and negative
            // values. With a fixed time of 0, a current one of 1.2 becomes 0. This write to the
            // member is why the method is not const.
            if (!(m_fFixedTime > 0.0f) || !(m_fCurFixedTime > 0.0f))
                m_fCurFixedTime = 0.0f;
            text += Labelled(IDS_INFO_CUR_FIXED_TIME, "Cur Fixed Time: ", m_fCurFixedTime) + "\n";
            text += Labelled(IDS_INFO_CUR_VALUE, "Cur Value: ", ShownCurrent()) + "\n";
        }
    } else {
        text += Labelled(IDS_INFO_CUR_VALUE, "Cur Value: ", ShownCurrent()) + "\n";
        text += Labelled(IDS_INFO_PRE_VALUE, "Pre Value: ", m_nPreset) + "\n";
    }
    return text;
}

std::string CRTC::Caption() const
{
    std::string text = ModeLine(m_nMode);
    text += Labelled(IDS_INFO_RTC, "RTC: ", m_nNumber) + "\n";
    const std::string on = Label(IDS_INFO_ON, "On : ");
    const std::string off = Label(IDS_INFO_OFF, "Off: ");
    if (m_nMode == 2) {
        // The year is kept as text, so its leading zero survives: the construction values give
        // "03.1.1".
        text += Format("%s%s.%d.%d", on.c_str(), m_strOnYear.c_str(), m_nOnMonth, m_nOnDay) + "\n";
        text += Format("%s%s.%d.%d", off.c_str(), m_strOffYear.c_str(), m_nOffMonth, m_nOffDay) + "\n";
    } else {
        text += Format("%s -> %s", DayName(m_nDayFrom), DayName(m_nDayTo)) + "\n";
        text += Format("%s%d:%d", on.c_str(), m_nOnHour, m_nOnMinute) + "\n";
        text += Format("%s%d:%d", off.c_str(), m_nOffHour, m_nOffMinute) + "\n";
    }
    return text;
}

std::string CAnalogCompare::Caption() const
{
    std::string text = ModeLine(m_nMode);
    text += Labelled(IDS_INFO_ANALOG, "Analog: ", m_nNumber) + "\n";
    text += Labelled(IDS_INFO_CUR_VALUE1, "Cur Value1: ", ShownValue1()) + "\n";
    // Modes 0 to 2 compare two values; the higher ones have a single value against the reference.
    if (m_nMode >= 0 && m_nMode <= 2)
        text += Labelled(IDS_INFO_CUR_VALUE2, "Cur Value2: ", ShownValue2()) + "\n";
    text += Labelled(IDS_INFO_REF_VALUE, "Ref Value: ", m_fRef) + "\n";
    return text;
}

int CTimer::PictureIdFor() const
{
    // The sets follow the pin layout that the connection rules use: the value input is pin 2 in
    // modes 0 and 4, pins 2 and 3 in mode 6, and pin 3 otherwise.
    if (m_nMode == 0 || m_nMode == 4)
        return PictureByState(m_nState, m_bStateAlt, IDB_TIMER_A_OFF, IDB_TIMER_A_ON, IDB_TIMER_A_ALT);
    if (m_nMode == 6)
        return PictureByState(m_nState, m_bStateAlt, IDB_TIMER_6_OFF, IDB_TIMER_6_ON, IDB_TIMER_6_ALT);
    return PictureByState(m_nState, m_bStateAlt, IDB_TIMER_B_OFF, IDB_TIMER_B_ON, IDB_TIMER_B_ALT);
}

int CCounter::PictureIdFor() const
{
    // Mode 7 has value inputs at pins 3, 4 and 5, the other modes at pin 4 alone, hence a set of
    // its own.
    if (m_nMode == 7)
        return PictureByState(m_nState, m_bStateAlt, IDB_COUNTER_7_OFF, IDB_COUNTER_7_ON, IDB_COUNTER_7_ALT);
    return PictureByState(m_nState, m_bStateAlt, IDB_COUNTER_OFF, IDB_COUNTER_ON, IDB_COUNTER_ALT);
}

int CAnalogCompare::PictureIdFor() const
{
    if (m_nMode >= 0 && m_nMode <= 2)
        return PictureByState(m_nState, m_bStateAlt, IDB_COMPARE_A_OFF, IDB_COMPARE_A_ON, IDB_COMPARE_A_ALT);
    if (m_nMode == 3 || m_nMode == 4)
        return PictureByState(m_nState, m_bStateAlt, IDB_COMPARE_B_OFF, IDB_COMPARE_B_ON, IDB_COMPARE_B_ALT);
    // Modes outside 0..4 have no picture, and 0 stands for that.
    return 0;
}

int CSplitBlock::PictureIdFor() const
{
    if (m_nValue == 0)
        return PictureByState(m_nState, m_bStateAlt, IDB_SPLIT0_OFF, IDB_SPLIT0_ON, IDB_SPLIT0_ALT);
    if (m_nValue == 1)
        return PictureByState(m_nState, m_bStateAlt, IDB_SPLIT1_OFF, IDB_SPLIT1_ON, IDB_SPLIT1_ALT);
    // A value other than 0 or 1 names neither half and gives no picture id.
    return 0;
}
