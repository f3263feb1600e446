#include "platform/Dc.h"

#include "platform/CodePage.h"
#include "platform/TargetPixels.h"
#include "platform/TextSprites.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

int Trunc(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

namespace {

// A diagram makes its pens and brushes by the hundred a repaint, in a handful of colours, and each
// one made anew is allocated; a copy of one kept only counts a reference. Colours finer than a
// pixel holds (hue-based or of 16-bit channels) are rare and made each time.
struct PenKey
{
    QRgb colour;
    int width;
    bool operator==(const PenKey &) const = default;
};

struct PenKeyHash
{
    std::size_t operator()(const PenKey &k) const { return qHashMulti(0, k.colour, k.width); }
};

QPen MakeSolidPen(int width, const QColor &color)
{
    QPen pen(color);
    if (width <= 1) {
        pen.setWidth(0); // cosmetic: one device pixel at any scale
        pen.setCapStyle(Qt::SquareCap);
    } else {
        pen.setWidth(width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

} // namespace

std::optional<QRgb> ExactPixel(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    const QRgba64 wide = color.rgba64();
    const QRgb pixel = wide.toArgb32();
    if (QRgba64::fromArgb32(pixel) != wide)
        return std::nullopt;
    return pixel;
}

QPen SolidPen(int width, const QColor &color)
{
    const std::optional<QRgb> pixel = ExactPixel(color);
    if (!pixel)
        return MakeSolidPen(width, color);
    thread_local std::unordered_map<PenKey, QPen, PenKeyHash> made;
    const PenKey key{*pixel, std::max(width, 1)};
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    if (made.size() >= 256)
        made.clear();
    return made.emplace(key, MakeSolidPen(width, color)).first->second;
}

QPen NullPen()
{
    return QPen(Qt::NoPen);
}

QBrush SolidBrush(const QColor &color)
{
    const std::optional<QRgb> pixel = ExactPixel(color);
    if (!pixel)
        return QBrush(color, Qt::SolidPattern);
    thread_local std::unordered_map<QRgb, QBrush> made;
    if (const auto it = made.find(*pixel); it != made.end())
        return it->second;
    if (made.size() >= 256)
        made.clear();
    return made.emplace(*pixel, QBrush(color, Qt::SolidPattern)).first->second;
}

QBrush NullBrush()
{
    return QBrush(Qt::NoBrush);
}

QString ResolveFontFamily(const QString &face)
{
    static const struct
    {
        const char *desktop;
        const char *local;
    } kMap[] = {
        {"Courier New", "Liberation Mono"},      {"Courier", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},    {"MS Shell Dlg", "Liberation Sans"},
    };
    for (const auto &entry : kMap) {
        if (face.compare(QLatin1String(entry.desktop), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.local);
    }
    return face;
}

long long &EllipseStampsDrawn()
{
    thread_local long long drawn = 0;
    return drawn;
}

QFont PointFont(const QString &face, int tenthsOfPoint)
{
    // Every block asks for its font on every repaint, and a font made anew is resolved anew by the
    // painter each time: the few faces and sizes of a diagram are made once.
    struct Key
    {
        QString face;
        int tenths;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &k) const { return qHashMulti(0, k.face, k.tenths); }
    };
    thread_local std::unordered_map<Key, QFont, KeyHash> made;
    Key key{face, tenthsOfPoint};
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    QFont font(ResolveFontFamily(face));
    if (font.family().contains(QLatin1String("Mono")))
        font.setStyleHint(QFont::TypeWriter);
    // Character height in pixels at 96 pixels per inch, rounded as the desktop's MulDiv rounds.
    const int tenths = std::abs(tenthsOfPoint);
    const int pixels = (tenths * 96 + 360) / 720;
    font.setPixelSize(std::max(1, pixels));
    font.setKerning(false);
    // Whole-pixel advances, as the desktop lays out text: the diagram centres names at 8 pixels per
    // character at 10 points.
    font.setHintingPreference(QFont::PreferFullHinting);
    if (made.size() >= 1024)
        made.clear();
    made.emplace(std::move(key), font);
    return font;
}

} // namespace platform

namespace {

// No device is this large. Shapes reaching further (from a diagram far off the pages, zoomed in)
// are cut back to it first, so that widths and corners never leave the integer range.
constexpr int kDeviceLimit = 1 << 29;

int DeviceSafe(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -kDeviceLimit, kDeviceLimit));
}

CRect DeviceSafe(const CRect &r)
{
    return {DeviceSafe(r.left), DeviceSafe(r.top), DeviceSafe(r.right), DeviceSafe(r.bottom)};
}

QStringList SplitLines(QString text)
{
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

} // namespace

CDC::CDC(QPainter &painter, bool printing)
    : m_painter(painter), m_printing(printing), m_pen(platform::SolidPen(1, Qt::black)),
      m_brush(platform::SolidBrush(Qt::white)), m_font(platform::PointFont(QStringLiteral("Arial"), 80))
{
    if (m_printing && m_painter.device()) {
        const int dpi = m_painter.device()->logicalDpiX();
        if (dpi >= 400)
            m_fPrintHairline = dpi / 200.0;
    }
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setPen(DevicePen(m_pen));
    m_painter.setBrush(m_brush);
    m_painter.setFont(m_font);
    m_appliedFont = m_font;
}

CDC::~CDC()
{
    m_painter.restore();
}

QPainter &CDC::Painter()
{
    ApplyFont();
    ForgetPainterState();
    return m_painter;
}

void CDC::ForgetPainterState()
{
    m_device.valid = false;
    m_clip.valid = false;
}

void CDC::SelectClipRgn(const QRegion &region, Qt::ClipOperation op)
{
    m_painter.setClipRegion(region, op);
    m_clip.valid = false;
}

void CDC::SelectNoClip()
{
    m_painter.setClipping(false);
    m_clip.valid = false;
}

bool CDC::GetClipRgn(QRegion &region) const
{
    const ClipFacts &clip = Clip();
    if (!clip.painterClip)
        return false;
    region = *clip.painterClip;
    return true;
}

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
    // Generous bounds in device pixels: a widget measures itself in logical pixels, an image in
    // device pixels.
    facts.reach = QSizeF(facts.pixels.width() * facts.dpr + 1, facts.pixels.height() * facts.dpr + 1);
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
        const QRectF onDevice = device.device.inverted().mapRect(QRectF(QPointF(0, 0), device.reach));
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

bool CDC::DrawSprite(QPoint whole, const platform::TextSprite &sprite)
{
    // The engine blends large pictures faster, with wider vector instructions than this build may
    // assume; small ones cost it more around the call than in it.
    constexpr qsizetype kMaxDirectPixels = 4096;
    const ClipFacts &clip = Clip();
    if (!clip.pixels ||
        (!sprite.gamma && qsizetype{sprite.image.width()} * sprite.image.height() > kMaxDirectPixels))
        return platform::DrawTextSprite(m_painter, whole, sprite);
    platform::DrawTextSpriteOnto(*clip.pixels, whole + clip.move, sprite);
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

const QPen &CDC::TextPen()
{
    const QColor color = m_textColor.isValid() ? m_textColor : QColor(Qt::black);
    if (m_textPen.color() != color || m_textPen.style() != Qt::SolidLine)
        m_textPen = QPen(color);
    return m_textPen;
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
        return left < device.reach.width() && 0 < left + (shape.width() + 2 * pen) &&
               top < device.reach.height() && 0 < top + (shape.height() + 2 * pen);
    }
    const QRectF drawn = device.device.mapRect(shape).adjusted(-pen, -pen, pen, pen);
    return drawn.intersects(QRectF(QPointF(0, 0), device.reach));
}

int CDC::TextWidth(const QString &text) const
{
    // Measuring lays the text out every time; a repaint measures the same names and captions in
    // the same few fonts over and over. One font is wider or narrower on devices of another
    // resolution (screen, printer), so the resolution is part of the key. The font's part of the
    // hash is found once per font.
    struct Key
    {
        std::size_t fontHash;
        QFont font;
        int dpiX;
        int dpiY;
        QString text;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &k) const { return qHashMulti(k.fontHash, k.dpiX, k.dpiY, k.text); }
    };
    thread_local std::unordered_map<Key, int, KeyHash> widths;
    const LineMetrics &metrics = Metrics();
    const QPaintDevice *device = m_painter.device();
    Key key{metrics.fontHash, metrics.font, device ? device->logicalDpiX() : 0,
            device ? device->logicalDpiY() : 0, text};
    if (const auto it = widths.find(key); it != widths.end())
        return it->second;
    if (widths.size() >= 8192)
        widths.clear();
    const int width = m_painter.fontMetrics().horizontalAdvance(text);
    widths.emplace(std::move(key), width);
    return width;
}

bool CDC::InsideDevice(const QRect &rect) const
{
    const DeviceFacts &device = Device();
    if (!device.hasDevice)
        return false;
    return device.pixels.contains(device.device.mapRect(rect));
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

QPen CDC::SelectPen(const QPen &pen)
{
    QPen old = m_pen;
    m_pen = pen;
    m_painter.setPen(DevicePen(pen));
    return old;
}

QPen CDC::DevicePen(const QPen &pen) const
{
    if (m_fPrintHairline <= 0 || pen.style() == Qt::NoPen || pen.widthF() > 0)
        return pen;
    QPen printed = pen;
    printed.setCosmetic(true);
    printed.setWidthF(m_fPrintHairline);
    return printed;
}

QBrush CDC::SelectBrush(const QBrush &brush)
{
    QBrush old = m_brush;
    m_brush = brush;
    m_painter.setBrush(brush);
    return old;
}

QFont CDC::SelectFont(const QFont &font)
{
    // The painter resolves and copies every font it is given, and every block selects its font and
    // the one before it back: the painter is given a font only when text is drawn or measured.
    return std::exchange(m_font, font);
}

QColor CDC::SetTextColor(const QColor &color)
{
    return std::exchange(m_textColor, color);
}

QColor CDC::SetBkColor(const QColor &color)
{
    return std::exchange(m_bkColor, color);
}

BkMode CDC::SetBkMode(BkMode mode)
{
    return std::exchange(m_bkMode, mode);
}

Rop2 CDC::SetROP2(Rop2 mode)
{
    return std::exchange(m_rop2, mode);
}

void CDC::ApplyRop2()
{
    if (!CanCombinePixels())
        return;
    switch (m_rop2) {
    case Rop2::CopyPen:
        break;
    case Rop2::Not:
        m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case Rop2::XorPen:
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case Rop2::NotXorPen:
        m_painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        break;
    }
}

void CDC::ResetRop2()
{
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

CPoint CDC::MoveTo(int x, int y)
{
    return std::exchange(m_pos, CPoint(x, y));
}

void CDC::LineTo(int x, int y)
{
    const CPoint from{DeviceSafe(m_pos.x), DeviceSafe(m_pos.y)};
    m_pos = CPoint(x, y);
    x = DeviceSafe(x);
    y = DeviceSafe(y);
    if (m_pen.style() == Qt::NoPen || from == CPoint(x, y))
        return;
    if (!RectVisible(QRectF(QPointF(from.x, from.y), QPointF(x, y))))
        return;
    ApplyRop2();
    if (m_pen.widthF() <= 1.0) {
        // One-pixel lines: draw up to the pixel before the end point, as the desktop does.
        const int dx = x - from.x;
        const int dy = y - from.y;
        const int steps = std::max(std::abs(dx), std::abs(dy));
        const double t = static_cast<double>(steps - 1) / steps;
        const QPoint last(from.x + static_cast<int>(std::lround(dx * t)),
                          from.y + static_cast<int>(std::lround(dy * t)));
        if (last == from.ToQPoint())
            m_painter.drawPoint(last);
        else if ((last.x() == from.x || last.y() == from.y) && FillsHairlines()) {
            const QRect span(QPoint(std::min(from.x, last.x()), std::min(from.y, last.y())),
                             QPoint(std::max(from.x, last.x()), std::max(from.y, last.y())));
            Fill(span, m_pen.color());
        } else
            m_painter.drawLine(from.ToQPoint(), last);
    } else {
        m_painter.drawLine(from.ToQPoint(), QPoint(x, y));
    }
    ResetRop2();
}

void CDC::Rectangle(int left, int top, int right, int bottom)
{
    CRect r = DeviceSafe(CRect(left, top, right, bottom));
    r.NormalizeRect();
    if (r.Width() < 2 || r.Height() < 2) {
        // Too small for an outline and an inside: the pen covers what there is.
        if (!r.IsRectEmpty() && m_pen.style() != Qt::NoPen)
            Fill(r.ToQRect(), m_pen.color());
        return;
    }
    // Selection marks and wire handles come by the hundred, most of them out of sight.
    if (!RectVisible(r.ToQRect()))
        return;
    ApplyRop2();
    if (m_pen.style() == Qt::NoPen) {
        // Without an outline the inside is one pixel narrower and lower.
        if (m_brush.style() != Qt::NoBrush)
            Fill(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1), m_brush);
    } else if (m_pen.widthF() <= 1.0 && FillsHairlines() && InsideDevice(r.ToQRect())) {
        // The outline as four one-pixel spans: the line rasteriser's very pixels, without the
        // cost of a stroke. An outline that leaves the target is clipped by the rasteriser in a
        // way of its own, so it keeps the stroke.
        const QColor color = m_pen.color();
        if (m_brush.style() == Qt::SolidPattern && m_brush.color().alpha() == 255 && color.alpha() == 255) {
            // Both opaque: the pen's colour over the whole rectangle, then the inside over it,
            // leave the very pixels of an outline around an inside, in two fills instead of five.
            Fill(r.ToQRect(), color);
            // Two pixels across leave no inside: wire handles and selection marks at small zooms.
            if (r.Width() > 2 && r.Height() > 2)
                Fill(QRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2), m_brush.color());
            ResetRop2();
            return;
        }
        if (m_brush.style() != Qt::NoBrush)
            Fill(QRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2), m_brush);
        Fill(QRect(r.left, r.top, r.Width(), 1), color);
        Fill(QRect(r.left, r.bottom - 1, r.Width(), 1), color);
        Fill(QRect(r.left, r.top + 1, 1, r.Height() - 2), color);
        Fill(QRect(r.right - 1, r.top + 1, 1, r.Height() - 2), color);
    } else if (m_pen.widthF() <= 1.0) {
        if (m_brush.style() != Qt::NoBrush)
            Fill(QRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2), m_brush);
        m_painter.save();
        m_painter.setBrush(Qt::NoBrush);
        QPen pen = m_pen;
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::SquareCap);
        m_painter.setPen(DevicePen(pen));
        m_painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
        m_painter.restore();
    } else {
        m_painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
    ResetRop2();
}

