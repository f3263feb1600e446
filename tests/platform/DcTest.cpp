/*
 * Draws through a CDC, a drawing context laid over a QPainter, and checks the pixels or text sizes
 * that come out. Fixture tests send a lambda through Paint and then read the shared 64 x 64 image
 * back, pixel by pixel or whole. Other tests build their own images, and some draw the same thing
 * a second time with plain QPainter calls and expect the two images to be equal. A CDC refers to a
 * live painter, so it is made after the painter and goes before it, and the painter has ended
 * before its image is compared.
 */
#include "platform/Dc.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(250, 0, 0);

// A white 64 x 64 canvas that a test draws on through a CDC.
class DcCanvas : public ::testing::Test
{
protected:
    DcCanvas() : image(64, 64, QImage::Format_RGB32) { image.fill(kWhite); }

    // Each call makes a new painter and a new CDC, so a pen, font or raster operation selected in
    // one call has to be selected again in the next. What carries over is the image, which lets a
    // test draw on top of its earlier result.
    template <typename Draw> void Paint(Draw draw, bool printing = false)
    {
        QPainter painter(&image);
        CDC dc(painter, printing);
        draw(dc);
    }
    QRgb At(int x, int y) const { return image.pixel(x, y); }

    QImage image;
};

TEST_F(DcCanvas, LinesLeaveOutTheirEndPoint)
{
    // The last LineTo has no MoveTo before it: it starts at (20, 9), where the line before it
    // ended. No pen is selected either, so the black pixels also show what a new CDC draws with.
    Paint([](CDC &dc) {
        dc.MoveTo(2, 5);
        dc.LineTo(8, 5);
        dc.MoveTo(20, 2);
        dc.LineTo(20, 9);
        dc.LineTo(30, 9);
    });
    EXPECT_EQ(At(1, 5), kWhite);
    EXPECT_EQ(At(2, 5), kBlack);
    EXPECT_EQ(At(7, 5), kBlack);
    EXPECT_EQ(At(8, 5), kWhite);
    EXPECT_EQ(At(20, 2), kBlack);
    EXPECT_EQ(At(20, 8), kBlack);
    // The corner is drawn by the second line, whose start it is.
    EXPECT_EQ(At(20, 9), kBlack);
    EXPECT_EQ(At(29, 9), kBlack);
    EXPECT_EQ(At(30, 9), kWhite);
}

TEST_F(DcCanvas, RectangleExcludesRightAndBottomEdges)
{
    Paint([](CDC &dc) {
        dc.SelectBrush(platform::SolidBrush(QColor(kRed)));
        // Covers columns 2 to 9 and rows 2 to 7: the pen takes the outermost pixels in black and
        // the brush fills the rest in red.
        dc.Rectangle(2, 2, 10, 8);
        // Without a pen, only the brush, one pixel smaller.
        dc.SelectPen(platform::NullPen());
        // Reaches columns 20 to 26 and rows 2 to 6, so column 27 and row 7 stay white, although an
        // outlined rectangle with these corners would cover them.
        dc.Rectangle(20, 2, 28, 8);
        dc.FillSolidRect(CRect(40, 2, 48, 8), QColor(kBlack));
    });
    EXPECT_EQ(At(2, 2), kBlack);
    EXPECT_EQ(At(9, 7), kBlack);
    EXPECT_EQ(At(5, 5), kRed);
    EXPECT_EQ(At(10, 5), kWhite);
    EXPECT_EQ(At(5, 8), kWhite);

    EXPECT_EQ(At(20, 2), kRed);
    EXPECT_EQ(At(26, 6), kRed);
    EXPECT_EQ(At(27, 5), kWhite);
    EXPECT_EQ(At(24, 7), kWhite);

    EXPECT_EQ(At(40, 2), kBlack);
    EXPECT_EQ(At(47, 7), kBlack);
    EXPECT_EQ(At(48, 5), kWhite);
    EXPECT_EQ(At(44, 8), kWhite);
}

