// Rules of the blocks that keep time, count, follow the clock or compare values, and the
// preparation that puts their parameters (or the values wired to their parameter inputs) in effect
// for a step.
#include "sim/Simulator.h"

#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "model/ItemType.h"
#include "model/OperandTable.h"

#include <cmath>
#include <cstdlib>

namespace {

// Presets are single-precision: 0.4 s is stored a little above four tenths. Elapsed time and
// presets are therefore compared in whole tenths of the time base's unit, so that every preset
// switches at the step it names rather than one step later. A preset with hundredths is due at
// the first whole tenth that is not below it (1.23 s at 1.3 s, never at 1.2 s); the margin of
// half a hundredth only absorbs the float's representation error.
long long PresetTenths(double preset)
{
    return static_cast<long long>(std::ceil(preset * 10.0 - 0.05));
}

long long ElapsedTenths(int nElapsed, int nBase)
{
    return nBase == 3 ? static_cast<long long>(CSimulator::ScaleTimerValue(nElapsed, 3)) * 10 : nElapsed;
}

} // namespace

int CSimulator::FindPin(const std::string &name, int nPin, int nWidth)
{
    // Also asked from outside a step (the online polls), when the diagram may have changed since
    // the lookups were last built (a program read): lookups of another diagram would point past
    // this one's lists.
    if (m_nIndexDepth == 0)
        BuildIndex();
    const int nItem = IndexOf(name);
    CPinInfo *pInput = nItem >= 0 ? InputPin(nItem, nPin) : nullptr;
    if (pInput == nullptr || pInput->m_nPeerPin == 0 || pInput->m_strPeer.empty())
        return -1;
    // A source reached through a junction pair gives its own value.
    const CSource source = ResolveSource(*pInput);
    CItemBase *pSource = source.pItem;
    if (pSource == nullptr)
        return -1;
    switch (pSource->m_nType) {
    case ITEM_AINPUT: {
        const int nChannel = diagram::AnalogChannelOf(*pSource);
        if (nChannel < 1 || nChannel > static_cast<int>(m_fAnalogIn.size()))
            return -1;
        return diagram::AnalogFieldValue(m_fAnalogIn[static_cast<std::size_t>(nChannel - 1)]);
    }
    case ITEM_COUNTER: {
        const auto *pCounter = dynamic_cast<const CCounter *>(pSource);
        return pCounter == nullptr ? -1 : diagram::CounterFieldValue(*pCounter, nWidth);
    }
    case ITEM_TIMER: {
        const auto *pTimer = dynamic_cast<const CTimer *>(pSource);
        const CPinInfo *pOut = OutputPinById(pSource->m_strName, source.nPinId);
        if (pTimer == nullptr || pOut == nullptr)
            return -1;
        return diagram::TimerFieldValue(*pTimer, *pOut);
    }
    default:
        return -1;
    }
}

void CSimulator::PrepareTimedBlock(CItemBase &item)
{
    const auto wired = [this](const std::string &owner, int nPin, int nWidth) {
        return FindPin(owner, nPin, nWidth);
    };
    if (auto *pTimer = dynamic_cast<CTimer *>(&item)) {
        // The evaluator runs a second time only in mode 6.
        diagram::ApplyWiredTimes(*pTimer, pTimer->m_nMode == 6, wired);
    } else {
        diagram::ApplyWiredParameters(item, wired);
    }
}

