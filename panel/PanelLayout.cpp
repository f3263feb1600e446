/*
 * Turns a model's flags, the live or plain choice and the panel size into panel coordinates for
 * drawing and hit testing. Constant tables hold pixel positions measured from the controller
 * picture's top-left corner, and ComputeLayout first settles where that corner lies, then shifts
 * the positions by it. Terminals and lamps of the expansion strip are shifted by the strip's own
 * corner instead. Nothing is kept between calls, so a change of input needs a new ComputeLayout
 * call.
 */
#include "panel/PanelLayout.h"

#include "res/resource.h"

namespace panel {

namespace {

// One row ties an exact flags value to its two bitmaps.
struct PictureIds
{
    int nFlags;
    int nPlain;
    int nLive;
};

// Combinations are listed one by one, not derived from bits: 48 and 52 have rows but 50 has none.
// A new combination needs its own row here, or it gets no picture.
constexpr std::array<PictureIds, 18> kPictures{{
    {0, IDB_CTRL_0, IDB_CTRL_0_LIVE},     {2, IDB_CTRL_2, IDB_CTRL_2_LIVE},
    {4, IDB_CTRL_4, IDB_CTRL_4_LIVE},     {6, IDB_CTRL_6, IDB_CTRL_6_LIVE},
    {8, IDB_CTRL_8, IDB_CTRL_8_LIVE},     {10, IDB_CTRL_10, IDB_CTRL_10_LIVE},
    {16, IDB_CTRL_16, IDB_CTRL_16_LIVE},  {18, IDB_CTRL_18, IDB_CTRL_18_LIVE},
    {20, IDB_CTRL_20, IDB_CTRL_20_LIVE},  {22, IDB_CTRL_22, IDB_CTRL_22_LIVE},
    {24, IDB_CTRL_24, IDB_CTRL_24_LIVE},  {26, IDB_CTRL_26, IDB_CTRL_26_LIVE},
    {48, IDB_CTRL_48, IDB_CTRL_48_LIVE},  {52, IDB_CTRL_52, IDB_CTRL_52_LIVE},
    {64, IDB_CTRL_64, IDB_CTRL_64_LIVE},  {66, IDB_CTRL_66, IDB_CTRL_66_LIVE},
    {80, IDB_CTRL_80, IDB_CTRL_80_LIVE},  {82, IDB_CTRL_82, IDB_CTRL_82_LIVE},
}};

using KeyPoints = std::array<std::array<CPoint, 4>, kKeys>;
// Key polygons relative to the picture origin; triangles leave their fourth point unused.
// Tables by picture: plain without and with the display unit, live without and with it.
constexpr std::array<KeyPoints, 4> kKeyPolygons{{
    {{{{{155, 134}, {183, 134}, {155, 162}}},
      {{{215, 134}, {243, 134}, {243, 162}}},
      {{{155, 198}, {155, 225}, {185, 225}}},
      {{{215, 225}, {245, 225}, {245, 196}}},
      {{{200, 139}, {181, 158}, {200, 169}, {218, 158}}},
      {{{200, 192}, {181, 204}, {200, 222}, {219, 204}}},
      {{{176, 161}, {158, 180}, {176, 200}, {188, 180}}},
      {{{224, 162}, {211, 180}, {224, 199}, {241, 189}}}}},
    {{{{{17, 115}, {47, 115}, {17, 143}}},
      {{{77, 115}, {107, 115}, {107, 142}}},
      {{{18, 180}, {18, 208}, {48, 208}}},
      {{{77, 208}, {106, 180}, {106, 208}}},
      {{{62, 120}, {43, 138}, {62, 151}, {80, 138}}},
      {{{62, 173}, {43, 185}, {62, 203}, {82, 186}}},
      {{{37, 142}, {20, 162}, {38, 180}, {50, 161}}},
      {{{86, 142}, {73, 162}, {86, 180}, {103, 162}}}}},
    {{{{{155, 143}, {155, 170}, {186, 143}}},
      {{{214, 143}, {245, 143}, {245, 170}}},
      {{{155, 206}, {155, 234}, {186, 234}}},
      {{{215, 234}, {245, 206}, {245, 234}}},
      {{{201, 140}, {188, 166}, {201, 174}, {215, 166}}},
      {{{202, 203}, {188, 210}, {202, 235}, {215, 210}}},
      {{{178, 174}, {155, 188}, {178, 203}, {186, 188}}},
      {{{225, 174}, {217, 188}, {225, 203}, {248, 188}}}}},
    {{{{{18, 124}, {18, 152}, {47, 124}}},
      {{{76, 124}, {106, 124}, {106, 151}}},
      {{{18, 189}, {18, 217}, {47, 217}}},
      {{{106, 188}, {77, 217}, {106, 217}}},
      {{{62, 129}, {43, 146}, {62, 159}, {79, 146}}},
      {{{61, 182}, {43, 195}, {62, 211}, {80, 195}}},
      {{{38, 151}, {20, 171}, {38, 190}, {51, 171}}},
      {{{86, 151}, {74, 170}, {86, 189}, {103, 170}}}}},
}};

// Highlight corners use the same table order and key order as kKeyPolygons, because ComputeLayout
// reads both with the same two indexes. Reordering one alone would light a different key from the
// one hit.
constexpr std::array<std::array<CPoint, kKeys>, 4> kKeyBitmaps{{
    {{{154, 132}, {214, 132}, {154, 197}, {214, 197}, {179, 137}, {179, 189}, {157, 159}, {209, 159}}},
    {{{18, 114}, {78, 114}, {18, 179}, {78, 179}, {43, 119}, {43, 171}, {21, 141}, {73, 141}}},
    {{{154, 141}, {214, 141}, {154, 206}, {214, 206}, {179, 146}, {179, 198}, {157, 168}, {209, 168}}},
    {{{18, 123}, {78, 123}, {18, 188}, {78, 188}, {43, 128}, {43, 180}, {21, 150}, {73, 150}}},
}};

constexpr std::array<int, kKeys> kKeyHighlightIds{IDB_PANEL_KEY_0, IDB_PANEL_KEY_1, IDB_PANEL_KEY_2,
                                                  IDB_PANEL_KEY_3, IDB_PANEL_KEY_4, IDB_PANEL_KEY_5,
                                                  IDB_PANEL_KEY_6, IDB_PANEL_KEY_7};

// Takes the rectangle by value, so the shift changes only the copy that is returned.
CRect Offset(CRect r, CPoint by)
{
    r.OffsetRect(by.x, by.y);
    return r;
}

} // namespace

int ControllerPictureId(int nModelFlags, bool bLive)
{
    // The whole flags value must match, so one unknown extra bit is enough to miss every row and
    // return 0.
    for (const PictureIds &p : kPictures)
        if (p.nFlags == nModelFlags)
            return bLive ? p.nLive : p.nPlain;
    return 0;
}

// Looks at the large bit alone, so flags without a picture row still get a usable size and the
// layout can be computed.
CSize ControllerPictureSize(int nModelFlags, bool bLive)
{
    const bool large = (nModelFlags & kFlagLarge) != 0;
    if (bLive)
        return large ? CSize(590, 400) : CSize(398, 377);
    return large ? CSize(449, 377) : CSize(263, 377);
}

int KeyHighlightId(int nKey)
{
    // The range test comes before the cast, since a negative key turned into size_t would become a
    // huge index.
    return nKey >= 0 && nKey < kKeys ? kKeyHighlightIds[static_cast<std::size_t>(nKey)] : 0;
}

CSize KeyHighlightSize(int nKey)
{
    if (nKey < 0 || nKey >= kKeys)
        return {};
    // The tests run in ascending order and lean on the earlier returns: key 1 stops here, key 3 at
    // the next test, and keys 4 to 7 fall through to the largest size.
    if (nKey < 2)
        return {32, 30};
    if (nKey < 4)
        return {32, 31};
    return {42, 34};
}

CPanelLayout ComputeLayout(const CLayoutInputs &in)
{
    CPanelLayout out;
    const int flags = in.nModelFlags;
    const bool large = (flags & kFlagLarge) != 0;
    const bool highSpeed = (flags & kFlagHighSpeed) != 0;
    const bool unit = (flags & kFlagDisplayUnit) != 0;
    const bool narrowScreen = in.nScreenWidth == 800;

    out.nPictureId = ControllerPictureId(flags, in.bLive);
    out.sizePicture = ControllerPictureSize(flags, in.bLive);
    // The controller stands in the same place in both pictures, so that starting or stopping the
    // simulation moves no key from under the mouse: across, where the plain picture is centred
    // (the live one adds its displays on the right); down, where the live picture and its strip
    // fit. The live picture draws the controller kLiveDrop pixels lower than the plain one.
    constexpr int kLiveDrop = 9;
    const CSize live = ControllerPictureSize(flags, true);
    // Uses the plain width even when live. With cx 1000 a small unit starts at (1000 - 263) / 2 =
    // 368 in both modes. A panel narrower than the picture gives a negative origin; nothing clamps
    // it.
    const int fx = (in.cx - ControllerPictureSize(flags, false).cx) / 2;
    int liveY = (in.cy - live.cy) / 2;
    if (narrowScreen)
        liveY -= large ? 15 : 32;
    // With cy 600 on a small unit and a screen not 800 wide, liveY is 111 and the plain origin
    // 120. The top of key 0 is then at 111 + 143 = 254 live and 120 + 134 = 254 plain.
    const int ey = in.bLive ? liveY : liveY + kLiveDrop;
    if (in.bLive) {
        int sy = liveY + live.cy + 10;
        if (large && narrowScreen)
            sy -= 33;
        out.ptStrip = {(in.cx - 583) / 2 - (large ? 80 : 0), sy};
    }
    out.ptOrigin = {fx, ey};
    const CPoint o = out.ptOrigin;

    // LCD cells.
    CPoint cell0 = in.bLive ? CPoint(18, 156) : CPoint(18, 147);
    // The negative x puts the cells left of the controller's origin, on the separate unit.
    if (unit)
        cell0 = in.bLive ? CPoint(-118, 139) : CPoint(-118, 129);
    // Rows are the outer loop because readers index the list as row * 12 + column: row 2, column 3
    // is entry 27.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 12; ++c) {
            const int x = o.x + cell0.x + 10 * c;
            const int y = o.y + cell0.y + 21 * r;
            out.rcLcdCells.emplace_back(x, y, x + 10, y + 21);
        }