TEST_F(DcCanvas, NotXorPenDrawnTwiceRestoresTheImage)
{
    image.fill(qRgb(10, 200, 30));
    const QImage before = image;
    // The operation gives NOT (pen XOR pixel). With the black pen that is the inverse of the
    // pixel: (10, 200, 30) becomes (245, 55, 225), and a second pass inverts it back. The null
    // brush leaves the inside alone, so only the outline is touched.
    auto band = [](CDC &dc) {
        dc.SetROP2(Rop2::NotXorPen);
        dc.SelectBrush(platform::NullBrush());
        dc.Rectangle(5, 5, 40, 30);
    };
    Paint(band);
    EXPECT_EQ(At(5, 5), qRgb(245, 55, 225));
    Paint(band);
    EXPECT_EQ(image, before);
}

// 48 x 48 picture: left half green, right half white.
QImage Picture()
{
    QImage picture(48, 48, QImage::Format_RGB32);
    picture.fill(kWhite);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 24; ++x)
            picture.setPixel(x, y, qRgb(0, 255, 0));
    return picture;
}

TEST_F(DcCanvas, PictureIsAndedOnScreenAndWhiteIsTransparentOnPaper)
{
    const QRgb background = qRgb(255, 0, 255);
    // Both passes draw on the same image, so it is filled afresh each time. On screen, green (0,
    // 255, 0) ANDed with the background (255, 0, 255) gives black, and white gives the background
    // back. On paper, green has to arrive unmixed.
    for (bool printing : {false, true}) {
        SCOPED_TRACE(printing);
        image.fill(background);
        Paint([](CDC &dc) { dc.StretchBlt(2, 2, 60, 60, Picture(), 0, 0, 48, 48, RasterOp::SrcAnd); },
              printing);
        EXPECT_EQ(At(3, 30), printing ? qRgb(0, 255, 0) : kBlack);
        EXPECT_EQ(At(60, 30), background);
        EXPECT_EQ(At(1, 1), background);
    }
}

TEST_F(DcCanvas, PicturesOnPaperKeepSharpCellsAtAnyScale)
{
    // A 3 x 2 picture stretched to 45 x 30 on paper: every cell is one exact colour up to its
    // edge, with no blending of neighbours, and white stays the paper's own.
    QImage picture(3, 2, QImage::Format_RGB32);
    const QRgb cells[2][3] = {{kBlack, kRed, kWhite}, {qRgb(0, 0, 200), kBlack, kBlack}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, cells[y][x]);
    const QRgb paper = qRgb(255, 0, 255);
    image.fill(paper);
    // 45 / 3 and 30 / 2 both give 15, so each source pixel becomes a block of 15 x 15, and the
    // whole covers columns 4 to 48 and rows 6 to 35.
    Paint([&](CDC &dc) { dc.StretchBlt(4, 6, 45, 30, picture, 0, 0, 3, 2, RasterOp::SrcAnd); }, true);
    for (int y = 6; y < 36; ++y) {
        for (int x = 4; x < 49; ++x) {
            // Goes back from a canvas pixel to its cell: (20, 6) gives row 0 and column 16 / 15 =
            // 1, which is red.
            const QRgb expected = cells[(y - 6) / 15][(x - 4) / 15];
            // Stops at the first wrong pixel; otherwise a shifted picture could report up to 1350
            // failures.
            ASSERT_EQ(At(x, y), expected == kWhite ? paper : expected) << x << "," << y;
        }
    }
    EXPECT_EQ(At(3, 6), paper);
    EXPECT_EQ(At(49, 20), paper);
    EXPECT_EQ(At(20, 36), paper);
}

TEST_F(DcCanvas, StretchCopiesNearestPixels)
{
    // The nearest source pixel is the one under the centre of the target pixel: 29.5 * 48 / 60 =
    // 23.6 falls in column 23, and 30.5 * 48 / 60 = 24.4 in column 24.
    Paint([](CDC &dc) { dc.StretchBlt(0, 0, 60, 60, Picture(), 0, 0, 48, 48, RasterOp::SrcCopy); });
    // Column 29 of 60 maps to source column 23 (green), column 30 to 24 (white).
    EXPECT_EQ(At(29, 10), qRgb(0, 255, 0));
    EXPECT_EQ(At(30, 10), kWhite);
    EXPECT_EQ(At(60, 10), kWhite);
}