namespace {

// Room around a stamp for the outline's pixels, which may reach a pixel beyond the rectangle.
constexpr int kStampMargin = 2;

// An aliased ellipse drawn once on an empty picture: its pixels are either the pen's or the
// brush's colour at full strength or untouched, so copying the picture anywhere whole pixels away
// gives what drawing the ellipse there gives.
const QImage &EllipseStamp(QSize size, const QPen &pen, const QBrush &brush)
{
    struct Key
    {
        int w, h;
        QRgb pen, brush;
        bool hasBrush;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &k) const
        {
            return qHashMulti(0, k.w, k.h, k.pen, k.brush, k.hasBrush);
        }
    };
    thread_local std::unordered_map<Key, QImage, KeyHash> stamps;
    const bool hasBrush = brush.style() != Qt::NoBrush;
    const Key key{size.width(), size.height(), pen.color().rgba(), hasBrush ? brush.color().rgba() : 0, hasBrush};
    if (const auto it = stamps.find(key); it != stamps.end())
        return it->second;
    if (stamps.size() >= 256)
        stamps.clear();
    QImage stamp(size + QSize(2 * kStampMargin + 1, 2 * kStampMargin + 1), QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    {
        QPainter painter(&stamp);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawEllipse(QRect(QPoint(kStampMargin, kStampMargin), size));
    }
    return stamps.emplace(key, std::move(stamp)).first->second;
}

} // namespace

