/*
 * Prepares repeatable noise images and clip regions, and paints on an image under both a painter
 * clip and a system clip.
 */
#include "support/PixelCanvas.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRect>

#include <random>

QImage Noise(QSize size, QImage::Format format, unsigned seed)
{
    QImage image(size, format);
    std::mt19937 random(seed);
    const bool alpha = image.hasAlphaChannel();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int a = alpha && random() % 3 == 0 ? int(random() % 256) : 255;
            // No channel exceeds the alpha, as premultiplied pixels require; with a = 255 the full
            // range is open.
            const auto channel = [&] { return int(random() % (a + 1)); };
            image.setPixel(x, y, qRgba(channel(), channel(), channel(), a));
        }
    }
    return image;
}

QRegion FrameAndEdges()
{
    QRegion kept(QRect(10, 6, 70, 50));
    kept += QRect(95, -1, 3, 83);
    kept += QRect(-1, 77, 103, 3);
    return kept;
}

QImage PaintClipped(QImage image, QPoint move, const QRegion &clip, const QRegion &systemClip,
                    const std::function<void(QPainter &)> &draw)
{
    image.bits(); // the copy of its own the painter would make, made before the clip is set on it
    QPaintEngine *engine = image.paintEngine();
    engine->setSystemClip(systemClip);
    {
        // The inner block ends the painter before the system clip is taken off the engine.
        QPainter painter(&image);
        painter.translate(move);
        // Set after the translation, so the region moves with the drawing.
        if (!clip.isEmpty())
            painter.setClipRegion(clip);
        draw(painter);
    }
    engine->setSystemClip(QRegion());
    return image;
}