int CSimulator::TimerRule(int nItem)
{
    auto *pTimer = dynamic_cast<CTimer *>(m_diagram.m_items[nItem]);
    if (pTimer == nullptr)
        return 0;
    CTimer &t = *pTimer;
    const int nMode = t.m_nMode;
    const bool bResetInput = nMode == 1 || nMode == 2 || nMode == 3 || nMode == 5;
    const CInputRead in1 = ReadInput(nItem, 1, 0, 0, true);
    const CInputRead in2 = bResetInput ? ReadInput(nItem, 2, 0, 0, true) : CInputRead{};
    const bool on1 = in1.nValue != 0;
    const bool on2 = in2.nValue != 0;
    const bool rise1 = in1.nPrev == 0 && on1;
    const bool fall1 = in1.nPrev != 0 && !on1;
    const bool rise2 = in2.nPrev == 0 && on2;

    const long double e = ScaleTimerValue(t.m_nElapsed, t.m_nTimeBase1);
    const float p = t.m_fRunPreset1;
    const long long eT = ElapsedTenths(t.m_nElapsed, t.m_nTimeBase1);
    const long long pT = PresetTenths(p);
    const bool reached = eT >= pT;
    // Shown time never passes the preset; it reaches it exactly at the step the preset is due.
    t.m_fCurrent1 = reached ? p : static_cast<float>(e);

    int q = 0;
    const auto finish = [&] {
        q = 1;
        t.m_bRunning = 0;
        t.m_fCurrent1 = t.m_fRunPreset1;
    };
    const auto stopAndClear = [&] {
        q = 0;
        t.m_bRunning = 0;
        t.m_nElapsed = 0;
        t.m_fCurrent1 = 0.0f;
    };

    switch (nMode) {
    case 0:
        t.m_bRunning = on1 && !reached ? 1 : 0;
        if (on1) {
            if (reached)
                finish();
        } else {
            t.m_nElapsed = 0;
        }
        break;
    case 1:
        if (on2) {
            t.m_bRunning = 0;
            t.m_nElapsed = 0;
        } else {
            t.m_bRunning = on1 ? 1 : 0;
        }
        if (reached && on1 && !on2)
            finish();
        break;
    case 2:
    case 3:
        if (rise1 || rise2) {
            t.m_nElapsed = 0;
            t.m_bRunning = 0;
        }
        if (nMode == 2 && on1) {
            q = on2 ? 0 : 1;
            break;
        }
        if (fall1 && !on2)
            t.m_bRunning = 1;
        if (t.m_bRunning && !reached)
            q = 1;
        else
            stopAndClear();
        break;
    case 4:
        if (rise1) {
            t.m_bRunning = 1;
            t.m_nPrevState = 1;
        } else if (fall1) {
            t.m_bRunning = 0;
            t.m_nElapsed = 0;
            t.m_nPrevState = 0;
        }
        q = t.m_nPrevState;
        if (on1 && reached) {
            q = t.m_nPrevState == 0 ? 1 : 0;
            t.m_nElapsed = 0;
            t.m_fCurrent1 = t.m_fRunPreset1;
        }
        break;
    case 5:
        if (on2) {
            q = 0;
            t.m_bRunning = 0;
            t.m_nElapsed = 0;
            break;
        }
        if (on1 && !t.m_bRunning) {
            t.m_bRunning = 1;
            t.m_nPrevState = 1;
        }
        q = t.m_nPrevState;
        if (t.m_bRunning && reached) {
            q = t.m_nPrevState == 0 ? 1 : 0;
            t.m_nElapsed = 0;
            t.m_fCurrent1 = t.m_fRunPreset1;
        }
        break;
    case 6: {
        const long double e2 = ScaleTimerValue(t.m_nElapsed2, t.m_nTimeBase2);
        const float p2 = t.m_fRunPreset2;
        t.m_fCurrent2 =
            ElapsedTenths(t.m_nElapsed2, t.m_nTimeBase2) >= PresetTenths(p2) ? p2 : static_cast<float>(e2);
        if (rise1) {
            t.m_bRunning = 1;
            t.m_bRunning2 = 0;
        } else if (fall1) {
            t.m_nElapsed = t.m_nElapsed2 = 0;
            t.m_bRunning = t.m_bRunning2 = 0;
            break;
        } else if (!on1) {
            break;
        }
        q = t.m_nPrevState;
        // The controller cannot time below half a second; a preset of 0.01 s, stored a little
        // below 0.01, counts as none.
        double onTime = p;
        double offTime = p2;
        if (p < 0.01)
            q = 0;
        else if (p < 0.4)
            onTime = 0.5;
        if (p2 > 0.01 && p2 < 0.4)
            offTime = 0.5;
        if (t.m_bRunning) {
            if (ElapsedTenths(t.m_nElapsed, t.m_nTimeBase1) < PresetTenths(onTime)) {
                q = 1;
            } else {
                t.m_nElapsed2 = 0;
                t.m_bRunning = 0;
                t.m_bRunning2 = 1;
                t.m_fCurrent1 = t.m_fRunPreset1;
            }
        } else if (t.m_bRunning2) {
            if (ElapsedTenths(t.m_nElapsed2, t.m_nTimeBase2) < PresetTenths(offTime)) {
                q = 0;
            } else {
                t.m_nElapsed = t.m_nElapsed2 = 0;
                t.m_bRunning = 1;
                t.m_bRunning2 = 0;
                t.m_fCurrent2 = t.m_fRunPreset2;
            }
        }
        break;
    }
    default:
        break;
    }
    return q;
}