void CDC::Ellipse(int left, int top, int right, int bottom)
{
    CRect r = DeviceSafe(CRect(left, top, right, bottom));
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return;
    if (!RectVisible(r.ToQRect()))
        return;
    const QRect outline(r.left, r.top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1));
    // Junction dots come by the hundred, all of a few sizes, and the engine builds and fills a
    // curve for each: where one unit is one pixel and both colours are opaque, a dot is a stamp of
    // opaque and empty pixels, drawn once and copied. Within the target only: at its edges the
    // engine clips outlines in a way of its own.
    const QRect stamped = outline.adjusted(-kStampMargin, -kStampMargin, kStampMargin, kStampMargin);
    const auto opaque = [](const QColor &c) { return c.alpha() == 255; };
    // An inside without an outline is filled in a way that depends on where it lies.
    const bool penOk = m_pen.style() == Qt::SolidLine && m_pen.widthF() <= 1.0 &&
                       m_pen.brush().style() == Qt::SolidPattern && opaque(m_pen.color());
    const bool brushOk = m_brush.style() == Qt::NoBrush || (m_brush.style() == Qt::SolidPattern && opaque(m_brush.color()));
    if (penOk && brushOk && outline.width() <= 256 && outline.height() <= 256 && m_rop2 == Rop2::CopyPen &&
        Device().combines && Device().wholePixelMoves && Device().dpr == 1 && InsideDevice(stamped)) {
        const QImage &stamp = EllipseStamp(outline.size(), m_pen, m_brush);
        if (const ClipFacts &clip = Clip();
            clip.pixels && m_painter.compositionMode() == QPainter::CompositionMode_SourceOver)
            platform::DrawImageOntoPixels(*clip.pixels, stamped.topLeft() + clip.move, stamp);
        else
            m_painter.drawImage(stamped.topLeft(), stamp);
        ++platform::EllipseStampsDrawn();
        return;
    }
    ApplyRop2();
    m_painter.drawEllipse(outline);
    ResetRop2();
}