TEST(Dc, LevelAndUprightHairlinesHaveTheLineRasterisersPixels)
{
    struct Case
    {
        QPoint from;
        QPoint to;
        QPointF shift; // of the painter, in logical units
        qreal dpr;
    };
    // Covers both directions of level and upright lines, a slanted one, a painter moved by whole
    // and by half units, a pixel ratio of 2 and a start outside the image. The two points of a
    // case must differ, because the distance between them is a divisor below.
    const Case cases[] = {
        {{2, 5}, {40, 5}, {0, 0}, 1},   {{40, 7}, {2, 7}, {0, 0}, 1},     {{9, 1}, {9, 50}, {0, 0}, 1},
        {{11, 50}, {11, 1}, {0, 0}, 1}, {{3, 3}, {30, 20}, {0, 0}, 1},    {{2, 5}, {40, 5}, {3, 4}, 1},
        {{2, 5}, {40, 5}, {0.5, 0}, 1}, {{9, 1}, {9, 20}, {0, 0}, 2},     {{-40, 6}, {20, 6}, {0, 0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x() << "," << c.from.y() << " to " << c.to.x() << ","
                                        << c.to.y() << " shift " << c.shift.x() << " dpr " << c.dpr);
        // The image has 64 * dpr pixels a side, so with the ratio set it still measures 64 x 64 in
        // the logical units the cases are given in.
        const auto canvas = [&c] {
            QImage image(qRound(64 * c.dpr), qRound(64 * c.dpr), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.dpr);
            image.fill(kWhite);
            return image;
        };
        QImage drawn = canvas();
        {
            QPainter painter(&drawn);
            painter.translate(c.shift);
            CDC dc(painter);
            dc.MoveTo(c.from.x(), c.from.y());
            dc.LineTo(c.to.x(), c.to.y());
        }
        // The reference: the raster engine's own hairline up to the pixel before the end.
        QImage expected = canvas();
        {
            QPainter painter(&expected);
            painter.translate(c.shift);
            painter.setPen(platform::SolidPen(1, Qt::black));
            const QPoint d = c.to - c.from;
            // QPainter draws a line's last point and CDC does not, so the reference has to stop
            // one step short along the longer axis. From (3, 3) to (30, 20) that is 27 steps: 26 /
            // 27 of (27, 17) rounds to (26, 16), and the line ends at (29, 19).
            const int steps = std::max(std::abs(d.x()), std::abs(d.y()));
            const double t = static_cast<double>(steps - 1) / steps;
            painter.drawLine(c.from, c.from + QPoint(static_cast<int>(std::lround(d.x() * t)),
                                                     static_cast<int>(std::lround(d.y() * t))));
        }
        EXPECT_EQ(drawn, expected);
    }
}

TEST(Dc, StretchedPicturesOnScreenMatchADirectStretchAtEverySizeAndPixelRatio)
{
    struct Case
    {
        // The target is in logical units, the source in pixels of the picture.
        QRect target;
        QRect source;
        qreal dpr;
    };
    // Each case twice: the second drawing reuses what the first stretched.
    const Case cases[] = {
        {{2, 2, 60, 60}, {0, 0, 48, 48}, 1}, {{2, 2, 60, 60}, {0, 0, 48, 48}, 1}, {{5, 3, 30, 17}, {0, 0, 48, 48}, 1},
        {{1, 1, 45, 45}, {10, 4, 30, 30}, 1}, {{2, 2, 60, 60}, {0, 0, 48, 48}, 2}, {{2, 2, 60, 60}, {0, 0, 48, 48}, 2},
        {{-20, 10, 60, 60}, {0, 0, 48, 48}, 1},
    };
    // One picture serves the whole loop, so a repeated case stretches the very same image again.
    const QImage picture = Picture();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x() << "," << c.target.y() << " " << c.target.width() << "x"
                                        << c.target.height() << " dpr " << c.dpr);
        const auto canvas = [&c] {
            QImage image(qRound(64 * c.dpr), qRound(64 * c.dpr), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.dpr);
            image.fill(qRgb(255, 0, 255));
            return image;
        };
        QImage drawn = canvas();
        {
            QPainter painter(&drawn);
            CDC dc(painter);
            dc.StretchBlt(c.target.x(), c.target.y(), c.target.width(), c.target.height(), picture, c.source.x(),
                          c.source.y(), c.source.width(), c.source.height(), RasterOp::SrcAnd);
        }
        QImage expected = canvas();
        {
            // The reference is stretched at device size first, 120 x 120 for a 60 x 60 target at
            // ratio 2, and only then combined with the background. Setting the ratio afterwards
            // brings it back to 60 x 60 logical units, so the second draw copies it without
            // scaling.
            QImage scaled(c.target.size() * c.dpr, QImage::Format_RGB32);
            QPainter(&scaled).drawImage(QRect(QPoint(0, 0), scaled.size()), picture, c.source);
            scaled.setDevicePixelRatio(c.dpr);
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            painter.drawImage(c.target.topLeft(), scaled);
        }
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(DcCanvas, DrawingThatReachesIntoTheTargetFromOutsideShowsItsVisiblePart)
{
    Paint([](CDC &dc) {
        dc.MoveTo(-500, 10);
        dc.LineTo(30, 10);
        // Drawn upwards, so the end point left out is row 20 and the last row drawn is 21, while
        // the start lies far below the canvas.
        dc.MoveTo(40, 900);
        dc.LineTo(40, 20);
        dc.SetBkMode(BkMode::Transparent);
        dc.SelectFont(platform::PointFont("Courier New", 120));
        dc.TextOut(-7, 30, std::string("WWW"));
        // The left 10 columns fall outside. Column 5 of the canvas is 15 into the picture, which
        // is source column 12, still in the green half.
        dc.StretchBlt(-10, 50, 60, 60, Picture(), 0, 0, 48, 48, RasterOp::SrcAnd);
    });
    EXPECT_EQ(At(0, 10), kBlack);
    EXPECT_EQ(At(29, 10), kBlack);
    EXPECT_EQ(At(40, 63), kBlack);
    EXPECT_EQ(At(40, 21), kBlack);
    // Counts pixels of any shade but white, since the exact shapes of the letters are not what is
    // tested.
    int inked = 0;
    for (int y = 30; y < 46; ++y) {
        for (int x = 0; x < 8; ++x)
            inked += At(x, y) != kWhite;
    }
    EXPECT_GT(inked, 0) << "the letters cut by the left edge";
    EXPECT_EQ(At(5, 60), qRgb(0, 255, 0));
}

namespace {

// A widget that draws through a CDC straight onto whatever its paint event gives it.
class CDcWidget : public QWidget
{
public:
    CDcWidget(QWidget *parent, std::function<void(CDC &)> draw) : QWidget(parent), m_draw(std::move(draw)) {}

protected:
    // Runs the callback at every paint, also when the widget is painted as part of its parent's
    // grab, so what it captures must outlive the widget.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        CDC dc(painter);
        m_draw(dc);
    }

private:
    std::function<void(CDC &)> m_draw;
};

} // namespace