int CSimulator::CounterRule(int nItem)
{
    auto *pCounter = dynamic_cast<CCounter *>(m_diagram.m_items[nItem]);
    if (pCounter == nullptr)
        return 0;
    CCounter &c = *pCounter;
    const int nMode = c.m_nMode;
    const CInputRead in1 = ReadInput(nItem, 1, 0, 0, true);
    // The enable's previous level is the pin's own, connected or not.
    CPinInfo *pPin2 = InputPin(nItem, 2);
    CInputRead in2 = Read(pPin2, 0, 0, true);
    if (pPin2 != nullptr)
        in2.nPrev = pPin2->m_nPrevLevel;
    const CInputRead in3 = nMode <= 6 ? ReadInput(nItem, 3, 0, 0, false) : CInputRead{};
    const bool on1 = in1.nValue != 0;
    const bool on2 = in2.nValue != 0;
    const bool on3 = in3.nValue != 0;
    int b = c.m_nCurrent;
    const int P = c.m_nRunPreset;

    if (nMode >= 0 && nMode <= 5) {
        if (c.m_bFirstScan) {
            c.m_bFirstScan = 0;
            if (nMode >= 4) {
                if (!(nMode == 5 && m_bKeepCounts))
                    c.m_nCurrent = 0;
            } else if (on2) {
                c.m_nCurrent = P;
            } else if (!((nMode == 2 || nMode == 3) && m_bKeepCounts)) {
                c.m_nCurrent = 0;
            }
            b = c.m_nCurrent;
        }
        if (on3) {
            c.m_nCurrent = nMode >= 4 ? 0 : (on2 ? P : 0);
            return 0;
        }
        if (in1.nPrev == 0 && on1) {
            if (on2) {
                if (b > 0)
                    c.m_nCurrent -= 1;
            } else if (nMode == 0 || nMode == 2) {
                if (b >= P)
                    return 1;
                c.m_nCurrent += 1;
            } else if (b < 9999) {
                c.m_nCurrent += 1;
            }
        }
        // The output follows the count before this step's change: one step later.
        if (on2)
            return (nMode >= 4 ? b >= P : b == 0) ? 1 : 0;
        return b >= P ? 1 : 0;
    }
    if (nMode == 6) {
        if (on3 || !on2) {
            c.m_nCurrent = 0;
            return 0;
        }
        // Input 1 is a rate per second and a step lasts 0.4 s; at least one pulse per step.
        int n = diagram::TruncToInt(in1.nValue * 0.4);
        if (n == 0)
            n = 1;
        c.m_nCurrent += n;
        if (static_cast<long long>(b) + n < P)
            return 0;
        c.m_nCurrent = P;
        return 1;
    }
    if (nMode == 7) {
        if (in2.nPrev != 0 && !on2) {
            c.m_nCurrent = 0;
            c.m_fCurFixedTime = 0.0f;
            if (m_runFixedTimeTimer)
                m_runFixedTimeTimer(false);
            return 0;
        }
        if (!on2) {
            c.m_fCurFixedTime = 0.0f;
            c.m_nCurrent = 0;
            return 0;
        }
        if (in2.nPrev == 0 && m_runFixedTimeTimer)
            m_runFixedTimeTimer(true);
        const double T = c.m_fRunFixedTime;
        const double t = c.m_fCurFixedTime;
        const double f = in1.nValue;
        c.m_nCurrent = diagram::TruncToInt(t * f);
        int q = c.m_nPrevState;
        if (t >= T) {
            const double N = T * f;
            const int L = c.m_nRunLower;
            const int U = c.m_nRunUpper;
            if (U <= L && L >= N)
                q = 0;
            else if (c.m_nPrevState != 0)
                q = L > N ? 0 : q;
            else
                q = N >= U ? 1 : q;
            c.m_fCurFixedTime = 0.0f;
            c.m_nCurrent = diagram::TruncToInt(N);
        }
        return q;
    }
    return 0;
}

