#pragma once
#include "model/Geometry.h"

#include <string>

class CDC;
class CItemBase;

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

// Steps common to every block drawing before painting: screen position, page rule and the
// page-mode shift of scrollY (written back into the transform).
void PrepareBlock(CItemBase &item, Transform &t);

// Font, transparent background, comment and name; width is the block's width in diagram units.
// The junction draws no name.
void DrawBlockTexts(CDC *pDC, const CItemBase &item, const Transform &t, int width, bool bName);
// Picture by resource id stretched over the block (source srcW x srcH pixels).
void DrawBlockPicture(CDC *pDC, int nPictureId, const CItemBase &item, const Transform &t, int srcW, int srcH,
                      int width, int height);
// Four red 8 x 8 squares centred on the corners of the block's width x height rectangle.
void DrawSelectionMarks(CDC *pDC, const CItemBase &item, const Transform &t, int width, int height);
// Value caption under the block, in blue (the PWM block keeps the current colour).
void DrawCaption(CDC *pDC, const CItemBase &item, const Transform &t, const std::string &text, bool bBlue);

} // namespace modeldraw
