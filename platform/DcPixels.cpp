// The device context's facts about its target and the paths that write the target's pixels
// straight, where that gives the very pixels the painter would.
#include "platform/Dc.h"
#include "platform/DcInternal.h"
#include "platform/TargetPixels.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

const CDC::DeviceFacts &CDC::Device() const
{
    if (m_device.valid) {
        // Only the CDC changes the transform between calls; a caller changes it through Painter().
        Q_ASSERT(m_device.world == m_painter.worldTransform());
        return m_device;
    }
    DeviceFacts facts;
    facts.valid = true;
    facts.world = m_painter.worldTransform();
    facts.device = m_painter.deviceTransform();
    const QPaintEngine *engine = m_painter.paintEngine();
    facts.combines = !m_printing && engine && engine->type() == QPaintEngine::Raster;
    if (const QPaintDevice *device = m_painter.device()) {
        facts.hasDevice = true;
        facts.dpr = device->devicePixelRatioF();
        facts.pixels = QRect(0, 0, device->width(), device->height());
    }
    facts.moveOnly = facts.device.type() <= QTransform::TxTranslate;
    facts.wholePixelMoves = facts.moveOnly && facts.device.dx() == std::floor(facts.device.dx()) &&
                            facts.device.dy() == std::floor(facts.device.dy());
    // Where the device lies in the pixels the painter writes: a widget drawn into its window's
    // picture lies where the widget stands in the window (the diagram below the menu and tool
    // bars), and the device transform moves every shape there. That transform is the painter's
    // own followed by the move (and the screen's pixel ratio): what is left of it once the
    // painter's own is undone places the device.
    facts.target = facts.pixels;
    bool bInvertible = false;
    const QTransform fromLogical = m_painter.combinedTransform().inverted(&bInvertible);
    if (bInvertible)
        facts.target = (fromLogical * facts.device).mapRect(facts.pixels);
    // Generous bounds in device pixels: a widget measures itself in logical pixels, an image in
    // device pixels.
    facts.reach = QRectF(facts.target.topLeft(),
                         QSizeF(std::max<qreal>(facts.target.width(), facts.pixels.width() * facts.dpr) + 1,
                                std::max<qreal>(facts.target.height(), facts.pixels.height() * facts.dpr) + 1));
    m_device = facts;
    return m_device;
}

bool CDC::CanCombinePixels() const
{
    return Device().combines;
}

const CDC::ClipFacts &CDC::Clip() const
{
    if (m_clip.valid) {
#ifndef QT_NO_DEBUG
        // Drawing from a clip the painter no longer has would change pixels it must not.
        thread_local unsigned checks = 0;
        Q_ASSERT(m_painter.hasClipping() == m_clip.painterClip.has_value());
        Q_ASSERT(++checks % 16 != 0 || !m_clip.painterClip || *m_clip.painterClip == m_painter.clipRegion());
#endif
        return m_clip;
    }
    ClipFacts facts;
    facts.valid = true;
    if (m_painter.hasClipping())
        facts.painterClip = m_painter.clipRegion();
    const DeviceFacts &device = Device();
    if (device.hasDevice && device.device.type() <= QTransform::TxScale && device.device.isInvertible()) {
        const QRectF onDevice = device.device.inverted().mapRect(device.reach);
        std::vector<QRectF> areas;
        if (facts.painterClip) {
            for (const QRect &r : *facts.painterClip) {
                const QRectF area = QRectF(r).intersected(onDevice);
                if (!area.isEmpty())
                    areas.push_back(area);
            }
        } else {
            areas.push_back(onDevice);
        }
        facts.visible = std::move(areas);
    }
    const QPaintEngine *engine = m_painter.paintEngine();
    const QPaintDevice *target = engine ? engine->paintDevice() : nullptr;
    if (device.combines && device.wholePixelMoves && target && target->devType() == QInternal::Image) {
        const auto *image = static_cast<const QImage *>(target);
        facts.format = image->format();
        facts.move = QPoint(static_cast<int>(device.device.dx()), static_cast<int>(device.device.dy()));
        facts.pixels = platform::WritableTargetPixels(m_painter, image->rect());
        facts.spriteTarget = device.hasDevice && device.dpr == 1.0;
    }
    m_clip = std::move(facts);
    return m_clip;
}