void CDC::FillSolidRect(const CRect &r, const QColor &color)
{
    CRect n = DeviceSafe(r);
    n.NormalizeRect();
    Fill(n.ToQRect(), color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, const QColor &color)
{
    FillSolidRect(CRect(x, y, DeviceSafe(std::int64_t{x} + cx), DeviceSafe(std::int64_t{y} + cy)), color);
}

void CDC::FillRect(const CRect &r, const QBrush &brush)
{
    CRect n = DeviceSafe(r);
    n.NormalizeRect();
    Fill(n.ToQRect(), brush);
}

namespace {

// The names and comments of a diagram are drawn on every repaint; converting their bytes each time
// costs as much as drawing the short ones.
const QString &DisplayText(const std::string &text)
{
    // Found by the bytes as they stand: a key made for each look-up would copy every comment.
    struct BytesHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
    };
    using Converted = std::unordered_map<std::string, QString, BytesHash, std::equal_to<>>;
    thread_local std::unordered_map<int, Converted> byCodePage;
    const platform::CodePage codePage = platform::ProjectCodePage();
    Converted &converted = byCodePage[static_cast<int>(codePage)];
    if (const auto it = converted.find(std::string_view(text)); it != converted.end())
        return it->second;
    if (converted.size() >= 8192)
        converted.clear();
    return converted.emplace(text, platform::ToUnicode(text, codePage)).first->second;
}

} // namespace

