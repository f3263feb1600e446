// Black text drawn again and again through the device context comes from a kept picture of the
// line, and that picture lands on exactly the pixels of the glyphs drawn one by one, whatever lies
// under it; lines a picture could not reproduce keep drawing their glyphs.
#include "platform/Dc.h"
#include "platform/TextBlend.h"
#include "platform/TextSprites.h"
#include "support/TwinPanels.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

namespace {

// What the event loop does between paints, to the end.
void MakeAllPendingPictures()
{
    while (platform::MakePendingTextPictures(std::chrono::seconds(10))) {
    }
}

enum class Under
{
    White,
    RandomColours, // seeded, so a failure repeats
    TextAndLines,  // other text in another font and lines crossing the line
    Translucent,   // random colours, a third of them translucent
    DarkAndMixed,  // short runs of black, near black, white, random and translucent colours
};

enum class Clip
{
    None,
    Rect,
    Region,
};

enum class Path
{
    Sprite, // drawn from its picture once it has been drawn before
    Glyphs, // never drawn from a picture
    Either, // a picture only where no two glyphs share a pixel, which depends on font and text
};

struct SpriteCase
{
    const char *name;
    const char *face;
    int tenths;
    const char *utf8;
    Under under;
    Clip clip = Clip::None;
    int x = 6;
    QRgb colour = qRgb(0, 0, 0);
    qreal pixelRatio = 1.0;
    int letterSpacing = 0; // pixels; negative ones make glyphs overlap
    Path path = Path::Sprite;
    bool underline = false;
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    bool desktopFallback = false; // text outside the face drawn by the desktop's fallback font
};

std::ostream &operator<<(std::ostream &os, const SpriteCase &c)
{
    return os << c.name;
}

const char *const kComment = "Conveyor 3 start interlock: runs while the guard is closed (reset key).";
const char *const kLongComment = "Conveyor 3 start interlock: runs while the guard is closed (reset key). "
                                 "Conveyor 4 start interlock: runs while the guard is closed (reset key).";
// Chinese is drawn from a fallback font whose line is taller than the block font's, so its glyphs
// sit at a fractional height.
const char *const kChinese =
    "\xE6\xB0\xB4\xE6\xB3\xB5\xE7\xAB\x99\xE6\x8E\xA7\xE5\x88\xB6 pump 3 \xE6\xB3\xA8\xE6\x84\x8F: stop";

// Chinese characters set apart by spaces, so that no two glyphs share a pixel.
const char *const kChineseApart = "\xE6\xB0\xB4  \xE6\xB3\xB5  \xE7\xAB\x99";

// Which font draws Chinese for a font without it is the desktop's choice: GNU Unifont, which the
// build needs anyway, or whichever CJK font the desktop has (Droid Sans Fallback, Noto CJK). How
// many glyphs share a pixel, and so whether a line can have a picture, depends on that font; the
// cases that expect pictures name Unifont after the block font, the rest take the desktop's.
QFont WithPinnedFallback(QFont font)
{
    font.setFamilies({font.family(), QStringLiteral("Unifont")});
    return font;
}

constexpr QSize kCanvas(420, 48);

QImage Background(const SpriteCase &c)
{
    QImage image(kCanvas * c.pixelRatio, c.format);
    image.fill(Qt::white);
    if (c.under == Under::RandomColours || c.under == Under::Translucent) {
        std::uint32_t seed = 20261212;
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int alpha =
                    c.under == Under::Translucent && seed % 3 == 0 ? int(seed >> 4 & 0xff) : 255;
                row[x] = qPremultiply(
                    qRgba(int(seed >> 24), int(seed >> 16 & 0xff), int(seed >> 8 & 0xff), alpha));
            }
        }
    }
    if (c.under == Under::DarkAndMixed) {
        // Runs of one to five pixels, so that the pixels blended four at a time mix the kinds, black
        // ones above all: black stays black under any ink.
        std::uint32_t seed = 20261213;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            QRgb colour = 0;
            int left = 0;
            for (int x = 0; x < image.width(); ++x) {
                if (left-- == 0) {
                    left = int(next() % 5);
                    const std::uint32_t pick = next();
                    switch (pick % 6) {
                    case 0:
                    case 1:
                        colour = qRgb(0, 0, 0);
                        break;
                    case 2: {
                        const int dim = int(pick >> 3 & 0x0f);
                        colour = qRgb(dim, int(pick >> 7 & 0x0f), int(pick >> 11 & 0x0f));
                        break;
                    }
                    case 3:
                        colour = qRgb(255, 255, 255);
                        break;
                    case 4:
                        colour = qRgb(int(pick >> 3 & 0xff), int(pick >> 11 & 0xff), int(next() & 0xff));
                        break;
                    default:
                        colour = qPremultiply(
                            qRgba(int(pick >> 3 & 0x1f), 0, int(pick >> 8 & 0xff), int(pick >> 16 & 0xff)));
                        break;
                    }
                }
                row[x] = colour;
            }
        }
    }
    image.setDevicePixelRatio(c.pixelRatio);
    if (c.under == Under::TextAndLines) {
        QPainter painter(&image);
        painter.setFont(platform::PointFont(QStringLiteral("Times New Roman"), 140));
        painter.setPen(QColor(200, 30, 30));
        painter.drawText(QPoint(2, 30), QStringLiteral("Underneath: overlapping words ANDOR"));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(40, 22), QStringLiteral("black words below the line"));
        painter.drawLine(0, 12, 419, 14);
        painter.fillRect(QRect(60, 0, 1, 48), Qt::black);
    }
    return image;
}

