#pragma once

#include <QPoint>

class QImage;
class QPainter;

namespace platform {

// ANDs a picture into the pixels of the image a raster painter draws on, each result made opaque,
// exactly as drawing it with QPainter::RasterOp_SourceAndDestination would, within the painter's
// clip and the engine's system clip. The raster engine combines pixels that way with a plain loop
// spread over its thread pool, and a zoomed-in diagram ANDs a screenful of block pictures on every
// repaint: one pass here, on this thread, takes a fraction of that.
//
// at is the picture's top-left corner in the pixels of the image being painted. Returns false,
// having drawn nothing, where the result could differ from the painter's: a target that is no
// 32-bit image, a scale or a move by part of a pixel, translucency, or a painter redirected into a
// larger image without a system clip to keep it inside its widget.
bool AndPictureOntoTarget(QPainter &painter, QPoint at, const QImage &picture);

// How many pictures were ANDed in place, for tests that must know which way one went.
long long &PicturesAndedInPlace();

} // namespace platform