void CDC::TextOut(int x, int y, const std::string &text)
{
    TextOut(x, y, DisplayText(text));
}

void CDC::TextOut(int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    const LineMetrics &metrics = Metrics();
    // Bounds from the widest glyph, so that text out of sight is never laid out.
    if (!RectVisible(QRectF(x, y, double(metrics.maxWidth) * static_cast<double>(text.size()) + 1,
                            metrics.height + 1)))
        return;
    x = DeviceSafe(x);
    y = DeviceSafe(y);
    if (m_bkMode == BkMode::Opaque) {
        const QRect back(x, y, TextWidth(text), metrics.height);
        Fill(back, m_bkColor);
    }
    // Only the pen changes for the line.
    const QPen pen = m_painter.pen();
    m_painter.setPen(TextPen());
    DrawTextLine(metrics, x, y, text);
    m_painter.setPen(pen);
}

void CDC::ApplyFont() const
{
    if (!m_appliedFont.isCopyOf(m_font)) {
        m_painter.setFont(m_font);
        m_appliedFont = m_font;
    }
}

const CDC::LineMetrics &CDC::Metrics() const
{
    // Every use of the painter's font comes here first.
    ApplyFont();
    // The painter keeps one font object until another is set, so comparing it mostly compares one
    // pointer.
    const QFont &font = m_painter.font();
    if (!m_metrics || !(m_metrics->font == font)) {
        const QFontMetrics fm = m_painter.fontMetrics();
        m_metrics = LineMetrics{font, fm.ascent(), fm.height(), fm.maxWidth(), qHash(font)};
    }
    return *m_metrics;
}

CSize CDC::GetTextExtent(const std::string &text) const
{
    return GetTextExtent(platform::ToUnicode(text));
}

CSize CDC::GetTextExtent(const QString &text) const
{
    return {TextWidth(text), Metrics().height};
}

int CDC::DrawText(const std::string &text, CRect &rect, unsigned format)
{
    return DrawText(DisplayText(text), rect, format);
}

int CDC::DrawText(const QString &text, CRect &rect, unsigned format)
{
    // Most boxes hold one line without breaks, which needs no splitting.
    const bool plain = !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
    QStringList lines = plain                      ? QStringList{text}
                        : (format & DT_SINGLELINE) ? QStringList{QString(text).remove(QLatin1Char('\r'))}
                                                   : SplitLines(text);
    const int height = static_cast<int>(lines.size()) * Metrics().height;
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const QString &line : lines)
            width = std::max(width, TextWidth(line));
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        return height;
    }
    DrawTextLines(lines, rect, format);
    return height;
}