void ApplyClip(QPainter &painter, Clip clip)
{
    switch (clip) {
    case Clip::None:
        break;
    case Clip::Rect:
        painter.setClipRect(QRect(31, 7, 140, 13));
        break;
    case Clip::Region: {
        QRegion kept(QRect(10, 4, 90, 40));
        kept += QRect(150, 0, 3, 48);
        kept += QRect(200, 10, 100, 5);
        painter.setClipRegion(kept);
        break;
    }
    }
}

QFont FontOf(const SpriteCase &c)
{
    QFont font = platform::PointFont(QString::fromLatin1(c.face), c.tenths);
    if (c.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, c.letterSpacing);
    font.setUnderline(c.underline);
    return c.desktopFallback ? font : WithPinnedFallback(font);
}

class TextSpritePixels : public ::testing::TestWithParam<SpriteCase>
{
};

// Three paints, each a few pixels further right: the first lays the line out and draws its glyphs,
// its picture is made between the paints, and the next two only move it.
TEST_P(TextSpritePixels, MatchGlyphsDrawnOneByOne)
{
    const SpriteCase &c = GetParam();
    const QString text = QString::fromUtf8(c.utf8);
    const QFont font = FontOf(c);
    const platform::TextSpriteCounters before = platform::TextSpriteStatistics();
    for (int round = 0; round < 3; ++round) {
        const int x = c.x + 7 * round;
        QImage expected = Background(c);
        {
            QPainter painter(&expected);
            ApplyClip(painter, c.clip);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(c.colour));
            painter.drawText(QPoint(x, 5 + painter.fontMetrics().ascent()), text);
        }
        QImage actual = Background(c);
        {
            QPainter painter(&actual);
            ApplyClip(painter, c.clip);
            CDC dc(painter);
            dc.SelectFont(font);
            dc.SetBkMode(BkMode::Transparent);
            dc.SetTextColor(QColor::fromRgba(c.colour));
            dc.TextOut(x, 5, text);
        }
        ASSERT_EQ(actual, expected) << "round " << round;
        MakeAllPendingPictures();
    }
    const platform::TextSpriteCounters after = platform::TextSpriteStatistics();
    const long long drawn = after.drawn - before.drawn;
    if (c.path == Path::Sprite) {
        EXPECT_GE(drawn, 1);
    } else if (c.path == Path::Glyphs) {
        EXPECT_EQ(drawn, 0);
    }
}

