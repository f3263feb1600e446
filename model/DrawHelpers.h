#pragma once
#include "model/Geometry.h"

#include <QFont>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class CDC;
class CItemBase;
class QImage;

// Shared pieces of the diagram drawings: the diagram-to-device transform and the painting steps
// that blocks, captions, wires and text boxes have in common.
namespace modeldraw {

// Conversion toward zero that cannot overflow (NaN gives 0, out-of-range values saturate).
int Trunc(double value);

// Diagram point (u, v) lands at trunc(zoom * u - scroll + org).
struct Transform
{
    int orgX = 0;
    int orgY = 0;
    int scrollX = 0;
    int scrollY = 0;
    float zoom = 1.0f;

    int X(double u) const { return Trunc(static_cast<double>(zoom) * u - scrollX + orgX); }
    int Y(double v) const { return Trunc(static_cast<double>(zoom) * v - scrollY + orgY); }
    int Len(double d) const { return Trunc(static_cast<double>(zoom) * d); }
    CRect Rect(int l, int t, int r, int b) const { return {X(l), Y(t), X(r), Y(b)}; }
};

inline const char *kCourier = "Courier New";
inline const char *kTimes = "Times New Roman";

// The 1-based page a diagram y stands on. A block's page is the one its anchor gives: the drawing
// and the project file both take it from here, so what is saved does not depend on whether the
// diagram was drawn since the block got there.
int PageAtY(int nY);

// Steps common to every block drawing before painting: screen position, page rule and the
// page-mode shift of scrollY (written back into the transform).
void PrepareBlock(CItemBase &item, Transform &t);

// Picture of a block by resource id from the library in use; null when it has none.
QImage BlockPicture(int nPictureId);
// The same from the base library, which printing always uses.
QImage PrintedBlockPicture(int nPictureId);

// Selects the block font ("Courier New" or "Times New Roman" at trunc(zoom * 100) tenths of a
// point) for the lifetime of the object.
class ScopedBlockFont
{
public:
    ScopedBlockFont(CDC *pDC, const char *face, float zoom);
    ~ScopedBlockFont();
    ScopedBlockFont(const ScopedBlockFont &) = delete;
    ScopedBlockFont &operator=(const ScopedBlockFont &) = delete;

private:
    CDC *m_pDC;
    std::optional<QFont> m_previous;
};

// Transparent background, comment (centred on width, 32 units above) and name (16 above). The
// junction draws its comment 16 units above and no name.
void DrawBlockTexts(CDC *pDC, const CItemBase &item, const Transform &t, int width, bool bJunction);
// Picture stretched from srcW x srcH pixels over the block's width x height units, ANDed.
void DrawBlockPicture(CDC *pDC, const QImage &picture, const CItemBase &item, const Transform &t, int srcW, int srcH,
                      int width, int height);
// Four red 8 x 8 squares centred on the corners of the block's width x height rectangle.
void DrawSelectionMarks(CDC *pDC, const CItemBase &item, const Transform &t, int width, int height);
// Value caption under the block, left-aligned from the block's left edge; blue, then black,
// unless bKeepColour (the PWM block leaves the text colour as it is).
void DrawCaption(CDC *pDC, const CItemBase &item, const Transform &t, const std::string &text, bool bKeepColour);
// Where the block's value caption stands at zoom 1, in diagram units, as tall as it grows while
// the diagram runs (a counter's current values, a PWM block's step); an empty box at the block's
// bottom edge when the block draws none. The layout leaves it room, and wires keep off it.
CRect CaptionBox(const CItemBase &item);
// Every text the block draws around itself at zoom 1, in diagram units: its name and its comment
// above it where their letters stand (centred, 8 units a character, a line of 16), and its value
// caption below it. What a wire must keep off, edges included: a run along an edge touches the
// letters.
std::vector<CRect> TextBoxes(const CItemBase &item);
// TextBoxes as a zoom draws the texts, still in diagram units: the font a zoom takes is not the
// zoom-1 font scaled, so letters drawn smaller can reach further right or lower than the zoom-1
// box scaled. Each box is the zoom-1 box grown to hold them.
std::vector<CRect> TextBoxesAtZoom(const CItemBase &item, float zoom);
// What the block takes on the page: its picture and its texts, the line of its name counted even
// before it has one.
CRect Footprint(const CItemBase &item);

} // namespace modeldraw
