#pragma once
// The rules of the simulation panels, apart from their widgets: slider and spin positions of a
// value, the scroll steps, the echo hysteresis of the analog channels, the value dialog's ranges,
// what a click on a button of the digital I/O panel does on a model, and where a panel opens.
// Everything here is plain data in and out, so each rule is tested as a table.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>
#include <vector>

namespace simpanels {

// Scroll codes of a slider or spin button as the panels receive them.
enum ScrollCode : int
{
    kLineLeft = 0,
    kLineRight = 1,
    kPageLeft = 2,
    kPageRight = 3,
    kThumbPosition = 4, // the end of a thumb move (a spin button's click)
    kThumbTrack = 5,
    kEndScroll = 8,
};

// Analog values run 0.00 to 9.99 (positions 0 to 999); high-speed values 0 to 1000.
inline constexpr float kAnalogMax = 9.99f;
inline constexpr int kAnalogMaxPosition = 999;
inline constexpr int kHighSpeedMax = 1000;
// The digital echo of an analog channel switches on at 9.98 and off at 4.99.
inline constexpr float kEchoOnValue = 9.98f;
inline constexpr float kEchoOffValue = 4.99f;

// Rounding margins of the three dialogs when a value becomes a position.
inline constexpr double kAnalogInputMargin = 0.1;
inline constexpr double kAnalogSimMargin = 0.0001;
inline constexpr double kValueDialogMargin = 0.00001;

// Slider or spin position of a value: trunc(v x 100 + margin), kept to 0..999 so that a value
// from a file or the image never puts a control outside its range.
int PositionOf(float fValue, double fMargin);

// The common slider rule of both analog panels: page left one volt down (not below 0), page
// right one volt up (not above 9.99), thumb tracking the slider's position; other codes keep v.
float ScrollAnalogValue(float fValue, int nCode, int nSliderPos);

// Echo hysteresis at a position in hundredths: on goes off at 4.99 or less, off goes on at 9.98
// or more; in between the echo keeps its state.
int EchoAfter(int bEcho, int nPosition);

// Channels the analog input panel shows: the large unit (flag 16) has four, the others two.
int AnalogInputChannels(int nModelFlags);

// The value dialog for a block type (3 analog input, 4 high-speed input).
struct ValueRange
{
    const char *mask;    // mask of the edit
    const char *maxText; // the maximum as the static shows it
    int nMaxPosition;    // slider and spin range 0..nMaxPosition
};
ValueRange ValueRangeOf(int nType);
// Position of a value in the dialog's controls.
int ValuePosition(int nType, float fValue);
// The value a position stands for: hundredths plus a thousandth for analog inputs.
float ValueOfPosition(int nType, int nPos);
// The dialog's slider: a page is 100 positions (1 volt, 100 Hz), kept to the range; thumb
// tracking takes the slider's position; other codes keep the position.
int ScrollValuePosition(int nType, int nPos, int nCode, int nSliderPos);
// A typed high-speed value: above 1000 the text is cut to its first three characters.
struct TypedValue
{
    float fValue = 0;
    bool bCut = false;     // the edit's text is to be replaced by cutText
    std::string cutText;
};
TypedValue ReadTypedValue(int nType, const std::string &text);
// The number at the start of a text as the panels read it; text that is not a number reads 0.
float NumberOfText(const std::string &text);

// What a click on a button of the digital I/O panel does.
struct IoClick
{
    enum Action
    {
        None,   // the model lacks the point, or the mode does not allow it
        Plain,  // invert the image point and its block
        Echo,   // input 9..12 as the digital side of analog channel nChannel (0..3)
    };
    Action action = None;
    char kind = 0;      // 'I', 'X', 'M', 'N'
    int nIndex = 0;     // point index from 0
    int nChannel = -1;  // Echo only
    bool bWriteDevice = false; // online: the marker is written to the controller too
};
IoClick ClassifyIoClick(int nControlId, int nModelFlags, bool bSimulate, bool bOnline);

// Image point of a button or lamp of the digital I/O panel: kind 0..5 = I, X, Q, Y, M, N and
// index from 0; kind -1 for any other control.
struct IoControl
{
    int nKind = -1;
    int nIndex = 0;
};
IoControl IoControlOf(int nControlId);
// The control id of an image point (kind 0..5), 0 when the panel has none.
int IoControlId(int nKind, int nIndex);

// Name of image point i (from 0) of a prefix: "I" 9 is "I0A".
std::string OperandName(const std::string &prefix, int nIndex);

// A window's top-left corner kept on the available screen area, so that the whole window is
// visible there (its top-left corner wins on a screen too small for it).
QPoint ClampToScreen(QPoint at, QSize window, const QRect &available);

// Where a window of that size opens beside the windows already there (their rectangles, frames
// included), so that it covers none of them: at the wanted corner when that is clear, otherwise
// at the clear place nearest to it among those that line up with the others' edges, always on the
// available screen area. Where the screen has no clear place, the place that covers least.
QPoint PlaceClear(QPoint wanted, QSize window, const std::vector<QRect> &taken, const QRect &available);

} // namespace simpanels