const SpriteCase kSpriteCases[] = {
    {"Courier80OnWhite", "Courier New", 80, kComment, Under::White},
    {"Courier80OnRandomColours", "Courier New", 80, kComment, Under::RandomColours},
    {"Courier80OverTextAndLines", "Courier New", 80, kComment, Under::TextAndLines},
    {"Times80OnRandomColours", "Times New Roman", 80, kComment, Under::RandomColours},
    {"Arial100OnRandomColours", "Arial", 100, kComment, Under::RandomColours, Clip::None, 6, qRgb(0, 0, 0),
     1.0, 0, Path::Either},
    {"Times140OverTextAndLines", "Times New Roman", 140, "Pulse 12: Wave AVAV fifty", Under::TextAndLines},
    {"LargeCourierOnRandomColours", "Courier New", 320, "Q0A B12", Under::RandomColours},
    {"TinyCourier2PxOnRandomColours", "Courier New", 15, kComment, Under::RandomColours, Clip::None, 6,
     qRgb(0, 0, 0), 1.0, 0, Path::Either},
    {"TinyCourier3PxOnRandomColours", "Courier New", 24, kComment, Under::RandomColours, Clip::None, 6,
     qRgb(0, 0, 0), 1.0, 0, Path::Either},
    {"TinyTimes3PxOverTextAndLines", "Times New Roman", 24, kComment, Under::TextAndLines, Clip::None, 6,
     qRgb(0, 0, 0), 1.0, 0, Path::Either},
    {"ChineseFallbackOnRandomColours", "Courier New", 80, kChinese, Under::RandomColours, Clip::None, 6,
     qRgb(0, 0, 0), 1.0, 0, Path::Either},
    {"ChineseFallbackClippedByRegion", "Courier New", 100, kChinese, Under::TextAndLines, Clip::Region, 6,
     qRgb(0, 0, 0), 1.0, 0, Path::Either},
    {"ClippedByRect", "Courier New", 80, kComment, Under::RandomColours, Clip::Rect},
    {"ClippedByRegion", "Courier New", 100, kComment, Under::RandomColours, Clip::Region},
    {"TimesClippedByRegion", "Times New Roman", 100, kComment, Under::RandomColours, Clip::Region, 6,
     qRgb(0, 0, 0), 1.0, 0, Path::Either},
    {"PartlyLeftOfTheTarget", "Courier New", 100, kComment, Under::RandomColours, Clip::None, -150},
    {"PartlyRightOfTheTarget", "Courier New", 100, kComment, Under::RandomColours, Clip::None, 300},
    // Opaque colours other than black: the picture holds the colour at each coverage.
    {"BlueOverRandomColours", "Courier New", 80, kComment, Under::RandomColours, Clip::None, 6,
     qRgb(0, 0, 250)},
    {"RedTimesOverTextAndLines", "Times New Roman", 100, kComment, Under::TextAndLines, Clip::Region, 6,
     qRgb(250, 0, 0)},
    {"GreyOverTranslucentColours", "Courier New", 80, kComment, Under::Translucent, Clip::None, 6,
     qRgb(128, 130, 127)},
    {"TinyBlueTimes3PxOverRandomColours", "Times New Roman", 24, kComment, Under::RandomColours, Clip::None,
     6, qRgb(0, 0, 250), 1.0, 0, Path::Either},
    {"TranslucentPenKeepsGlyphs", "Courier New", 80, kComment, Under::RandomColours, Clip::None, 6,
     qRgba(0, 0, 250, 128), 1.0, 0, Path::Glyphs},
    {"OverlappingGlyphsKeepGlyphs", "Courier New", 100, "WWMMWW", Under::RandomColours, Clip::None, 6,
     qRgb(0, 0, 0), 1.0, -5, Path::Glyphs},
    {"OnOpaqueTarget", "Courier New", 80, kComment, Under::RandomColours, Clip::Region, 6, qRgb(0, 0, 0), 1.0,
     0, Path::Sprite, false, QImage::Format_RGB32},
    // Some 5,500 pixels wide, mostly out of sight: only the pieces in sight get pictures.
    {"VeryWideLineInPieces", "Courier New", 476, kLongComment, Under::RandomColours, Clip::None, -900,
     qRgb(0, 0, 0), 1.0, 0, Path::Sprite},
    {"VeryWideLineInPiecesClippedByRegion", "Courier New", 476, kLongComment, Under::TextAndLines,
     Clip::Region, -2300, qRgb(0, 0, 0), 1.0, 0, Path::Sprite},
    {"VeryWideTinyLineInPieces", "Courier New", 24, kLongComment, Under::RandomColours, Clip::None, -40,
     qRgb(0, 0, 0), 1.0, 0, Path::Either},
    {"UnderlinedKeepsGlyphs", "Courier New", 100, kComment, Under::TextAndLines, Clip::None, 6, qRgb(0, 0, 0),
     1.0, 0, Path::Glyphs, true},
    {"PixelRatioTwoKeepsGlyphs", "Courier New", 80, kComment, Under::RandomColours, Clip::None, 6,
     qRgb(0, 0, 0), 2.0, 0, Path::Glyphs},
    // Glyphs that share pixels, two to a pixel at most: a second picture holds the glyph drawn
    // second there.
    {"TinyCourier2PxOnWhite", "Courier New", 15, kComment, Under::White},
    {"TinyCourier2PxOverRandomColours", "Courier New", 15, kComment, Under::RandomColours},
    {"TinyCourier2PxOverTextAndLines", "Courier New", 15, kComment, Under::TextAndLines},
    {"TinyCourier2PxClippedByRect", "Courier New", 15, kComment, Under::RandomColours, Clip::Rect, 40},
    {"TinyCourier2PxClippedByRegion", "Courier New", 15, kComment, Under::TextAndLines, Clip::Region},
    {"TinyCourier3PxOnWhite", "Courier New", 24, kComment, Under::White},
    {"TinyCourier3PxOverRandomColours", "Courier New", 24, kComment, Under::RandomColours},
    {"TinyCourier3PxOverTextAndLines", "Courier New", 24, kComment, Under::TextAndLines},
    {"TinyCourier3PxClippedByRect", "Courier New", 24, kComment, Under::RandomColours, Clip::Rect, 40},
    {"TinyCourier3PxClippedByRegion", "Courier New", 24, kComment, Under::RandomColours, Clip::Region},
    {"TouchingGlyphsOnWhite", "Courier New", 100, "WWMMWW wavy AVAV", Under::White, Clip::None, 6,
     qRgb(0, 0, 0), 1.0, -2},
    {"TouchingGlyphsOverRandomColours", "Courier New", 100, "WWMMWW wavy AVAV", Under::RandomColours,
     Clip::None, 6, qRgb(0, 0, 0), 1.0, -2},
    {"TouchingGlyphsOverTextAndLines", "Times New Roman", 100, "mmm WWW wavy AVAV", Under::TextAndLines,
     Clip::None, 6, qRgb(0, 0, 0), 1.0, -2},
    {"TouchingGlyphsClippedByRect", "Courier New", 100, "WWMMWW wavy AVAV", Under::RandomColours, Clip::Rect,
     6, qRgb(0, 0, 0), 1.0, -2},
    {"TouchingGlyphsClippedByRegion", "Times New Roman", 100, "mmm WWW wavy AVAV", Under::RandomColours,
     Clip::Region, 6, qRgb(0, 0, 0), 1.0, -2},
    {"TouchingGlyphsOnOpaqueTarget", "Courier New", 100, "WWMMWW wavy AVAV", Under::RandomColours,
     Clip::Region, 6, qRgb(0, 0, 0), 1.0, -2, Path::Sprite, false, QImage::Format_RGB32},
    // The fallback font of Chinese text is blended with gamma correction over opaque pixels: its
    // lines, Latin words among the Chinese included, are blended into the image from the coverage.
    {"ChineseFallbackOnWhite", "Courier New", 80, kChinese, Under::White},
    {"ChineseFallbackOverRandomColours", "Courier New", 80, kChinese, Under::RandomColours},
    {"ChineseFallbackOverTextAndLines", "Courier New", 80, kChinese, Under::TextAndLines},
    {"ChineseFallbackOverTranslucentColours", "Courier New", 80, kChinese, Under::Translucent},
    {"ChineseFallbackClippedByRect", "Courier New", 100, kChinese, Under::RandomColours, Clip::Rect},
    {"ChineseFallbackOnOpaqueTarget", "Courier New", 100, kChinese, Under::RandomColours, Clip::Region, 6,
     qRgb(0, 0, 0), 1.0, 0, Path::Sprite, false, QImage::Format_RGB32},
    {"ChineseFallbackLarge", "Courier New", 280, kChinese, Under::TextAndLines, Clip::None, -40},
    {"ChineseFallbackTiny", "Courier New", 24, kChinese, Under::RandomColours, Clip::None, 6, qRgb(0, 0, 0),
     1.0, 0, Path::Either},
    {"ChineseFallbackOverDarkAndMixed", "Courier New", 80, kChinese, Under::DarkAndMixed},
    {"ChineseFallbackOverDarkAndMixedClippedByRegion", "Courier New", 100, kChinese, Under::DarkAndMixed,
     Clip::Region, 5},
    {"ChineseFallbackTinyOverDarkAndMixed", "Courier New", 24, kChinese, Under::DarkAndMixed, Clip::None, 7,
     qRgb(0, 0, 0), 1.0, 0, Path::Either},
    {"ChineseWordApartOverRandomColours", "Courier New", 80, kChineseApart, Under::RandomColours},
    {"ChineseWordApartClippedByRegion", "Courier New", 100, kChineseApart, Under::TextAndLines, Clip::Region},
    {"ChineseWordApartOverTranslucentColours", "Courier New", 100, kChineseApart, Under::Translucent},
    // Glyphs too large for the engine's glyph cache are filled as outlines, without gamma: the font
    // blends as pictures do there.
    {"ChineseFallbackBeyondTheGlyphCache", "Courier New", 560, kChineseApart, Under::RandomColours,
     Clip::None, 6, qRgb(0, 0, 0), 1.0, 0, Path::Either},
    {"ChineseFallbackBlueKeepsGlyphs", "Courier New", 80, kChinese, Under::RandomColours, Clip::None, 6,
     qRgb(0, 0, 250), 1.0, 0, Path::Glyphs},
    {"ChineseFallbackPixelRatioTwoKeepsGlyphs", "Courier New", 80, kChinese, Under::RandomColours, Clip::None,
     6, qRgb(0, 0, 0), 2.0, 0, Path::Glyphs},
    // Whatever font the desktop draws Chinese with, the pixels are those of its glyphs.
    {"ChineseDesktopFallbackOverRandomColours", "Courier New", 80, kChinese, Under::RandomColours, Clip::None, 6,
     qRgb(0, 0, 0), 1.0, 0, Path::Either, false, QImage::Format_ARGB32_Premultiplied, true},
    {"ChineseDesktopFallbackOverDarkAndMixedClippedByRegion", "Courier New", 100, kChinese, Under::DarkAndMixed,
     Clip::Region, 5, qRgb(0, 0, 0), 1.0, 0, Path::Either, false, QImage::Format_ARGB32_Premultiplied, true},
    {"ChineseDesktopFallbackOnOpaqueTarget", "Courier New", 100, kChinese, Under::TextAndLines, Clip::None, 6,
     qRgb(0, 0, 0), 1.0, 0, Path::Either, false, QImage::Format_RGB32, true},
    {"ChineseDesktopFallbackLarge", "Courier New", 280, kChineseApart, Under::RandomColours, Clip::None, -40,
     qRgb(0, 0, 0), 1.0, 0, Path::Either, false, QImage::Format_ARGB32_Premultiplied, true},
};

