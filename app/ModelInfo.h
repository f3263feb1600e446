#pragma once
#include <memory>
#include <string>

// One controller model of the catalogue: its name and its sixteen capacity counts.
class CModelInfo
{
public:
    virtual ~CModelInfo() = default;

    // A new record with the same name and counts; the catalogue index is not copied.
    std::unique_ptr<CModelInfo> Clone() const
    {
        auto copy = std::make_unique<CModelInfo>(*this);
        copy->m_nIndex = 0;
        return copy;
    }

    std::string m_strName;          // "Mode"
    int m_nInputs = 0;              // "Input"
    int m_nAnalogInputs = 0;        // "Analog input"
    int m_nOutputs = 0;             // "Output"
    int m_nX = 0;                   // "X"
    int m_nY = 0;                   // "Y"
    int m_nL = 0;                   // "L"
    int m_nH = 0;                   // "H"
    int m_nMarkers = 0;             // "Marker"
    int m_nNMarkers = 0;            // "N Marker"
    int m_nPwm = 0;                 // "PWM"
    int m_nShift = 0;               // "Shift"
    int m_nRtc = 0;                 // "RTC"
    int m_nTimers = 0;              // "Timer"
    int m_nCounters = 0;            // "Counter"
    int m_nAnalogComparators = 0;   // "Comparator Analog"
    int m_nFastInputs = 0;          // "1KHz Input"
    int m_nIndex = 0;               // position in the catalogue
};