// A widget below others in its window is drawn into the window's picture where it stands: what
// it draws in its lowest rows, as deep as it stands from the window's top, is shown all the same,
// by every kind of drawing, and nothing of it lands outside the widget.
TEST(Dc, AWidgetLowInItsWindowShowsItsLastRows)
{
    QWidget window;
    window.resize(100, 150);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    window.setPalette(palette);
    // Apart from the white fill, everything here lies in rows 60 to 89 of the widget, which are
    // rows 120 to 149 of the window.
    CDcWidget view(&window, [](CDC &dc) {
        dc.FillSolidRect(0, 0, 100, 90, QColor(Qt::white));
        dc.MoveTo(0, 85);
        dc.LineTo(100, 85);
        dc.Rectangle(10, 60, 30, 80);
        dc.Ellipse(40, 60, 50, 70);
        dc.SetBkMode(BkMode::Transparent);
        dc.SelectFont(platform::PointFont("Courier New", 80));
        dc.TextOut(60, 62, std::string("W"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(qRgb(0, 255, 0));
        dc.StretchBlt(80, 60, 8, 8, picture, 0, 0, 8, 8, RasterOp::SrcAnd);
    });
    view.setGeometry(0, 60, 100, 90);
    // Grabbed alone, the widget stands at the top of its picture, so this serves as the reference
    // for the same widget drawn 60 rows down. Both grabs are brought to one format so that their
    // pixel values can be compared.
    const QImage own = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Makes sure the reference holds the line at row 85; two pictures that both lacked it would
    // match.
    ASSERT_EQ(own.pixel(50, 85), kBlack);
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 100; ++x)
            differ += own.pixel(x, y) != shown.pixel(x, y + 60) ? 1 : 0;
    }
    EXPECT_EQ(differ, 0);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(shown.pixel(x, y), qRgb(0, 0, 255)) << x << ", " << y << ": drawn outside the widget";
    }
}

