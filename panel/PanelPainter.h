#pragma once
// Painting of the front panel: the controller picture, the display unit and status lamp, terminals,
// lamps, expansion strip, analog displays, the pressed key and the LCD. Everything is drawn in panel
// coordinates through the painter, so a target of any device pixel ratio gets it at its own
// resolution (picture pixels scaled without smoothing, glyph dots as rectangles) while the hit
// regions, which are in the same coordinates, keep matching what is shown.
#include "model/Diagram.h"

#include <QImage>

#include <array>
#include <functional>
#include <span>

class CFrontPanel;
class QPainter;

namespace panel {

// Where the painter takes pictures and glyphs from.
struct CPaintSources
{
    std::function<QImage(int nId)> bitmap; // library bitmap by id, null when missing
    const std::array<Glyph16, 96> *pFixedGlyphs = nullptr; // null: the font file is not loaded
    const std::array<Glyph16, 40> *pUserGlyphs = nullptr;
};

// The I/O image and analog inputs the live picture shows.
struct CPaintIo
{
    std::span<const int> ioI, ioX, ioQ, ioY;
    std::span<const float> analogIn;
};

// The whole panel onto a painter whose origin is the panel origin; the buffer of the LCD is
// updated as the cursor and colons blink.
void PaintPanel(QPainter &painter, CFrontPanel &panel, const CPaintIo &io, const CPaintSources &sources);
// The LCD alone (the last step of PaintPanel).
void PaintLcd(QPainter &painter, CFrontPanel &panel, const CPaintSources &sources);
// The panel in an image of the panel size plus one pixel, at a device pixel ratio.
QImage RenderPanel(CFrontPanel &panel, const CPaintIo &io, const CPaintSources &sources, qreal dpr);
// Text of an analog display: at least one integer digit and two decimals.
std::string FormatAnalogValue(float fValue);

} // namespace panel
