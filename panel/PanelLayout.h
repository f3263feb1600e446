#pragma once
// Geometry of the front-panel picture: where the controller picture, the LCD cells, the keys, the
// terminals, lamps and analog displays lie for a model's flags, the live or plain picture and the
// panel size. Pure data: computed without a window, read by the painter and the hit tests.
#include "model/Geometry.h"

#include <QPolygon>

#include <array>
#include <deque>

namespace panel {

inline constexpr int kKeys = 8;
inline constexpr int kFlagDisplayUnit = 2; // LCD and keys on a separate unit left of the controller
inline constexpr int kFlagHighSpeed = 8;   // high-speed inputs: no analog displays, other I terminals
inline constexpr int kFlagLarge = 16;      // the large unit

// What the layout depends on.
struct CLayoutInputs
{
    int cx = 0;             // panel size
    int cy = 0;
    int nModelFlags = 0;
    bool bLive = false;     // simulating or online: the wider picture with terminals and lamps
    int nScreenWidth = 0;   // horizontal screen resolution (800 moves the live picture up)
};

struct CPanelLayout
{
    int nPictureId = 0;               // controller picture, 0 for flags outside the table
    CSize sizePicture;
    CPoint ptOrigin;                  // (Fx, Ey): top-left of the controller picture
    CPoint ptStrip;                   // (Sx, Sy): expansion strip of the live picture
    std::deque<CRect> rcLcdCells;     // 7 rows of 12, index = row * 12 + column
    std::array<QPolygon, kKeys> keyPolygons; // by key index, panel coordinates
    std::array<CPoint, kKeys> ptKeyBitmaps{}; // highlight top-left by key index
    std::deque<CRect> rcInputI;
    std::deque<CRect> rcOutputQ;
    std::deque<CRect> rcInputX;
    std::deque<CRect> rcOutputY;
    std::array<CRect, 16> rcAnalogDigits{}; // channel c digit i at 4c + i; empty where none
    std::array<CRect, 12> rcAnalogButtons{}; // channel c button j at 3c + j (select, down, up)
    int nAnalogChannels = 0;
};

CPanelLayout ComputeLayout(const CLayoutInputs &in);

// Controller picture id for model flags, plain or live; 0 for flags outside the table.
int ControllerPictureId(int nModelFlags, bool bLive);
CSize ControllerPictureSize(int nModelFlags, bool bLive);

// Highlight bitmap id and size of key 0..7.
int KeyHighlightId(int nKey);
CSize KeyHighlightSize(int nKey);

} // namespace panel
