// The device context's picture transfers: stretched copies on screen, runs of filled cells on
// paper.
#include "platform/Dc.h"
#include "platform/DcInternal.h"

#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

using platform::dc::DeviceSafe;

namespace {

struct ScaledKey
{
    qint64 image;
    int sx, sy, scx, scy, cx, cy;
    qreal dpr;
    bool operator==(const ScaledKey &) const = default;
};

struct ScaledKeyHash
{
    std::size_t operator()(const ScaledKey &k) const
    {
        return qHashMulti(0, k.image, k.sx, k.sy, k.scx, k.scy, k.cx, k.cy, k.dpr);
    }
};

// The part of a picture stretched to a device size. Every zoom step adds new sizes, so the store
// is emptied once it holds more than a few zoom levels of every picture take.
const QImage &ScaledPicture(const QImage &image, const QRect &source, QSize size, qreal dpr)
{
    constexpr qsizetype kMaxStoredBytes = 32 * 1024 * 1024;
    thread_local std::unordered_map<ScaledKey, QImage, ScaledKeyHash> store;
    thread_local qsizetype storedBytes = 0;
    const ScaledKey key{image.cacheKey(), source.x(), source.y(), source.width(), source.height(),
                        size.width(), size.height(), dpr};
    if (const auto it = store.find(key); it != store.end())
        return it->second;
    QImage scaled(size, QImage::Format_RGB32);
    if (storedBytes + scaled.sizeInBytes() > kMaxStoredBytes) {
        store.clear();
        storedBytes = 0;
    }
    storedBytes += scaled.sizeInBytes();
    {
        QPainter painter(&scaled);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(QPoint(0, 0), size), image.convertToFormat(QImage::Format_RGB32), source);
    }
    scaled.setDevicePixelRatio(dpr);
    return store.emplace(key, std::move(scaled)).first->second;
}

// Draws a picture on paper as filled cells, one per run of equal pixels (runs that repeat on the
// next rows grow downward). That is a vector drawing: it stays as sharp as the text at any printer
// resolution and a PDF stores it without loss, where a stretched image would be resampled and
// written as a lossy JPEG. White pixels are left out unless the picture is copied over the page.
void FillPixelRuns(QPainter &painter, const QImage &picture, QRect target, bool bCopyWhite)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32)
                             .mirrored(target.width() < 0, target.height() < 0);
    const QRectF area = QRectF(target).normalized();
    const int w = image.width();
    const int h = image.height();
    if (w == 0 || h == 0 || area.isEmpty())
        return;
    const qreal cellW = area.width() / w;
    const qreal cellH = area.height() / h;

    struct Run
    {
        int from;
        int to; // one past the last pixel
        QRgb colour;
        int top;
        int rows;
    };
    std::vector<Run> done;
    std::vector<Run> open; // runs of the previous row, left to right
    std::vector<Run> next;
    for (int row = 0; row < h; ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        next.clear();
        std::size_t k = 0;
        for (int col = 0; col < w;) {
            const QRgb colour = line[col] & 0x00FFFFFF;
            int end = col + 1;
            while (end < w && (line[end] & 0x00FFFFFF) == colour)
                ++end;
            if (bCopyWhite || colour != 0x00FFFFFF) {
                while (k < open.size() && open[k].from < col)
                    done.push_back(open[k++]);
                if (k < open.size() && open[k].from == col && open[k].to == end && open[k].colour == colour) {
                    Run grown = open[k++];
                    ++grown.rows;
                    next.push_back(grown);
                } else {
                    next.push_back(Run{col, end, colour, row, 1});
                }
            }
            col = end;
        }
        done.insert(done.end(), open.begin() + static_cast<std::ptrdiff_t>(k), open.end());
        open.swap(next);
    }
    done.insert(done.end(), open.begin(), open.end());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (const Run &run : done) {
        const QRectF cell(area.left() + run.from * cellW, area.top() + run.top * cellH, (run.to - run.from) * cellW,
                          run.rows * cellH);
        painter.fillRect(cell, QColor::fromRgb(run.colour));
    }
    painter.restore();
}

} // namespace

void CDC::StretchBlt(int x, int y, int cx, int cy, const QImage &image, int sx, int sy, int scx, int scy,
                     RasterOp rop)
{
    if (image.isNull() || cx == 0 || cy == 0 || scx <= 0 || scy <= 0)
        return;
    const int left = DeviceSafe(x);
    const int top = DeviceSafe(y);
    const QRect target(left, top, DeviceSafe(std::int64_t{x} + cx) - left, DeviceSafe(std::int64_t{y} + cy) - top);
    const QRect source(sx, sy, scx, scy);
    if (!RectVisible(target))
        return;
    const DeviceFacts &device = Device();
    if (rop == RasterOp::SrcAnd && device.combines && device.wholePixelMoves && device.dpr == 1 && cx > 0 &&
        cy > 0) {
        // The common case on screen, ANDed in place without a round of painter state: a diagram
        // draws a picture for every block.
        const QRect pixels =
            target.translated(static_cast<int>(device.device.dx()), static_cast<int>(device.device.dy()));
        const ClipFacts &clip = Clip();
        if (clip.pixels && platform::AndPictureOntoPixels(*clip.pixels, pixels.topLeft(),
                                                          ScaledPicture(image, source, pixels.size(), 1)))
            return;
    }
    m_painter.save();
    if (rop == RasterOp::SrcCopy) {
        m_painter.setCompositionMode(QPainter::CompositionMode_Source);
        m_painter.drawImage(target, image.convertToFormat(QImage::Format_RGB32), source);
    } else if (CanCombinePixels()) {
        m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // Combining while stretching takes the raster engine's slowest path, and a repaint draws
        // the same few pictures at one size hundreds of times: stretch each once in device pixels
        // and only combine afterwards. The device's own scale (its pixel ratio) stays with the
        // painter, so the stretched picture carries that ratio.
        const QTransform world = m_painter.worldTransform();
        const QRect pixels = m_painter.deviceTransform().mapRect(QRectF(target)).toAlignedRect();
        m_painter.setWorldTransform(QTransform());
        const QTransform base = m_painter.deviceTransform();
        if (cx > 0 && cy > 0 && !pixels.isEmpty() && world.type() <= QTransform::TxScale &&
            base.type() <= QTransform::TxScale && base.m11() > 0 && base.m11() == base.m22()) {
            const QImage &scaled = ScaledPicture(image, source, pixels.size(), base.m11());
            if (!platform::AndPictureOntoTarget(m_painter, pixels.topLeft(), scaled))
                m_painter.drawImage(base.inverted().map(QPointF(pixels.topLeft())), scaled);
        } else {
            m_painter.setWorldTransform(world);
            m_painter.drawImage(target, image.convertToFormat(QImage::Format_RGB32), source);
        }
    } else {
        // Printers and PDF cannot AND pixels: on paper, AND with white paper is the picture with its
        // white left out.
        FillPixelRuns(m_painter, image.copy(source), target, rop == RasterOp::SrcCopy);
    }
    m_painter.restore();
}

void CDC::BitBlt(int x, int y, int cx, int cy, const QImage &image, int sx, int sy, RasterOp rop)
{
    StretchBlt(x, y, cx, cy, image, sx, sy, cx, cy, rop);
}