CDC::ClipFacts CDC::Narrowed(const ClipFacts &outer, const QRect &rect) const
{
    ClipFacts inner = outer;
    inner.painterClip = outer.painterClip ? *outer.painterClip & rect : QRegion(rect);
    if (inner.visible) {
        std::vector<QRectF> areas;
        for (const QRectF &area : *inner.visible) {
            const QRectF kept = area.intersected(QRectF(rect));
            if (!kept.isEmpty())
                areas.push_back(kept);
        }
        inner.visible = std::move(areas);
    }
    if (inner.pixels)
        inner.pixels->area &= rect.translated(inner.move);
    return inner;
}

bool CDC::FillDirect(const QRect &rect, const QColor &color)
{
    // Colours finer than a pixel holds are converted by the engine with a rounding of its own. Large
    // fills are the engine's: its fill loop beats a plain one, and its work around a call no longer
    // counts.
    constexpr std::int64_t kMaxDirectPixels = 1024;
    if (m_rop2 != Rop2::CopyPen || std::int64_t{rect.width()} * rect.height() > kMaxDirectPixels)
        return false;
    const std::optional<QRgb> pixel = platform::ExactPixel(color);
    if (!pixel || qAlpha(*pixel) != 255)
        return false;
    const ClipFacts &clip = Clip();
    if (!clip.pixels || m_painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    platform::FillTargetPixels(*clip.pixels, rect.translated(clip.move), *pixel);
    return true;
}

void CDC::Fill(const QRect &rect, const QColor &color)
{
    if (!FillDirect(rect, color))
        m_painter.fillRect(rect, color);
}

void CDC::Fill(const QRect &rect, const QBrush &brush)
{
    if (brush.style() != Qt::SolidPattern || !FillDirect(rect, brush.color()))
        m_painter.fillRect(rect, brush);
}

bool CDC::RectVisible(const QRectF &rect) const
{
    // Only screen pictures are culled: a diagram of eight pages shows one or two of them, and
    // drawing the others, clipped pixel by pixel, costs most of a repaint.
    const DeviceFacts &device = Device();
    if (!device.combines || !device.hasDevice)
        return true;
    const qreal pen = std::max<qreal>(m_pen.widthF(), 1) * device.dpr + 2;
    const QRectF shape = rect.normalized();
    if (device.moveOnly) {
        // Most shapes are only moved: the same test without mapping a rectangle through a transform.
        const qreal left = shape.x() + device.device.dx() - pen;
        const qreal top = shape.y() + device.device.dy() - pen;
        const QRectF &reach = device.reach;
        return left < reach.right() && reach.left() < left + (shape.width() + 2 * pen) && top < reach.bottom() &&
               reach.top() < top + (shape.height() + 2 * pen);
    }
    const QRectF drawn = device.device.mapRect(shape).adjusted(-pen, -pen, pen, pen);
    return drawn.intersects(device.reach);
}

bool CDC::InsideDevice(const QRect &rect) const
{
    const DeviceFacts &device = Device();
    if (!device.hasDevice)
        return false;
    return device.target.contains(device.device.mapRect(rect));
}

bool CDC::FillsHairlines() const
{
    // The raster engine plots a hairline pixel by pixel, about ten times slower than it fills a
    // span; nearly every wire segment is level or upright, so those become one-pixel rectangles
    // with the very same pixels wherever one logical unit is one device pixel.
    if (m_rop2 != Rop2::CopyPen || m_pen.style() != Qt::SolidLine || m_pen.brush().style() != Qt::SolidPattern)
        return false;
    const DeviceFacts &device = Device();
    return device.combines && device.wholePixelMoves;
}
