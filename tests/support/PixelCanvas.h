#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>

#include <functional>

class QPainter;

// Backgrounds and clips for tests that compare pixels written straight into an image with the
// paint engine's own drawing.

// Random pixels; in a format with alpha, also translucent ones, kept valid for premultiplied data.
QImage Noise(QSize size, QImage::Format format, unsigned seed);

// A clip of the kind a diagram's repaint sets on a 100 x 80 image: the page frame, and a column and
// a row along the far edges that reach past the image.
QRegion FrameAndEdges();

// Paints on a copy of image through a painter moved by move and clipped to clip (logical units,
// empty: none), within the engine's system clip systemClip (device pixels, empty: none), as a
// widget's paint event would.
QImage PaintClipped(QImage image, QPoint move, const QRegion &clip, const QRegion &systemClip,
                    const std::function<void(QPainter &)> &draw);
