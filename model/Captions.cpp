#include "model/Blocks.h"
#include "platform/Numbers.h"
#include "res/resource.h"

#include <cstdarg>
#include <cstdio>

namespace {

// printf into a std::string, as the captions are specified in C formats.
std::string Format(const char *format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(n));
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// "%4.<decimals>f" of a value, with a point on every desktop.
std::string Fixed(float value, int nDecimals)
{
    return platform::FixedText(static_cast<double>(value), nDecimals, 4);
}

// A time in the format its time base selects: two, one or no decimals.
std::string FormatTime(const char *label, int nTimeBase, float value)
{
    return label + Fixed(value, nTimeBase == 0 ? 2 : nTimeBase == 1 ? 1 : 0);
}

const char *DayName(int nDay)
{
    static const char *const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    return nDay >= 0 && nDay <= 6 ? kDays[nDay] : "";
}

} // namespace

std::string CAinput::Caption() const
{
    return "value:" + Fixed(m_fValue, 2);
}

std::string CHSInput::Caption() const
{
    return Format("%s%d", "Value:", m_nValue) + "\n";
}

std::string CPWM::Caption() const
{
    std::string text = Format("%s%d", "Mode:", m_nMode + 1) + "\n";
    if (m_nMode >= 0 && m_nMode <= 7) {
        const auto step = static_cast<std::size_t>(m_nMode);
        text += Format("%s%d %s%d", "T:", m_nLow[step], "t:", m_nHigh[step]);
    }
    return text;
}

std::string CTimer::Caption() const
{
    std::string text = Format("%s%d", "mode: ", m_nMode + 1) + "\n";
    text += Format("Timer: %d", m_nNumber) + "\n";
    text += FormatTime("Cur Value1: ", m_nTimeBase1, m_fCurrent1) + "\n";
    text += FormatTime("Pre Value1: ", m_nTimeBase1, m_fPreset1) + "\n";
    if (m_nMode == 6) {
        text += Format("Timer:%d", m_nNumber2) + "\n";
        text += FormatTime("Cur Value2: ", m_nTimeBase2, m_fCurrent2) + "\n";
        text += FormatTime("Pre Value2: ", m_nTimeBase2, m_fPreset2) + "\n";
    }
    return text;
}

std::string CCounter::Caption()
{
    std::string text = Format("%s%d", "mode: ", m_nMode + 1) + "\n";
    text += Format("Counter: %d", m_nNumber) + "\n";
    if (m_nMode == 7) {
        text += "Fixed Time: " + Fixed(m_fFixedTime, 2) + "\n";
        text += Format("%s%d", "Upper: ", m_nUpper) + "\n";
        text += Format("%s%d", "Lower: ", m_nLower) + "\n";
        if (m_bStateAlt || m_bShowCurrent) {
            if (!(m_fFixedTime > 0.0f) || !(m_fCurFixedTime > 0.0f))
                m_fCurFixedTime = 0.0f;
            text += "Cur Fixed Time: " + Fixed(m_fCurFixedTime, 2) + "\n";
            text += Format("%s%d", "Cur Value: ", m_nCurrent) + "\n";
        }
    } else {
        text += Format("%s%d", "Cur Value: ", m_nCurrent) + "\n";
        text += Format("%s%d", "Pre Value: ", m_nPreset) + "\n";
    }
    return text;
}

std::string CRTC::Caption() const
{
    std::string text = Format("%s%d", "mode: ", m_nMode + 1) + "\n";
    text += Format("RTC: %d", m_nNumber) + "\n";
    if (m_nMode == 2) {
        text += Format("%s%s.%d.%d", "On : ", m_strOnYear.c_str(), m_nOnMonth, m_nOnDay) + "\n";
        text += Format("%s%s.%d.%d", "Off: ", m_strOffYear.c_str(), m_nOffMonth, m_nOffDay) + "\n";
    } else {
        text += Format("%s -> %s", DayName(m_nDayFrom), DayName(m_nDayTo)) + "\n";
        text += Format("%s%d:%d", "On : ", m_nOnHour, m_nOnMinute) + "\n";
        text += Format("%s%d:%d", "Off: ", m_nOffHour, m_nOffMinute) + "\n";
    }
    return text;
}

std::string CAnalogCompare::Caption() const
{
    std::string text = Format("%s%d", "mode: ", m_nMode + 1) + "\n";
    text += Format("Analog: %d", m_nNumber) + "\n";
    text += "Cur Value1: " + Fixed(m_fValue1, 2) + "\n";
    if (m_nMode >= 0 && m_nMode <= 2)
        text += "Cur Value2: " + Fixed(m_fValue2, 2) + "\n";
    text += "Ref Value: " + Fixed(m_fRef, 2) + "\n";
    return text;
}

int CTimer::PictureIdFor() const
{
    if (m_nMode == 0 || m_nMode == 4)
        return PictureByState(m_nState, m_bStateAlt, IDB_TIMER_A_OFF, IDB_TIMER_A_ON, IDB_TIMER_A_ALT);
    if (m_nMode == 6)
        return PictureByState(m_nState, m_bStateAlt, IDB_TIMER_6_OFF, IDB_TIMER_6_ON, IDB_TIMER_6_ALT);
    return PictureByState(m_nState, m_bStateAlt, IDB_TIMER_B_OFF, IDB_TIMER_B_ON, IDB_TIMER_B_ALT);
}

int CCounter::PictureIdFor() const
{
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
    return 0;
}

int CSplitBlock::PictureIdFor() const
{
    if (m_nValue == 0)
        return PictureByState(m_nState, m_bStateAlt, IDB_SPLIT0_OFF, IDB_SPLIT0_ON, IDB_SPLIT0_ALT);
    if (m_nValue == 1)
        return PictureByState(m_nState, m_bStateAlt, IDB_SPLIT1_OFF, IDB_SPLIT1_ON, IDB_SPLIT1_ALT);
    return 0;
}
