// Pictures ANDed straight into the painted image land on exactly the pixels the paint engine's own
// AND gives: over any background, translucent ones included, within every kind of clip, and in a
// widget painted into its window's larger image. Where the result could differ, nothing is drawn
// and the caller is told to draw through the painter.
#include "platform/TargetPixels.h"
#include "platform/Dc.h"
#include "support/PixelCanvas.h"
#include "support/TwinPanels.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <vector>

namespace {

// A block picture's kind of content: mostly white, with grays, colours and black.
QImage Picture(QSize size, unsigned seed)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const unsigned pick = random() % 8;
            image.setPixel(x, y,
                           pick < 4    ? 0xFFFFFFFFu
                           : pick == 4 ? 0xFF000000u
                                       : 0xFF000000u | (random() & 0xFFFFFFu));
        }
    }
    return image;
}

struct AndCase
{
    const char *name;
    QImage::Format format;
    QPoint at;          // where the picture goes, in device pixels
    QPoint move;        // the painter's translation
    QRegion clip;       // in logical units; empty: none
    QRegion systemClip; // in device pixels; empty: none
    bool direct;        // whether the picture can be ANDed in place
};

std::ostream &operator<<(std::ostream &os, const AndCase &c)
{
    return os << c.name;
}

const AndCase kCases[] = {
    {"Inside", QImage::Format_ARGB32_Premultiplied, {20, 15}, {}, {}, {}, true},
    {"OpaqueFormat", QImage::Format_RGB32, {20, 15}, {}, {}, {}, true},
    {"AcrossTheTopLeftCorner", QImage::Format_ARGB32_Premultiplied, {-17, -9}, {}, {}, {}, true},
    {"AcrossTheBottomRightCorner", QImage::Format_RGB32, {80, 61}, {}, {}, {}, true},
    {"EntirelyOutside", QImage::Format_ARGB32_Premultiplied, {300, 20}, {}, {}, {}, true},
    {"RectangleClip", QImage::Format_ARGB32_Premultiplied, {20, 15}, {}, QRegion(31, 20, 13, 40), {}, true},
    {"FrameAndEdgesClip", QImage::Format_RGB32, {5, 3}, {}, FrameAndEdges(), {}, true},
    {"ClipUnderAMove",
     QImage::Format_ARGB32_Premultiplied,
     {20, 15},
     {7, -4},
     QRegion(20, 20, 30, 30),
     {},
     true},
    {"SystemClip", QImage::Format_ARGB32_Premultiplied, {60, 50}, {}, {}, FrameAndEdges(), true},
    {"SystemClipAndClip",
     QImage::Format_RGB32,
     {50, 30},
     {3, 2},
     QRegion(55, 10, 40, 60),
     FrameAndEdges(),
     true},
    {"ClipShutEverythingOut", QImage::Format_RGB32, {20, 15}, {}, QRegion(200, 200, 5, 5), {}, true},
    {"NonPremultipliedTarget", QImage::Format_ARGB32, {20, 15}, {}, {}, {}, false},
    {"SixteenBitTarget", QImage::Format_RGB16, {20, 15}, {}, {}, {}, false},
};

class AndPixels : public ::testing::TestWithParam<AndCase>
{
};

TEST_P(AndPixels, MatchTheEnginesAnd)
{
    const AndCase &c = GetParam();
    const QImage picture = Picture({45, 38}, 7);
    const QImage background = Noise({100, 80}, c.format, 11);
    const auto paint = [&](const std::function<void(QPainter &)> &draw) {
        return PaintClipped(background, c.move, c.clip, c.systemClip, draw);
    };
    const QImage expected = paint([&](QPainter &painter) {
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawImage(c.at - c.move, picture);
    });
    bool direct = false;
    const QImage actual =
        paint([&](QPainter &painter) { direct = platform::AndPictureOntoTarget(painter, c.at, picture); });
    EXPECT_EQ(direct, c.direct);
    EXPECT_EQ(actual, c.direct ? expected : background);
}