namespace {

// One line of text shaped in one font on one kind of device: its glyphs with their positions, and
// the ascent of the line, which the fallback fonts of Chinese text can make taller than the font's.
// A stretch of a line's glyphs drawn from one picture: the whole line, or for a line far wider
// than any client a piece of it, so that only the pieces in sight are made and kept.
struct LinePiece
{
    QList<QGlyphRun> runs;
    qreal left = 0;  // first and last glyph position across, from the line's origin
    qreal right = 0;
    // The picture is made the second time the piece is drawn: a window opened once is painted
    // without making pictures of lines that may never be drawn again.
    int nDraws = 0;
    std::optional<platform::TextSprite> sprite;
    QPointF spriteFraction;
    QRgb spriteColour = 0;
    bool spriteRefused = false;
};

struct ShapedLine
{
    QList<QGlyphRun> runs;
    qreal ascent = 0;
    qreal baseline = 0;  // of the first glyph, from the line's origin
    qreal pixelSize = 0; // of the largest font among the runs
    bool valid = false; // false: the text is no single line, so it is drawn as it stands
    std::vector<LinePiece> pieces;
};

// Lines wider than this are cut into pieces about a client's width apart.
constexpr qreal kWholeLineWidth = 2048;
constexpr qreal kPieceWidth = 1024;

std::vector<LinePiece> CutIntoPieces(const QList<QGlyphRun> &runs)
{
    qreal left = 0;
    qreal right = 0;
    bool any = false;
    for (const QGlyphRun &run : runs) {
        for (const QPointF &p : run.positions()) {
            left = any ? std::min(left, p.x()) : p.x();
            right = any ? std::max(right, p.x()) : p.x();
            any = true;
        }
    }
    std::vector<LinePiece> pieces;
    const auto whole = [&] {
        LinePiece piece;
        piece.runs = runs;
        piece.left = left;
        piece.right = right;
        return piece;
    };
    if (!any || right - left <= kWholeLineWidth) {
        pieces.push_back(whole());
        return pieces;
    }
    // Runs in their order, each cut where its glyphs have gone a piece's width: drawn in that
    // order the pieces lay the glyphs down in the very order the line does.
    for (const QGlyphRun &run : runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (indexes.size() != positions.size()) {
            pieces.clear();
            pieces.push_back(whole());
            return pieces;
        }
        qsizetype start = 0;
        while (start < indexes.size()) {
            qsizetype end = start + 1;
            while (end < indexes.size() && std::abs(positions[end].x() - positions[start].x()) < kPieceWidth)
                ++end;
            QGlyphRun part = run;
            part.setGlyphIndexes(indexes.mid(start, end - start));
            part.setPositions(positions.mid(start, end - start));
            LinePiece piece;
            piece.runs = {part};
            piece.left = positions[start].x();
            piece.right = positions[start].x();
            for (qsizetype i = start; i < end; ++i) {
                piece.left = std::min(piece.left, positions[i].x());
                piece.right = std::max(piece.right, positions[i].x());
            }
            pieces.push_back(std::move(piece));
            start = end;
        }
    }
    return pieces;
}

struct ShapedKey
{
    QFont font;
    int dpiX;
    int dpiY;
    QString text;
    // Hashing a font costs as much as a short line's text: the font's part is hashed once per font.
    std::size_t fontHash;
    bool operator==(const ShapedKey &other) const
    {
        return fontHash == other.fontHash && dpiX == other.dpiX && dpiY == other.dpiY && text == other.text &&
               font == other.font;
    }
};

struct ShapedKeyHash
{
    std::size_t operator()(const ShapedKey &k) const
    {
        return qHashMulti(k.fontHash, k.dpiX, k.dpiY, k.text);
    }
};

ShapedLine ShapeLine(const QFont &font, const QPaintDevice *device, const QString &text)
{
    ShapedLine shaped;
    for (const QChar c : text) {
        // Breaks and tabs are laid out differently by a text layout than by a plain draw.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return shaped;
    }
    if (text.isRightToLeft())
        return shaped;
    QTextLayout layout(text, font, device);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    const bool single = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    if (!single || line.textLength() != text.size())
        return shaped;
    shaped.runs = layout.glyphRuns();
    shaped.ascent = line.ascent();
    if (!shaped.runs.isEmpty() && !shaped.runs.front().positions().isEmpty())
        shaped.baseline = shaped.runs.front().positions().front().y();
    for (const QGlyphRun &run : shaped.runs)
        shaped.pixelSize = std::max(shaped.pixelSize, run.rawFont().pixelSize());
    shaped.valid = true;
    shaped.pieces = CutIntoPieces(shaped.runs);
    return shaped;
}

} // namespace