TEST_F(DcCanvas, ShapesReachingTheIntegerLimitsShowTheirVisiblePart)
{
    // Corners of a diagram far off the pages, zoomed in: no width may wrap around.
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    Paint([](CDC &dc) {
        // The distance from kMin to kMax does not fit in an int, so a width taken as right minus
        // left in int arithmetic would overflow.
        dc.Ellipse(kMin, kMin, kMax, kMax);
        dc.SelectBrush(platform::SolidBrush(QColor(250, 0, 0)));
        dc.Rectangle(kMin, 40, kMax, 50);
        dc.Ellipse(kMax - 6, kMax - 6, kMax, kMax);
        dc.FillSolidRect(kMax - 5, 0, kMax, 10, QColor(0, 0, 0));
        dc.MoveTo(kMin, 20);
        dc.LineTo(kMax, 20);
        // The text starts two units before the largest int, so the place where it ends is beyond
        // the range.
        dc.TextOut(kMax - 2, 0, std::string("name far right"));
        // Here the last pair is a width and a height, not a corner, so left plus width overflows
        // an int.
        dc.StretchBlt(kMax - 10, 0, kMax, 60, Picture(), 0, 0, 48, 48, RasterOp::SrcAnd);
    });
    EXPECT_EQ(At(10, 20), kBlack) << "the line across the canvas";
    EXPECT_EQ(At(10, 40), kBlack) << "the rectangle's top edge";
    EXPECT_EQ(At(10, 45), kRed) << "its inside";
}

TEST(Dc, TextIsMeasuredForTheResolutionOfEachTarget)
{
    // A font sized in points takes its pixels from the target's resolution.
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSizeF(10);
    for (int pass = 0; pass < 2; ++pass) {
        // Going from 96 to 300 and back, twice over, shows that a size measured for one resolution
        // is not handed out for another.
        for (const int dpi : {96, 300, 96}) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << " dpi " << dpi);
            QImage image(32, 32, QImage::Format_RGB32);
            // Qt keeps the resolution in dots per metre, and an inch is 0.0254 m: 96 dpi becomes
            // 3780.
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            QPainter painter(&image);
            CDC dc(painter);
            dc.SelectFont(font);
            const QFontMetrics expected(font, &image);
            const CSize size = dc.GetTextExtent(QStringLiteral("Pump 12"));
            EXPECT_EQ(size.cx, expected.horizontalAdvance(QStringLiteral("Pump 12")));
            EXPECT_EQ(size.cy, expected.height());
        }
    }
}

