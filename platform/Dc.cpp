#include "platform/Dc.h"

#include "platform/DcInternal.h"

#include <QHashFunctions>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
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

using platform::dc::DeviceSafe;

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
    ++platform::dc::ContextSerial();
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
    // The width is the paper's, not the device's: a print preview showing the page smaller shows
    // the line thinner, as the sheet does, where a cosmetic pen would keep its dots on the screen.
    // Pages are drawn in device units, so on the printer itself both come to the same dots.
    QPen printed = pen;
    printed.setCosmetic(false);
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