void CDC::DrawTextLine(const LineMetrics &metrics, int x, int y, const QString &text)
{
    // Shaping a line costs far more than drawing its glyphs, and a repaint draws the same names,
    // comments and captions in the same few fonts every time: shape each once and keep the glyphs.
    // Glyphs placed so land on exactly the pixels the plain draw gives. Printers and PDF draw
    // rarely and keep the plain draw.
    if (!CanCombinePixels()) {
        m_painter.drawText(QPoint(x, y + metrics.ascent), text);
        return;
    }
    thread_local std::unordered_map<ShapedKey, ShapedLine, ShapedKeyHash> shapedLines;
    thread_local qsizetype spriteBytes = 0;
    // Hashing a comment of a few hundred characters costs more than drawing its picture, and the
    // same string is drawn on every repaint: lines are found again by the address of their
    // characters. The string is kept with the entry, so that those characters can neither change
    // (a shared string detaches first) nor be freed and reused. Strings over characters of their
    // caller's (no shared data) are found by their text.
    struct SeenKey
    {
        const QChar *data;
        qsizetype size;
        std::size_t fontHash;
        int dpiX, dpiY;
        bool operator==(const SeenKey &) const = default;
    };
    struct SeenKeyHash
    {
        std::size_t operator()(const SeenKey &k) const
        {
            return qHashMulti(k.fontHash, reinterpret_cast<quintptr>(k.data), k.size, k.dpiX, k.dpiY);
        }
    };
    struct Seen
    {
        QString text;
        QFont font;
        ShapedLine *shaped;
    };
    thread_local std::unordered_map<SeenKey, Seen, SeenKeyHash> seen;
    const QPaintDevice *device = m_painter.device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    const bool shared = text.data_ptr().isMutable(); // characters held by a shared block of data
    const SeenKey seenKey{text.constData(), text.size(), metrics.fontHash, dpiX, dpiY};
    ShapedLine *found = nullptr;
    if (shared) {
        if (const auto at = seen.find(seenKey); at != seen.end() && at->second.font == metrics.font)
            found = at->second.shaped;
    }
    if (!found) {
        ShapedKey key{metrics.font, dpiX, dpiY, text, metrics.fontHash};
        auto it = shapedLines.find(key);
        if (it == shapedLines.end()) {
            // Each zoom step brings new fonts; a few thousand lines hold several zoom levels of the
            // largest diagram.
            if (shapedLines.size() >= 4096) {
                seen.clear();
                shapedLines.clear();
                spriteBytes = 0;
            }
            ShapedLine shaped = ShapeLine(metrics.font, device, text);
            it = shapedLines.emplace(std::move(key), std::move(shaped)).first;
        }
        found = &it->second;
        if (shared) {
            // Strings made for one repaint come with new addresses each time.
            if (seen.size() >= 8192)
                seen.clear();
            seen.insert_or_assign(seenKey, Seen{text, metrics.font, found});
        }
    }
    ShapedLine &shaped = *found;
    if (!shaped.valid) {
        m_painter.drawText(QPoint(x, y + metrics.ascent), text);
        return;
    }
    const QPointF origin(x, y + metrics.ascent - shaped.ascent);
    if (DrawsTextSprites()) {
        // Glyphs are placed by the fractional part of their position, so a picture is made for
        // one fraction and moved by whole pixels only.
        const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
        const QPointF fraction = origin - whole;
        const QRgb colour = m_painter.pen().color().rgba();
        const std::optional<std::vector<QRectF>> &visible = VisibleAreas();
        // Far more than any glyph reaches from its pen position, as glyph culling reckons it.
        const qreal reach = 2 * std::max<qreal>(shaped.pixelSize, metrics.height) + 4;
        const qreal baseline = origin.y() + shaped.baseline;
        for (LinePiece &piece : shaped.pieces) {
            if (visible) {
                const QRectF reached(origin.x() + piece.left - reach, baseline - reach,
                                     piece.right - piece.left + 2 * reach, 2 * reach);
                if (std::none_of(visible->begin(), visible->end(),
                                 [&](const QRectF &area) { return area.intersects(reached); }))
                    continue; // no glyph of it can reach a visible pixel
            }
            if (piece.sprite && (piece.spriteFraction != fraction || piece.spriteColour != colour)) {
                spriteBytes -= piece.sprite->Bytes();
                piece.sprite.reset();
            }
            if (!piece.sprite && !piece.spriteRefused)
                piece.nDraws = std::min(piece.nDraws + 1, 2);
            if (!piece.sprite && !piece.spriteRefused && piece.nDraws == 2 && m_nSpriteGlyphsLeft > 0) {
                qsizetype glyphs = 0;
                for (const QGlyphRun &run : piece.runs)
                    glyphs += run.glyphIndexes().size();
                m_nSpriteGlyphsLeft = static_cast<int>(std::max<qsizetype>(m_nSpriteGlyphsLeft - glyphs, -1));
                std::optional<platform::TextSprite> made =
                    platform::MakeTextSprite(piece.runs, fraction, colour);
                if (!made) {
                    piece.spriteRefused = true;
                    ++platform::TextSpriteStatistics().refused;
                } else {
                    // A few zoom levels of the largest diagram fit; past that the pictures of levels
                    // left behind go, and the lines in view are made again as they are drawn.
                    constexpr qsizetype kMaxSpriteBytes = 64 * 1024 * 1024;
                    if (spriteBytes + made->Bytes() > kMaxSpriteBytes) {
                        for (auto &entry : shapedLines) {
                            for (LinePiece &other : entry.second.pieces) {
                                other.sprite.reset();
                                other.nDraws = 0;
                            }
                        }
                        spriteBytes = 0;
                    }
                    spriteBytes += made->Bytes();
                    piece.sprite = std::move(made);
                    piece.spriteFraction = fraction;
                    piece.spriteColour = colour;
                    ++platform::TextSpriteStatistics().made;
                }
            }
            if (piece.sprite && DrawSprite(whole.toPoint(), *piece.sprite)) {
                ++platform::TextSpriteStatistics().drawn;
                continue;
            }
            for (const QGlyphRun &run : piece.runs) {
                if (visible)
                    DrawVisibleGlyphs(origin, run, *visible, metrics.height);
                else
                    m_painter.drawGlyphRun(origin, run);
            }
        }
        return;
    }
    const std::optional<std::vector<QRectF>> &visible = VisibleAreas();
    for (const QGlyphRun &run : shaped.runs) {
        if (visible)
            DrawVisibleGlyphs(origin, run, *visible, metrics.height);
        else
            m_painter.drawGlyphRun(origin, run);
    }
}