TEST(Dc, CourierNewIsLiberationMonoAtTenthsOfAPoint)
{
    // The size is in tenths of a point and is turned into pixels at 96 to the inch: 100 is 10
    // points, 10 * 96 / 72 = 13.3, so 13, and 200 gives 26.7, so 27. Size 0 still yields one
    // pixel.
    const QFont font = platform::PointFont("Courier New", 100);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Mono");
    EXPECT_EQ(platform::PointFont("Times New Roman", 200).pixelSize(), 27);
    EXPECT_EQ(platform::PointFont("Courier New", 0).pixelSize(), 1);
    EXPECT_EQ(platform::ResolveFontFamily("Times New Roman"), "Liberation Serif");
    // A family without a replacement keeps its own name.
    EXPECT_EQ(platform::ResolveFontFamily("Noto Sans"), "Noto Sans");
}

TEST_F(DcCanvas, TextIsPlacedByItsTopLeftCornerAndMeasuredByLines)
{
    CSize extent;
    CRect measured(10, 20, 10, 20);
    int lineHeight = 0;
    Paint([&](CDC &dc) {
        dc.SelectFont(platform::PointFont("Courier New", 100));
        dc.SetBkMode(BkMode::Transparent);
        extent = dc.GetTextExtent(std::string("I01"));
        lineHeight = extent.cy;
        // Only measures: the rectangle keeps its top left corner and grows to the longest line,
        // "Preset 10" with 9 characters, and to two line heights. Ink from this call would show
        // above row 30 in the scan below.
        dc.DrawText(std::string("T01\nPreset 10"), measured, DT_CALCRECT | DT_LEFT);
        dc.TextOut(4, 30, std::string("HH"));
    });
    // Eight pixels per character at 10 points is what the diagram's centring assumes.
    EXPECT_EQ(extent.cx, 24);
    EXPECT_EQ(measured, CRect(10, 20, 10 + 9 * 8, 20 + 2 * lineHeight));
    // Both start outside the canvas on opposite sides, so the first dark pixel sets them both.
    int top = 64, bottom = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 30; ++x)
            if (qGray(At(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(top, 30);
    EXPECT_LT(bottom, 30 + lineHeight);
}

// Casting a NaN or an out-of-range double to int is undefined in C++, so Trunc must give these a
// value itself: 0 for NaN and the nearer int limit for the rest.
TEST(Dc, TruncGoesTowardZeroAndNeverOverflows)
{
    const struct
    {
        double in;
        int out;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {0.5f * 601, 300},
                 {std::nan(""), 0},
                 {1e20, std::numeric_limits<int>::max()},
                 {-1e20, std::numeric_limits<int>::min()}};
    for (const auto &c : cases)
        EXPECT_EQ(platform::Trunc(c.in), c.out) << c.in;
}

} // namespace

TEST_F(DcCanvas, ThinLinesOnPaperKeepAReadableWidth)
{
    // A page at 1200 dpi, as printers and PDF files are set up.
    const int dotsPerMeter = static_cast<int>(std::lround(1200 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Counts the black pixels in one column, which is the line's thickness as long as a single
    // level line crosses that column.
    const auto thickness = [this](int x) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            rows += image.pixel(x, y) == kBlack ? 1 : 0;
        return rows;
    };
    Paint(
        [](CDC &dc) {
            dc.MoveTo(4, 32);
            dc.LineTo(60, 32);
        },
        true);
    // At 1200 dpi, 5 to 7 pixels are about 0.11 to 0.15 mm.
    EXPECT_GE(thickness(30), 5) << "a one-dot line at 1200 dpi is too faint to read";
    EXPECT_LE(thickness(30), 7);

    // The image keeps its 1200 dpi for this second drawing. Only the printing flag differs, so the
    // flag and not the resolution alone decides the widening.
    image.fill(kWhite);
    Paint([](CDC &dc) {
        dc.MoveTo(4, 32);
        dc.LineTo(60, 32);
    });
    EXPECT_EQ(thickness(30), 1) << "the screen keeps one pixel";
}