int CSimulator::ClockSwitchRule(int nItem)
{
    auto *pRtc = dynamic_cast<CRTC *>(m_diagram.m_items[nItem]);
    if (pRtc == nullptr)
        return 0;
    const CRTC &r = *pRtc;
    const CInputRead enable = ReadInput(nItem, 1, 0, 0, false);
    if (!enable.bConnected || enable.nValue == 0)
        return 0;
    const CLocalTime now =
        (r.m_nMode == 1 || r.m_nMode == 2) && m_controllerClock ? *m_controllerClock : m_pClock->Now();
    const int w = now.nWeekday;
    const int t = now.nHour * 60 + now.nMinute;
    const int F = r.m_nRunDayFrom;
    const int T = r.m_nRunDayTo;
    const int on = r.m_nRunOnHour * 60 + r.m_nRunOnMinute;
    const int off = r.m_nRunOffHour * 60 + r.m_nRunOffMinute;
    switch (r.m_nMode) {
    case 0: {
        if (on < off) {
            const bool inRange = F < T ? (F <= w && w <= T) : F == T ? true : (w >= F || w <= T);
            return on <= t && t < off && inRange ? 1 : 0;
        }
        if (on == off)
            return 0;
        if (F >= T)
            return t >= on || t < off ? 1 : 0;
        // With the range Sunday to Saturday, Sunday is both the first night's evening and the
        // morning after the last night: the window is on in either part.
        if (w == F)
            return t >= on || (w == (T + 1) % 7 && t < off) ? 1 : 0;
        if (w > F && w <= T)
            return t >= on || t < off ? 1 : 0;
        if (w == (T + 1) % 7)
            return t < off ? 1 : 0;
        return 0;
    }
    case 1: {
        const int nowMinutes = (w * 24 + now.nHour) * 60 + now.nMinute;
        const int start = (F * 24 + r.m_nRunOnHour) * 60 + r.m_nRunOnMinute;
        const int end = (T * 24 + r.m_nRunOffHour) * 60 + r.m_nRunOffMinute;
        if (F < T)
            return start <= nowMinutes && nowMinutes < end ? 1 : 0;
        if (F > T)
            return nowMinutes >= start || nowMinutes < end ? 1 : 0;
        if (on <= off)
            return w == F && on <= t && t < off ? 1 : 0;
        return w == F && off <= t && t < on ? 0 : 1;
    }
    case 2: {
        const long onDate =
            std::atol(r.m_strRunOnYear.c_str()) * 10000L + r.m_nRunOnMonth * 100L + r.m_nRunOnDay;
        const long offDate =
            std::atol(r.m_strRunOffYear.c_str()) * 10000L + r.m_nRunOffMonth * 100L + r.m_nRunOffDay;
        const long today = now.nYear * 10000L + now.nMonth * 100L + now.nDay;
        if (onDate < offDate)
            return onDate <= today && today < offDate ? 1 : 0;
        if (onDate == offDate)
            return 0;
        return today < offDate || today >= onDate ? 1 : 0;
    }
    default:
        return 0;
    }
}

long double CSimulator::ComparedValue(int nItem, int nPin)
{
    CPinInfo *pPin = InputPin(nItem, nPin);
    if (pPin == nullptr || pPin->m_nPeerPin == 0)
        return 0;
    // An analog input gives its own fractional value, also when a junction pair lies between.
    const CSource source = ResolveSource(*pPin);
    if (source.pItem != nullptr && !source.pItem->m_strName.empty() && source.pItem->m_strName[0] == 'A')
        return ValueOf(source.pItem->m_strName);
    return FindPin(m_diagram.m_items[nItem]->m_strName, nPin, 4) / 100.0L;
}

int CSimulator::ComparatorRule(int nItem)
{
    auto *pCompare = dynamic_cast<CAnalogCompare *>(m_diagram.m_items[nItem]);
    if (pCompare == nullptr)
        return 0;
    CAnalogCompare &g = *pCompare;
    const int nMode = g.m_nMode;
    const CInputRead enable = ReadInput(nItem, 1, 0, 0, false);
    const long double x = ComparedValue(nItem, 2);
    const long double y = nMode >= 0 && nMode <= 2 ? ComparedValue(nItem, 3) : 0;
    int q = 0;
    if (enable.nValue != 0) {
        const long double R = g.m_fRunRef;
        constexpr long double kTolerance = 0.00001L;
        switch (nMode) {
        case 0:
            q = y - R - kTolerance <= x && x <= y + R + kTolerance;
            break;
        case 1:
            q = x <= y + kTolerance;
            break;
        case 2:
            q = x >= y - kTolerance;
            break;
        case 3:
            q = x <= R + kTolerance;
            break;
        case 4:
            q = x >= R - kTolerance;
            break;
        default:
            break;
        }
    }
    // The run's values: the block's own, which its dialog sets, stay as they are.
    g.m_fRunValue1 = static_cast<float>(x);
    g.m_fRunValue2 = static_cast<float>(y);
    return q;
}