bool CDC::DrawsTextSprites() const
{
    // A picture blended over the target matches the glyphs only for an opaque pen blended
    // normally, on an image the engine blends as it blends text, with one logical unit one device
    // pixel and whole-pixel moves, so that the picture needs no resampling.
    const ClipFacts &clip = Clip();
    if (!clip.spriteTarget)
        return false;
    const QPen &pen = m_painter.pen();
    if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)
        return false;
    if (m_painter.compositionMode() != QPainter::CompositionMode_SourceOver || m_painter.opacity() != 1.0 ||
        !m_painter.testRenderHint(QPainter::TextAntialiasing))
        return false;
    const QFont &font = m_painter.font();
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    return platform::SpritesMatchGlyphs(static_cast<QImage::Format>(clip.format), pen.color().rgba());
}

const std::optional<std::vector<QRectF>> &CDC::VisibleAreas() const
{
    return Clip().visible;
}

void CDC::DrawVisibleGlyphs(const QPointF &origin, const QGlyphRun &run, const std::vector<QRectF> &visible,
                            int lineHeight)
{
    // A comment of a few hundred characters mostly lies outside the pages or the client, and the
    // paint engine costs as much for a glyph it clips away as for one it draws. Glyphs are drawn
    // each on its own, so leaving out those that cannot touch a visible pixel changes no pixel.
    // Decorations span the whole run and would be drawn shorter, so such runs are drawn whole.
    if (run.underline() || run.overline() || run.strikeOut()) {
        m_painter.drawGlyphRun(origin, run);
        return;
    }
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (indexes.isEmpty() || indexes.size() != positions.size()) {
        m_painter.drawGlyphRun(origin, run);
        return;
    }
    // Far more than any glyph reaches from its pen position, overhangs and hinting included.
    const qreal reach = 2 * std::max<qreal>(run.rawFont().pixelSize(), lineHeight) + 4;
    // A line's glyphs share its baseline, so only the spans across of the areas beside it matter.
    thread_local std::vector<std::pair<qreal, qreal>> spans;
    spans.clear();
    const qreal baseline = origin.y() + positions.front().y();
    for (const QRectF &area : visible) {
        if (area.bottom() >= baseline - reach && area.top() <= baseline + reach)
            spans.emplace_back(area.left() - reach, area.right() + reach);
    }
    thread_local std::vector<quint32> keptIndexes;
    thread_local std::vector<QPointF> keptPositions;
    keptIndexes.clear();
    keptPositions.clear();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const QPointF at = origin + positions[i];
        const bool near = std::abs(at.y() - baseline) < 1 &&
                          std::any_of(spans.begin(), spans.end(), [&](const auto &span) {
                              return at.x() >= span.first && at.x() <= span.second;
                          });
        // A glyph off the baseline (rare marks) is judged by its full reach.
        const bool reached =
            near || (std::abs(at.y() - baseline) >= 1 &&
                     std::any_of(visible.begin(), visible.end(), [&](const QRectF &area) {
                         return area.intersects(QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach));
                     }));
        if (reached) {
            keptIndexes.push_back(indexes[i]);
            keptPositions.push_back(positions[i]);
        }
    }
    if (keptIndexes.empty())
        return;
    if (static_cast<qsizetype>(keptIndexes.size()) == indexes.size()) {
        m_painter.drawGlyphRun(origin, run);
        return;
    }
    QGlyphRun kept = run;
    kept.setRawData(keptIndexes.data(), keptPositions.data(), static_cast<int>(keptIndexes.size()));
    m_painter.drawGlyphRun(origin, kept);
}

void CDC::DrawTextLines(const QStringList &lines, const CRect &rect, unsigned format)
{
    const int lineHeight = Metrics().height;
    if (!(format & DT_NOCLIP) && !RectVisible(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom))))
        return;
    m_painter.save();
    // The rectangle's clip narrows what is known of the painter's: the same answers, found from
    // the rectangle instead of from the painter.
    std::optional<ClipFacts> outer;
    if (!(format & DT_NOCLIP)) {
        Clip();
        outer = m_clip;
        m_painter.setClipRect(rect.ToQRect(), Qt::IntersectClip);
        m_clip = Narrowed(*outer, rect.ToQRect());
    }
    int y = rect.top;
    for (const QString &line : lines) {
        int x = rect.left;
        const int w = TextWidth(line);
        if (format & DT_CENTER)
            x = rect.left + (rect.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - w;
        if (m_bkMode == BkMode::Opaque)
            Fill(QRect(x, y, w, lineHeight), m_bkColor);
        m_painter.setPen(TextPen());
        DrawTextLine(Metrics(), x, y, line);
        y += lineHeight;
    }
    m_painter.restore();
    if (outer)
        m_clip = std::move(*outer);
}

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
