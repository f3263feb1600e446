/*
 * Works out positions, echo states, click actions and window places from plain arguments, and
 * keeps nothing between calls. Values pass through it both ways: a value becomes a whole position
 * by truncation with a small margin, and a position becomes a value again by a factor of 0.01, so
 * the two directions have to stay in step. The digital I/O rules first turn a control id into a
 * kind and index, and the click rule builds on that pair. Window placement tries a grid of
 * candidate corners and keeps the one with the least overlap.
 */
#include "sim/PanelLogic.h"

#include "model/OperandTable.h"
#include "platform/Numbers.h"
#include "res/resource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace simpanels {

namespace {

// Model feature flags the panels read.
constexpr int kFlagHighSpeed = 8; // high-speed inputs instead of analog inputs 1 and 2
constexpr int kFlagLarge = 16;    // the large unit: 12 inputs, analog channels 3 and 4

int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

// The margin makes up for floats that lie just under their decimal: 4.99f times 100 is about
// 498.99998, which alone would truncate to 498, but with 0.0001 added it gives 499.
int PositionOf(float fValue, double fMargin)
{
    return std::clamp(Trunc(static_cast<double>(fValue) * 100.0 + fMargin), 0, kAnalogMaxPosition);
}

// Paging works on the held value and ignores nSliderPos, so 4.25 becomes 5.25, while 9.50 stops at
// 9.99.
float ScrollAnalogValue(float fValue, int nCode, int nSliderPos)
{
    switch (nCode) {
    case kPageLeft: return std::max(fValue - 1.0f, 0.0f);
    case kPageRight: return std::min(fValue + 1.0f, kAnalogMax);
    case kThumbTrack: return static_cast<float>(nSliderPos * 0.01);
    default: return fValue;
    }
}

int EchoAfter(int bEcho, int nPosition)
{
    // Between the two switching points the old state decides: position 700 leaves an echo of 1 at
    // 1 and an echo of 0 at 0.
    if (bEcho)
        return nPosition <= 499 ? 0 : 1;
    return nPosition >= 998 ? 1 : 0;
}

int AnalogInputChannels(int nModelFlags)
{
    return (nModelFlags & kFlagLarge) ? 4 : 2;
}

ValueRange ValueRangeOf(int nType)
{
    if (nType == 3)
        return {"#.##", "9.99", kAnalogMaxPosition};
    return {"####", "1000", kHighSpeedMax};
}

int ValuePosition(int nType, float fValue)
{
    const double v = fValue;
    // For type 3 the margin goes in before the factor of 100, so 4.99f gives 499; for the other
    // types the fraction is dropped and 12.7 gives 12.
    const int nPos = nType == 3 ? Trunc((v + kValueDialogMargin) * 100.0) : Trunc(v);
    return std::clamp(nPos, 0, ValueRangeOf(nType).nMaxPosition);
}

float ValueOfPosition(int nType, int nPos)
{
    // The extra thousandth keeps the value above its hundredth, so ValuePosition finds the same
    // position again: 499 becomes 4.991 and then 499.
    if (nType == 3)
        return static_cast<float>(nPos * 0.01 + 0.001);
    return static_cast<float>(nPos);
}

int ScrollValuePosition(int nType, int nPos, int nCode, int nSliderPos)
{
    const int nMax = ValueRangeOf(nType).nMaxPosition;
    switch (nCode) {
    case kPageLeft: return std::max(nPos - 100, 0);
    case kPageRight: return std::min(nPos + 100, nMax);
    case kThumbTrack: return std::clamp(nSliderPos, 0, nMax);
    default: return nPos;
    }
}

float NumberOfText(const std::string &text)
{
    // A leading number as the C library reads it in the "C" locale; text that is not a number
    // reads 0. A user's one "," is the decimal separator as much as a point is.
    if (text.find('.') == std::string::npos && std::count(text.begin(), text.end(), ',') == 1) {
        std::string pointed = text;
        pointed[pointed.find(',')] = '.';
        return static_cast<float>(platform::ReadNumber(pointed));
    }
    return static_cast<float>(platform::ReadNumber(text));
}

TypedValue ReadTypedValue(int nType, const std::string &text)
{
    TypedValue typed;
    typed.fValue = NumberOfText(text);
    // The limit itself passes: "1000" stays as typed, while "1001" is cut to "100" and read again
    // as 100.
    if (nType != 3 && typed.fValue > static_cast<float>(kHighSpeedMax)) {
        typed.bCut = true;
        typed.cutText = text.substr(0, 3);
        typed.fValue = NumberOfText(typed.cutText);
    }
    return typed;
}

IoControl IoControlOf(int nControlId)
{
    struct Range
    {
        int nFirst;
        int nCount;
    };
    // Kinds 0..5 = I, X, Q, Y, M, N.
    static constexpr Range kRanges[] = {
        {IDC_IOSIM_I_FIRST, 12}, {IDC_IOSIM_X_FIRST, 12}, {IDC_IOSIM_Q_FIRST, 8},
        {IDC_IOSIM_Y_FIRST, 12}, {IDC_IOSIM_M_FIRST, 15}, {IDC_IOSIM_N_FIRST, 15},
    };
    for (int k = 0; k < 6; ++k) {
        const Range &r = kRanges[k];
        if (nControlId >= r.nFirst && nControlId < r.nFirst + r.nCount)
            return {k, nControlId - r.nFirst};
    }
    return {};
}

int IoControlId(int nKind, int nIndex)
{
    static constexpr int kFirst[] = {IDC_IOSIM_I_FIRST, IDC_IOSIM_X_FIRST, IDC_IOSIM_Q_FIRST,
                                     IDC_IOSIM_Y_FIRST, IDC_IOSIM_M_FIRST, IDC_IOSIM_N_FIRST};
    static constexpr int kCount[] = {12, 12, 8, 12, 15, 15};
    // The kind is tested before the index, because kCount may only be read for kinds 0 to 5.
    if (nKind < 0 || nKind > 5 || nIndex < 0 || nIndex >= kCount[nKind])
        return 0;
    return kFirst[nKind] + nIndex;
}

IoClick ClassifyIoClick(int nControlId, int nModelFlags, bool bSimulate, bool bOnline)
{
    const IoControl control = IoControlOf(nControlId);
    IoClick click;
    click.nIndex = control.nIndex;
    const bool bLarge = (nModelFlags & kFlagLarge) != 0;
    const bool bHighSpeed = (nModelFlags & kFlagHighSpeed) != 0;
    switch (control.nKind) {
    case 0: { // I
        click.kind = 'I';
        if (!bSimulate)
            return click;
        const int i = control.nIndex;
        if (i < 6 || (i < 8 && bLarge)) {
            click.action = IoClick::Plain;
            return click;
        }
        if (i < 8)
            return click;
        // Inputs 9 and 10 exist on the large unit and where analog inputs take the place of the
        // high-speed ones; 11 and 12 only on the large unit.
        const bool bPresent = i < 10 ? (bLarge || !bHighSpeed) : bLarge;
        if (!bPresent)
            return click;
        // With both flags set the point is inverted like any other input. Otherwise index 8 is
        // channel 0: with no flags set indexes 8 and 9 echo channels 0 and 1, and with the large
        // flag alone indexes 8 to 11 echo channels 0 to 3.
        if (bLarge && bHighSpeed) {
            click.action = IoClick::Plain;
        } else {
            click.action = IoClick::Echo;
            click.nChannel = i - 8;
        }
        return click;
    }
    case 1: // X
        click.kind = 'X';
        click.action = bSimulate ? IoClick::Plain : IoClick::None;
        return click;
    case 4: // M
    case 5: // N
        click.kind = control.nKind == 4 ? 'M' : 'N';
        click.action = IoClick::Plain;
        // Markers can be clicked whether or not the simulation runs; being online only adds the
        // write to the device.
        click.bWriteDevice = bOnline;
        return click;
    default:
        return click;
    }
}

std::string OperandName(const std::string &prefix, int nIndex)
{
    return prefix + FormatIoNumber(nIndex + 1);
}

QPoint ClampToScreen(QPoint at, QSize window, const QRect &available)
{
    if (!available.isValid())
        return at;
    // The lower bound is applied last, so the left edge wins over the right one. With 1920
    // available from 0 and a window 400 wide, a wanted x of 1700 becomes 1520.
    const int x = std::max(available.left(), std::min(at.x(), available.left() + available.width() - window.width()));
    const int y = std::max(available.top(), std::min(at.y(), available.top() + available.height() - window.height()));
    return {x, y};
}

QPoint PlaceClear(QPoint wanted, QSize window, const std::vector<QRect> &taken, const QRect &available)
{
    // A little air between windows, so that their frames do not touch.
    constexpr int kGap = 4;
    std::vector<int> xs{wanted.x()};
    std::vector<int> ys{wanted.y()};
    for (const QRect &r : taken) {
        // Each taken window offers three lines: flush with its left edge, just right of it, and
        // just left of it. QRect::right() is the last column inside, hence the 1: a window at 100
        // with width 200 gives 304.
        xs.insert(xs.end(), {r.left(), r.right() + 1 + kGap, r.left() - kGap - window.width()});
        ys.insert(ys.end(), {r.top(), r.bottom() + 1 + kGap, r.top() - kGap - window.height()});
    }
    const QPoint origin = ClampToScreen(wanted, window, available);
    const auto covered = [&](QPoint at) {
        const QRect rect(at, window);
        long long area = 0;
        for (const QRect &r : taken) {
            const QRect common = rect.intersected(r);
            area += static_cast<long long>(common.width()) * common.height();
        }
        return area;
    };
    QPoint best = origin;
    long long bestCovered = covered(origin);
    int bestDistance = 0;
    for (const int x : xs) {
        for (const int y : ys) {
            // Clamping can push a candidate back over a taken window, so the overlap is measured
            // after it.
            const QPoint at = ClampToScreen({x, y}, window, available);
            const long long area = covered(at);
            const int distance = (at - origin).manhattanLength();
            // Less overlap wins, then the shorter way from the clamped wanted corner. A clear
            // origin therefore stays, since no candidate can have a smaller area or a distance
            // below 0.
            if (area < bestCovered || (area == bestCovered && distance < bestDistance)) {
                best = at;
                bestCovered = area;
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace simpanels