INSTANTIATE_TEST_SUITE_P(TextSprite, TextSpritePixels, ::testing::ValuesIn(kSpriteCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A widget paints into its window's larger image, moved by its place there and kept to the area
// its paint event names; lines blended into that image land where the engine draws their glyphs.
TEST(TextSprite, ChineseInAWidgetOfAWindowMatchesItsGlyphs)
{
    const auto paint = [](bool throughDc) {
        return [throughDc](QPainter &painter, unsigned paints) {
            // New colours for each paint, so that a line drawn outside the area would show.
            std::uint32_t seed = 7 + paints;
            for (int y = 0; y < 30; y += 3) {
                seed = seed * 1664525u + 1013904223u;
                painter.fillRect(QRect(0, y, 320, 3), QColor::fromRgb(0xff000000u | (seed >> 8)));
            }
            const QFont font = WithPinnedFallback(platform::PointFont(QStringLiteral("Courier New"), 100));
            const QString text = QString::fromUtf8(kChinese);
            if (throughDc) {
                CDC dc(painter);
                dc.SelectFont(font);
                dc.SetBkMode(BkMode::Transparent);
                dc.TextOut(3, 5, text);
            } else {
                painter.setFont(font);
                painter.drawText(QPoint(3, 5 + painter.fontMetrics().ascent()), text);
            }
        };
    };
    CTwinPanels panels(QSize(320, 30), paint(true), paint(false));
    const long long before = platform::TextSpriteStatistics().drawn;
    for (const QRect area : {QRect(0, 0, 320, 30), QRect(0, 0, 320, 30), QRect(40, 2, 61, 13)}) {
        MakeAllPendingPictures();
        const auto [throughDc, glyphs] = panels.Repaint(area);
        ASSERT_FALSE(throughDc.isNull());
        EXPECT_EQ(throughDc, glyphs) << area.width();
    }
    EXPECT_GE(platform::TextSpriteStatistics().drawn - before, 2) << "the line blended from its picture";
}

// A window that is not painted from a raster picture at one device pixel per unit, or is painted
// through a transform, never uses pictures.
TEST(TextSprite, ScaledPainterKeepsGlyphs)
{
    const QFont font = platform::PointFont(QStringLiteral("Courier New"), 80);
    const QString text = QString::fromLatin1(kComment);
    const long long before = platform::TextSpriteStatistics().drawn;
    for (int round = 0; round < 3; ++round) {
        QImage expected(kCanvas, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        QImage actual = expected;
        {
            QPainter painter(&expected);
            painter.translate(0.5, 0);
            painter.setFont(font);
            painter.drawText(QPoint(4, 4 + painter.fontMetrics().ascent()), text);
        }
        {
            QPainter painter(&actual);
            painter.translate(0.5, 0);
            CDC dc(painter);
            dc.SelectFont(font);
            dc.SetBkMode(BkMode::Transparent);
            dc.TextOut(4, 4, text);
        }
        ASSERT_EQ(actual, expected) << "round " << round;
    }
    EXPECT_EQ(platform::TextSpriteStatistics().drawn, before);
}

// Pictures of a line that overlaps itself are refused once and not attempted again.
TEST(TextSprite, OverlappingGlyphsAreRefusedOnce)
{
    QFont font = platform::PointFont(QStringLiteral("Times New Roman"), 100);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -6);
    const long long before = platform::TextSpriteStatistics().refused;
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    CDC dc(painter);
    dc.SelectFont(font);
    for (int round = 0; round < 4; ++round) {
        dc.TextOut(4, 4, QStringLiteral("mmmWWW refused"));
        MakeAllPendingPictures();
    }
    EXPECT_EQ(platform::TextSpriteStatistics().refused, before + 1);
}

// A line placed between pixels: the picture made for that fraction and moved by whole pixels
// lands where the glyphs do, for fractions either way of a half.
TEST(TextSprite, PictureForAFractionalOriginMatchesTheGlyphs)
{
    QTextLayout layout(QString::fromLatin1(kComment),
                       platform::PointFont(QStringLiteral("Courier New"), 100));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QPointF origin :
         {QPointF(10.25, 3.5), QPointF(-20.75, 4.25), QPointF(7.5, 2.75), QPointF(3, 6)}) {
        const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
        const std::optional<platform::TextSprite> sprite = platform::MakeTextSprite(runs, origin - whole);
        ASSERT_TRUE(sprite) << origin.x() << ", " << origin.y();
        SpriteCase c{"", "", 0, "", Under::RandomColours};
        QImage expected = Background(c);
        {
            QPainter painter(&expected);
            painter.setPen(Qt::black);
            for (const QGlyphRun &run : runs)
                painter.drawGlyphRun(origin, run);
        }
        QImage actual = Background(c);
        {
            QPainter painter(&actual);
            painter.drawImage(whole.toPoint() + sprite->offset, sprite->image);
        }
        EXPECT_EQ(actual, expected) << origin.x() << ", " << origin.y();
    }
}

// Where no event loop makes the pictures between paints, a paint that meets many lines for the
// second time makes pictures of some of them and leaves the rest to the next paints, drawing their
// glyphs meanwhile.
TEST(TextSprite, PicturesOfManyLinesAreSpreadOverPaints)
{
    const QFont font = platform::PointFont(QStringLiteral("Courier New"), 60);
    constexpr int kLines = 60; // some 4,000 glyphs
    const auto line = [](int i) {
        return QStringLiteral("Line %1 of a long list of names: pump, valve, motor.").arg(i);
    };
    const auto paint = [&](bool viaDc) {
        QImage image(QSize(420, kLines * 8 + 8), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        if (viaDc) {
            CDC dc(painter);
            dc.SelectFont(font);
            dc.SetBkMode(BkMode::Transparent);
            for (int i = 0; i < kLines; ++i)
                dc.TextOut(2, 2 + 8 * i, line(i));
        } else {
            for (int i = 0; i < kLines; ++i)
                painter.drawText(QPoint(2, 2 + 8 * i + painter.fontMetrics().ascent()), line(i));
        }
        painter.end();
        return image;
    };
    const QImage expected = paint(false);
    const long long before = platform::TextSpriteStatistics().made;
    std::vector<long long> made;
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(paint(true), expected) << "round " << round;
        made.push_back(platform::TextSpriteStatistics().made - before);
    }
    EXPECT_EQ(made[0], 0);
    EXPECT_GT(made[1], 0);
    EXPECT_LT(made[1], kLines);
    EXPECT_EQ(made.back(), kLines);
}

// At a large zoom each picture is large: a paint makes pictures of only as many lines as small ones
// would cost, however few glyphs they have, and the rest follow over the next paints (here too no
// event loop runs between them).
TEST(TextSprite, PicturesOfLargeLinesAreSpreadOverMorePaints)
{
    const QFont font = platform::PointFont(QStringLiteral("Courier New"), 330); // a name at the largest zoom
    constexpr int kLines = 24; // some 300 glyphs: one paint's worth of small ones many times over
    const auto line = [](int i) { return QStringLiteral("Pump %1 run").arg(i); };
    const auto paint = [&](bool viaDc) {
        QImage image(QSize(360, kLines * 48 + 8), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        if (viaDc) {
            CDC dc(painter);
            dc.SelectFont(font);
            dc.SetBkMode(BkMode::Transparent);
            for (int i = 0; i < kLines; ++i)
                dc.TextOut(2, 2 + 48 * i, line(i));
        } else {
            for (int i = 0; i < kLines; ++i)
                painter.drawText(QPoint(2, 2 + 48 * i + painter.fontMetrics().ascent()), line(i));
        }
        painter.end();
        return image;
    };
    const QImage expected = paint(false);
    const long long before = platform::TextSpriteStatistics().made;
    std::vector<long long> made;
    for (int round = 0; round < 12; ++round) {
        ASSERT_EQ(paint(true), expected) << "round " << round;
        made.push_back(platform::TextSpriteStatistics().made - before);
    }
    EXPECT_EQ(made[0], 0);
    EXPECT_GT(made[1], 0);
    EXPECT_LT(made[1], kLines / 2);
    for (std::size_t round = 2; round < made.size(); ++round)
        EXPECT_LT(made[round] - made[round - 1], kLines / 2) << "round " << round;
    EXPECT_EQ(made.back(), kLines);
}

// After a zoom step every line in view is met in a font of a new size, at the largest zoom with
// large pictures. The first paint draws the lines' glyphs, on the very pixels their pictures give,
// and makes no picture, not even of a line it draws twice; the event loop makes them after the
// paint, a step at a time, and the paints after that blend every line from its picture.
TEST(TextSprite, PicturesAreMadeBetweenPaintsNotOnThem)
{
    struct Case
    {
        const char *name;
        int tenths;
        int lines;
        int pitch;
    };
    const Case cases[] = {
        {"names at the largest zoom", 330, 24, 48},
        {"a long list of small names", 60, 60, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // New text for each case and run, so that no line has a picture from before.
        static int run = 0;
        ++run;
        const QFont font = platform::PointFont(QStringLiteral("Courier New"), c.tenths);
        const auto line = [&](int i) { return QStringLiteral("Pump %1 run %2, valve").arg(i).arg(run); };
        const QSize size(c.tenths > 100 ? 700 : 200, 2 * c.lines * c.pitch + 8);
        // Each line drawn twice, as a pin's caption and a repeated name are.
        const auto paint = [&](bool viaDc) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            if (viaDc) {
                CDC dc(painter);
                dc.SelectFont(font);
                dc.SetBkMode(BkMode::Transparent);
                for (int copy = 0; copy < 2; ++copy) {
                    for (int i = 0; i < c.lines; ++i)
                        dc.TextOut(2, 2 + (copy * c.lines + i) * c.pitch, line(i));
                }
            } else {
                for (int copy = 0; copy < 2; ++copy) {
                    for (int i = 0; i < c.lines; ++i)
                        painter.drawText(
                            QPoint(2, 2 + (copy * c.lines + i) * c.pitch + painter.fontMetrics().ascent()), line(i));
                }
            }
            painter.end();
            return image;
        };
        MakeAllPendingPictures(); // what other tests left
        const QImage expected = paint(false);
        const platform::TextSpriteCounters before = platform::TextSpriteStatistics();
        ASSERT_EQ(paint(true), expected);
        EXPECT_EQ(platform::TextSpriteStatistics().made, before.made) << "pictures made on the paint";
        EXPECT_EQ(platform::PendingTextPictures(), static_cast<std::size_t>(c.lines));

        // A step at a time: a font's blend, or one picture.
        platform::MakePendingTextPictures(std::chrono::microseconds(0));
        EXPECT_LE(platform::TextSpriteStatistics().made - before.made, 1);

        // The event loop makes the rest in slices.
        for (int slice = 0; slice < 1000 && platform::PendingTextPictures() > 0; ++slice)
            QCoreApplication::processEvents();
        EXPECT_EQ(platform::PendingTextPictures(), 0u);
        EXPECT_EQ(platform::TextSpriteStatistics().made - before.made, c.lines);

        const long long drawnBefore = platform::TextSpriteStatistics().drawn;
        ASSERT_EQ(paint(true), expected) << "from the pictures";
        EXPECT_EQ(platform::TextSpriteStatistics().drawn - drawnBefore, 2 * c.lines);
        EXPECT_EQ(platform::TextSpriteStatistics().made - before.made, c.lines);
        EXPECT_EQ(platform::PendingTextPictures(), 0u);
    }
}

// Forgetting the kept lines while pictures wait drops the waiting ones with them.
TEST(TextSprite, ForgettingTheLinesDropsTheirWaitingPictures)
{
    const QFont font = platform::PointFont(QStringLiteral("Courier New"), 90);
    QImage image(QSize(300, 40), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CDC dc(painter);
        dc.SelectFont(font);
        dc.TextOut(2, 2, QStringLiteral("a line forgotten before its picture"));
    }
    EXPECT_GE(platform::PendingTextPictures(), 1u);
    const long long made = platform::TextSpriteStatistics().made;
    platform::ForgetTextPictures();
    EXPECT_EQ(platform::PendingTextPictures(), 0u);
    MakeAllPendingPictures();
    EXPECT_EQ(platform::TextSpriteStatistics().made, made);
}

// A row is blended four pixels at a time where it can be; every pixel must still come out as blended
// on its own, for every coverage and both blends, over opaque, white, black and translucent pixels,
// with blank ones among them, however the row falls into fours and whether or not it has its
// picture over white paper. The table is random, so a channel taken for another shows.
TEST(TextBlend, RowBlendsEveryPixelAsOnItsOwn)
{
    std::mt19937 random(20261213);
    platform::GammaBlend gamma;
    for (std::size_t c = 1; c < 255; ++c) {
        for (std::uint8_t &v : gamma.value[c])
            v = static_cast<std::uint8_t>(random());
    }
    struct Pixel
    {
        std::uint32_t ink;
        std::uint32_t under;
    };
    std::vector<Pixel> pixels;
    for (std::uint32_t c = 0; c < 256; ++c) {
        for (const std::uint32_t mark : {0u, platform::kGammaMark}) {
            for (std::uint32_t v = 0; v < 256; ++v) {
                const std::uint32_t ink = c << 24 | mark;
                const std::uint32_t opaque =
                    0xff000000u | v << 16 | ((v * 7 + 85) & 0xff) << 8 | ((v * 13 + 170) & 0xff);
                const std::uint32_t translucent = v << 24 | (v / 2) << 16 | (v / 3) << 8 | (v / 5);
                for (const std::uint32_t under : {opaque, translucent, 0xffffffffu, 0xff000000u})
                    pixels.push_back({ink, under});
                pixels.push_back({0, (random() & 1) != 0 ? opaque : translucent});
            }
        }
    }
    std::shuffle(pixels.begin(), pixels.end(), random);

    std::vector<std::uint32_t> ink;
    std::vector<std::uint32_t> onWhite;
    std::vector<std::uint32_t> row;
    std::size_t at = 0;
    for (int rows = 0; at < pixels.size(); ++rows) {
        const std::size_t n = std::min<std::size_t>(1 + random() % 23, pixels.size() - at);
        ink.clear();
        onWhite.clear();
        row.clear();
        for (std::size_t k = at; k < at + n; ++k) {
            ink.push_back(pixels[k].ink);
            onWhite.push_back(platform::BlendBlack(0xffffffffu, pixels[k].ink, gamma));
            row.push_back(pixels[k].under);
        }
        platform::BlendRow(row.data(), ink.data(), rows % 2 == 0 ? onWhite.data() : nullptr,
                           static_cast<int>(n), gamma);
        for (std::size_t k = 0; k < n; ++k) {
            const Pixel &p = pixels[at + k];
            const std::uint32_t expected = platform::BlendBlack(p.under, p.ink, gamma);
            ASSERT_EQ(row[k], expected) << std::hex << "ink " << p.ink << " over " << p.under << ", pixel "
                                        << std::dec << k << " of " << n;
        }
        at += n;
    }
}

} // namespace