    if (in.bLive) {
        if (!large) {
            const int left = highSpeed ? 124 : 88;
            for (int k = 0; k < 6; ++k)
                out.rcInputI.push_back(Offset(CRect(left + 18 * k, 12, left + 18 * k + 13, 41), o));
        } else {
            // Groups start 90 apart while four terminals take 72, which leaves a gap between
            // groups. Group 1, terminal 2 is entry 6, at 107 + 90 + 36 = 233.
            const int groups = highSpeed ? 3 : 2;
            for (int g = 0; g < groups; ++g)
                for (int j = 0; j < 4; ++j) {
                    const int left = 107 + 90 * g + 18 * j;
                    out.rcInputI.push_back(Offset(CRect(left, 12, left + 13, 40), o));
                }
        }
        const int lamps = large ? 8 : 4;
        const int lampLeft = large ? 32 : 49;
        for (int k = 0; k < lamps; ++k)
            out.rcOutputQ.push_back(Offset(CRect(lampLeft + 54 * k, 352, lampLeft + 54 * k + 19, 371), o));

        // For high-speed models the channel count stays 0 and the analog arrays keep their default
        // rectangles.
        if (!highSpeed) {
            out.nAnalogChannels = large ? 4 : 2;
            for (int c = 0; c < out.nAnalogChannels; ++c) {
                for (int i = 0; i < 4; ++i) {
                    const CPoint p = large ? CPoint(496 + 10 * i, 66 + 88 * c) : CPoint(310 + 10 * i, 72 + 110 * c);
                    // Slots are fixed at four per channel, so four channels fill all 16. On a
                    // small unit, channel 1 digit 2 goes to slot 6 at (330, 182) before the shift.
                    out.rcAnalogDigits[static_cast<std::size_t>(4 * c + i)] = Offset(CRect(p, CSize(10, 10)), o);
                }
                for (int j = 0; j < 3; ++j) {
                    const CPoint p = large ? CPoint(480 + 27 * j, 96 + 88 * c) : CPoint(296 + 27 * j, 108 + 112 * c);
                    out.rcAnalogButtons[static_cast<std::size_t>(3 * c + j)] = Offset(CRect(p, CSize(22, 14)), o);
                }
            }
        }

        // Both lists grow together in group order, so entry 4 * g + j is the same position in X
        // and Y.
        for (int g = 0; g < 3; ++g)
            for (int j = 0; j < 4; ++j) {
                const int left = 88 * g + 18 * j;
                out.rcInputX.push_back(Offset(CRect(left, 8, left + (g == 0 ? 16 : 13), 35), out.ptStrip));
                const int lampX = 283 + 114 * g + 23 * j;
                out.rcOutputY.push_back(Offset(CRect(lampX, 17, lampX + 16, 47), out.ptStrip));
            }
    }

    // Live adds 2 and the display unit adds 1, matching the order of both key tables: live with
    // the unit is table 3.
    const std::size_t table = (in.bLive ? 2u : 0u) + (unit ? 1u : 0u);
    for (std::size_t k = 0; k < kKeys; ++k) {
        QPolygon polygon;
        // Keys 0 to 3 are triangles; reading a fourth point would add the table's unfilled entry
        // as a false corner.
        const int points = k < 4 ? 3 : 4;
        for (int i = 0; i < points; ++i) {
            const CPoint p = kKeyPolygons[table][k][static_cast<std::size_t>(i)];
            polygon << QPoint(o.x + p.x, o.y + p.y);
        }
        out.keyPolygons[k] = polygon;
        // Shifted by the same origin as the polygon, so the highlight stays over the area that is
        // hit.
        out.ptKeyBitmaps[k] = o + kKeyBitmaps[table][k];
    }
    return out;
}

} // namespace panel
