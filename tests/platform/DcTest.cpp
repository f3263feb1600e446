#include "platform/Dc.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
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
        dc.Rectangle(2, 2, 10, 8);
        // Without a pen, only the brush, one pixel smaller.
        dc.SelectPen(platform::NullPen());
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

TEST_F(DcCanvas, StretchCopiesNearestPixels)
{
    Paint([](CDC &dc) { dc.StretchBlt(0, 0, 60, 60, Picture(), 0, 0, 48, 48, RasterOp::SrcCopy); });
    // Column 29 of 60 maps to source column 23 (green), column 30 to 24 (white).
    EXPECT_EQ(At(29, 10), qRgb(0, 255, 0));
    EXPECT_EQ(At(30, 10), kWhite);
    EXPECT_EQ(At(60, 10), kWhite);
}

TEST(Dc, CourierNewIsLiberationMonoAtTenthsOfAPoint)
{
    const QFont font = platform::PointFont("Courier New", 100);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Mono");
    EXPECT_EQ(platform::PointFont("Times New Roman", 200).pixelSize(), 27);
    EXPECT_EQ(platform::PointFont("Courier New", 0).pixelSize(), 1);
    EXPECT_EQ(platform::ResolveFontFamily("Times New Roman"), "Liberation Serif");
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
        dc.DrawText(std::string("T01\nPreset 10"), measured, DT_CALCRECT | DT_LEFT);
        dc.TextOut(4, 30, std::string("HH"));
    });
    // Eight pixels per character at 10 points is what the diagram's centring assumes.
    EXPECT_EQ(extent.cx, 24);
    EXPECT_EQ(measured, CRect(10, 20, 10 + 9 * 8, 20 + 2 * lineHeight));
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
    EXPECT_GE(thickness(30), 5) << "a one-dot line at 1200 dpi is too faint to read";
    EXPECT_LE(thickness(30), 7);

    image.fill(kWhite);
    Paint([](CDC &dc) {
        dc.MoveTo(4, 32);
        dc.LineTo(60, 32);
    });
    EXPECT_EQ(thickness(30), 1) << "the screen keeps one pixel";
}
