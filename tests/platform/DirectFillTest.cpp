// Opaque fills, outlines and level lines written straight into the painted image land on exactly
// the pixels the paint engine's own fills and strokes give: over any background, within every kind
// of clip, under whole-pixel moves, and after the clip changes between draws. Where the image
// cannot be written directly, the engine draws them as before.
#include "platform/Dc.h"
#include "platform/TargetPixels.h"
#include "support/PixelCanvas.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>

namespace {

struct FillCase
{
    const char *name;
    QImage::Format format;
    QPoint move;        // the painter's translation
    QRegion clip;       // in logical units; empty: none
    QRegion systemClip; // in device pixels; empty: none
    bool direct;        // whether fills go straight into the image
};

std::ostream &operator<<(std::ostream &os, const FillCase &c)
{
    return os << c.name;
}

const FillCase kCases[] = {
    {"Plain", QImage::Format_ARGB32_Premultiplied, {}, {}, {}, true},
    {"OpaqueFormat", QImage::Format_RGB32, {}, {}, {}, true},
    {"Moved", QImage::Format_ARGB32_Premultiplied, {7, -4}, {}, {}, true},
    {"RectangleClip", QImage::Format_RGB32, {}, QRegion(31, 20, 13, 40), {}, true},
    {"FrameAndEdgesClip", QImage::Format_ARGB32_Premultiplied, {}, FrameAndEdges(), {}, true},
    {"ClipUnderAMove", QImage::Format_ARGB32_Premultiplied, {-6, 5}, QRegion(20, 12, 30, 35), {}, true},
    {"SystemClip", QImage::Format_RGB32, {}, {}, FrameAndEdges(), true},
    {"SystemClipAndClipUnderAMove",
     QImage::Format_ARGB32_Premultiplied,
     {3, 2},
     QRegion(25, 10, 40, 60),
     FrameAndEdges(),
     true},
    {"ClipShutEverythingOut", QImage::Format_RGB32, {}, QRegion(300, 300, 5, 5), {}, true},
    {"NonPremultipliedTarget", QImage::Format_ARGB32, {}, FrameAndEdges(), {}, false},
    {"SixteenBitTarget", QImage::Format_RGB16, {2, 1}, {}, {}, false},
};

// Paints over the noise of a case's format with its move, clip and system clip.
QImage Paint(const FillCase &c, const std::function<void(QPainter &)> &draw)
{
    return PaintClipped(Noise({100, 80}, c.format, 11), c.move, c.clip, c.systemClip, draw);
}

QPen StrokePen(const QColor &color)
{
    QPen pen(color, 1);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// What a diagram draws by the thousand: solid rectangles, outlined rectangles with and without an
// inside, marks too small for an inside, and level and upright wire segments; each also across the
// image's edges. Drawn through a CDC, and the same through the engine's own fills and strokes.
void DrawShapes(CDC &dc)
{
    dc.FillSolidRect(CRect(4, 3, 40, 30), QColor(10, 200, 30));
    dc.FillSolidRect(CRect(60, 50, 57, 46), QColor(200, 10, 90)); // corners given the wrong way round
    dc.FillSolidRect(CRect(-5, 70, 12, 90), QColor(0, 0, 0));
    dc.FillSolidRect(CRect(20, 20, 20, 25), QColor(255, 255, 255));          // empty
    dc.FillSolidRect(CRect(30, 35, 36, 38), QColor::fromHsv(200, 255, 200)); // by hue
    dc.FillRect(CRect(70, 5, 90, 15), QBrush(QColor(40, 40, 240)));
    dc.FillRect(CRect(70, 18, 90, 28), QBrush(QColor(40, 40, 240), Qt::Dense4Pattern));
    dc.SelectPen(platform::SolidPen(1, QColor(0, 0, 255)));
    dc.SelectBrush(platform::SolidBrush(QColor(250, 0, 0)));
    dc.Rectangle(12, 40, 22, 47);
    dc.Rectangle(45, 8, 47, 10);
    dc.Rectangle(50, 60, 51, 66); // one pixel across: the pen covers it
    dc.SelectBrush(platform::SolidBrush(QColor(0, 128, 0, 128)));
    dc.Rectangle(25, 50, 35, 58); // translucent inside
    dc.SelectBrush(platform::NullBrush());
    dc.Rectangle(55, 25, 66, 33);
    dc.SelectPen(platform::NullPen());
    dc.SelectBrush(platform::SolidBrush(QColor(90, 90, 0)));
    dc.Rectangle(75, 40, 83, 46);
    dc.SelectPen(platform::SolidPen(1, QColor(0, 0, 0)));
    dc.MoveTo(2, 36);
    dc.LineTo(97, 36);
    dc.MoveTo(48, -3);
    dc.LineTo(48, 85);
    dc.MoveTo(90, 76);
    dc.LineTo(20, 76);
    dc.MoveTo(10, 10);
    dc.LineTo(30, 22);
}

void DrawShapesWithTheEngine(QPainter &painter)
{
    painter.fillRect(QRect(4, 3, 36, 27), QColor(10, 200, 30));
    painter.fillRect(QRect(57, 46, 3, 4), QColor(200, 10, 90));
    painter.fillRect(QRect(-5, 70, 17, 20), QColor(0, 0, 0));
    painter.fillRect(QRect(30, 35, 6, 3), QColor::fromHsv(200, 255, 200));
    painter.fillRect(QRect(70, 5, 20, 10), QBrush(QColor(40, 40, 240)));
    painter.fillRect(QRect(70, 18, 20, 10), QBrush(QColor(40, 40, 240), Qt::Dense4Pattern));
    const auto outline = [&](QRect r, const QColor &pen, const QBrush &inside) {
        painter.fillRect(r.adjusted(1, 1, -1, -1), inside);
        painter.setPen(StrokePen(pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    };
    outline(QRect(12, 40, 10, 7), QColor(0, 0, 255), QColor(250, 0, 0));
    outline(QRect(45, 8, 2, 2), QColor(0, 0, 255), QColor(250, 0, 0));
    painter.fillRect(QRect(50, 60, 1, 6), QColor(0, 0, 255));
    outline(QRect(25, 50, 10, 8), QColor(0, 0, 255), QColor(0, 128, 0, 128));
    outline(QRect(55, 25, 11, 8), QColor(0, 0, 255), Qt::NoBrush);
    painter.fillRect(QRect(75, 40, 7, 5), QColor(90, 90, 0));
    painter.setPen(StrokePen(QColor(0, 0, 0)));
    painter.drawLine(2, 36, 96, 36);
    painter.drawLine(48, -3, 48, 84);
    painter.drawLine(90, 76, 21, 76);
    painter.drawLine(10, 10, 29, 21);
}

class FillPixels : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(FillPixels, MatchTheEnginesFillsAndStrokes)
{
    const FillCase &c = GetParam();
    const QImage expected = Paint(c, [](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawShapesWithTheEngine(painter);
    });
    const long long before = platform::FillsInPlace();
    const QImage actual = Paint(c, [](QPainter &painter) {
        CDC dc(painter);
        DrawShapes(dc);
    });
    EXPECT_EQ(platform::FillsInPlace() > before, c.direct);
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(DirectFill, FillPixels, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The CDC keeps what it found of the painter's clip between draws: a clip changed through the CDC,
// through the painter it hands out, or by a box of text for its own lines, is the clip the next
// fill keeps to.
TEST(DirectFill, FollowsTheClipAsItChangesBetweenDraws)
{
    const FillCase c{"Plain", QImage::Format_ARGB32_Premultiplied, {3, -2}, {}, {}, true};
    const auto bands = [](const std::function<void(const QRect &, const QColor &)> &fill) {
        for (int i = 0; i < 8; ++i)
            fill(QRect(i * 12, 0, 7, 80), QColor(30 * i, 255 - 30 * i, 60));
    };
    const QImage expected = Paint(c, [&](QPainter &painter) {
        const auto fill = [&](const QRect &r, const QColor &color) { painter.fillRect(r, color); };
        bands(fill);
        painter.setClipRegion(FrameAndEdges());
        fill(QRect(0, 10, 100, 6), Qt::black);
        painter.setClipRect(QRect(40, 0, 20, 80), Qt::IntersectClip);
        fill(QRect(0, 20, 100, 6), Qt::white);
        painter.setClipping(false);
        {
            CDC dc(painter);
            dc.SetBkMode(BkMode::Transparent);
            CRect box(5, 40, 30, 52);
            dc.DrawText(std::string("Ab"), box, DT_LEFT);
        }
        fill(QRect(0, 30, 100, 6), Qt::blue);
        fill(QRect(0, 60, 100, 6), Qt::red);
    });
    const QImage actual = Paint(c, [&](QPainter &painter) {
        CDC dc(painter);
        const auto fill = [&](const QRect &r, const QColor &color) {
            dc.FillSolidRect(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), color);
        };
        bands(fill);
        dc.SelectClipRgn(FrameAndEdges());
        fill(QRect(0, 10, 100, 6), Qt::black);
        dc.Painter().setClipRect(QRect(40, 0, 20, 80), Qt::IntersectClip);
        fill(QRect(0, 20, 100, 6), Qt::white);
        dc.SelectNoClip();
        // A box of text clips its lines to itself, and only them.
        dc.SetBkMode(BkMode::Transparent);
        CRect box(5, 40, 30, 52);
        dc.DrawText(std::string("Ab"), box, DT_LEFT);
        fill(QRect(0, 30, 100, 6), Qt::blue);
        fill(QRect(0, 60, 100, 6), Qt::red);
    });
    EXPECT_EQ(actual, expected);
}

} // namespace
