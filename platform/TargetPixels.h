#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <optional>

class QImage;
class QPainter;

// Drawing straight into the pixels of the image a raster painter paints, where the engine's own
// drawing would take a slow path for what is a simple loop here.
namespace platform {

// The image a raster painter draws into, and the part of a rectangle of it the painter may change.
struct TargetPixels
{
    const QImage *image = nullptr;
    QRegion area; // within the image, the painter's clip and the engine's system clip
    // The engine draws straight into this buffer; it is reached without a detach that would leave
    // the painter drawing into a copy.
    std::uint8_t *bits = nullptr;
    qsizetype bytesPerLine = 0;
    std::uint32_t *Row(int y) const { return reinterpret_cast<std::uint32_t *>(bits + y * bytesPerLine); }
};

// Calls row(pixels, sourceRow, sourceColumn, width) for every row of what the target may change of
// a picture placed at placed (the image's own pixels): pixels is the first target pixel, sourceRow
// and sourceColumn say where in the picture it lies.
template <typename RowFunction>
void ForEachTargetRow(const TargetPixels &target, const QRect &placed, RowFunction &&row)
{
    for (const QRect &area : target.area) {
        const QRect r = area & placed;
        if (r.isEmpty())
            continue;
        for (int y = r.top(); y <= r.bottom(); ++y)
            row(target.Row(y) + r.left(), y - placed.top(), r.left() - placed.left(), r.width());
    }
}

// The pixels of rect (in the image's own pixels) that drawing through the painter could change, or
// nothing where writing them directly could differ from it: a target that is no 32-bit image (RGB32
// or premultiplied ARGB32), a scale or a move by part of a pixel, translucency, or a painter
// redirected into a larger image without a system clip to keep it inside its widget.
std::optional<TargetPixels> WritableTargetPixels(QPainter &painter, const QRect &rect);

// ANDs a picture (RGB32) into the painted image, each result made opaque, exactly as drawing it with
// QPainter::RasterOp_SourceAndDestination would. The raster engine combines pixels that way with a
// plain loop spread over its thread pool, and a zoomed-in diagram ANDs a screenful of block pictures
// on every repaint: one pass here, on this thread, takes a fraction of that.
//
// at is the picture's top-left corner in the pixels of the image being painted. Returns false,
// having drawn nothing, where the target cannot be written directly.
bool AndPictureOntoTarget(QPainter &painter, QPoint at, const QImage &picture);
// The same into pixels found beforehand: where one painter state holds for many pictures, the
// pixels are found once.
bool AndPictureOntoPixels(const TargetPixels &target, QPoint at, const QImage &picture);

// The raster engine's multiplication of a pixel's four channels by a / 255, rounded its way.
inline std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

// Draws n premultiplied pixels (s) over the target (d) as the engine draws an image over opaque or
// premultiplied pixels: the source plus the target times what the source leaves, rounded as the
// engine rounds.
void DrawOverRow(std::uint32_t *d, const std::uint32_t *s, int n);

// Draws a premultiplied picture (ARGB32_Premultiplied) at (in the image's own pixels) as the
// engine draws an image over opaque or premultiplied pixels.
void DrawImageOntoPixels(const TargetPixels &target, QPoint at, const QImage &picture);

// Sets the pixels of rect (the image's own pixels) that the target may change to one opaque
// premultiplied colour, as the engine's fill of an opaque colour does. A diagram makes thousands of
// small fills a repaint, and for a few pixels the engine's work around a fill outweighs the fill.
void FillTargetPixels(const TargetPixels &target, const QRect &rect, std::uint32_t pixel);

// How many fills were made in place, for tests that must know which way one went.
long long &FillsInPlace();

// How many pictures were ANDed in place, for tests that must know which way one went.
long long &PicturesAndedInPlace();

} // namespace platform