INSTANTIATE_TEST_SUITE_P(PictureAnd, AndPixels, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PictureAnd, DrawsNothingWhereItCannotMatchThePainter)
{
    const QImage picture = Picture({20, 20}, 3);
    const QImage background = Noise({60, 60}, QImage::Format_ARGB32_Premultiplied, 5);
    const std::pair<const char *, std::function<void(QPainter &)>> setups[] = {
        {"scaled", [](QPainter &p) { p.scale(2, 2); }},
        {"moved by part of a pixel", [](QPainter &p) { p.translate(0.5, 0); }},
        {"translucent", [](QPainter &p) { p.setOpacity(0.5); }},
    };
    for (const auto &[name, setup] : setups) {
        SCOPED_TRACE(name);
        QImage image = background;
        {
            QPainter painter(&image);
            setup(painter);
            EXPECT_FALSE(platform::AndPictureOntoTarget(painter, {10, 10}, picture));
        }
        EXPECT_EQ(image, background);
    }
    QImage image = background;
    QPainter painter(&image);
    EXPECT_FALSE(
        platform::AndPictureOntoTarget(painter, {10, 10}, picture.convertToFormat(QImage::Format_ARGB32)))
        << "a picture with alpha";
    QImage doubleRatio = picture;
    doubleRatio.setDevicePixelRatio(2);
    EXPECT_FALSE(platform::AndPictureOntoTarget(painter, {10, 10}, doubleRatio));
}

// A widget inside a window paints into the window's image, shifted by its place in it and kept
// to the area its paint event names.
TEST(PictureAnd, WidgetInAWindowMatchesTheEnginesAnd)
{
    // A new picture each time: ANDing one twice changes nothing, so a repaint reaching outside its
    // area would go unseen.
    const auto paint = [](bool direct) {
        return [direct](QPainter &painter, unsigned paints) {
            painter.drawImage(QPoint(0, 0), Noise(QSize(90, 70), QImage::Format_RGB32, paints));
            const QImage picture = Picture({50, 40}, paints);
            if (direct) {
                CDC dc(painter);
                dc.StretchBlt(13, 9, picture.width(), picture.height(), picture, 0, 0, picture.width(),
                              picture.height(), RasterOp::SrcAnd);
            } else {
                painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                painter.drawImage(QPoint(13, 9), picture);
            }
        };
    };
    CTwinPanels panels(QSize(90, 70), paint(true), paint(false));
    const long long before = platform::PicturesAndedInPlace();
    for (const QRect area : {QRect(0, 0, 90, 70), QRect(20, 15, 17, 30)}) {
        const auto [direct, engine] = panels.Repaint(area);
        ASSERT_FALSE(direct.isNull());
        EXPECT_EQ(direct, engine) << area.width();
    }
    EXPECT_EQ(platform::PicturesAndedInPlace() - before, 2) << "both paints ANDed in the window's image";
}

// Premultiplied pictures (lines of text, junction dots) are drawn over the target as the engine
// draws an image: every coverage of a few colours over opaque, translucent, white and black pixels, in rows
// of every length up to a few groups of four, blank pixels among them.
TEST(PictureOver, RowMatchesTheEnginesImageDraw)
{
    std::mt19937 random(20261212);
    std::vector<std::uint32_t> ink;
    std::vector<std::uint32_t> under;
    for (const QRgb colour : {qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(200, 30, 90), qRgb(255, 255, 255)}) {
        for (std::uint32_t c = 0; c < 256; ++c) {
            const auto v = static_cast<std::uint32_t>(random() % 256);
            const auto opaque = static_cast<std::uint32_t>(0xff000000u | (random() & 0xffffffu));
            for (const std::uint32_t d :
                 {opaque, v << 24 | (v / 2) << 16 | (v / 3), 0xffffffffu, 0xff000000u, 0u}) {
                const bool blank = c == 0 || random() % 5 == 0;
                ink.push_back(
                    blank ? 0u : qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), int(c))));
                under.push_back(d);
            }
        }
    }
    std::size_t at = 0;
    while (at < ink.size()) {
        const int n = static_cast<int>(std::min<std::size_t>(1 + random() % 23, ink.size() - at));
        QImage picture(n, 1, QImage::Format_ARGB32_Premultiplied);
        QImage expected(n, 1, QImage::Format_ARGB32_Premultiplied);
        for (int k = 0; k < n; ++k) {
            picture.setPixel(k, 0, ink[at + std::size_t(k)]);
            expected.setPixel(k, 0, under[at + std::size_t(k)]);
        }
        QImage actual = expected;
        {
            QPainter painter(&expected);
            painter.drawImage(QPoint(0, 0), picture);
        }
        platform::DrawOverRow(reinterpret_cast<std::uint32_t *>(actual.scanLine(0)),
                              reinterpret_cast<const std::uint32_t *>(picture.constScanLine(0)), n);
        ASSERT_EQ(actual, expected) << "row at " << at << " of " << n;
        at += std::size_t(n);
    }
}

} // namespace
