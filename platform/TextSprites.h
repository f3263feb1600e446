#pragma once

#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>

#include <chrono>
#include <cstddef>
#include <optional>

class QPainter;
class QRawFont;

// A line of text kept as one premultiplied picture of its glyphs. The raster engine spends
// one call per glyph however few pixels it covers; a repaint of a large diagram draws thousands of
// glyphs of the same few hundred lines, and blending one picture per line costs a fraction of that.
//
// The picture is only ever used where it lands on exactly the pixels of the glyphs drawn one by
// one. For a black pen a glyph of coverage c turns a channel d into (d * (255 - c)) / 255 rounded,
// and a picture of alpha c blended over d gives the very same value; a pen of another opaque colour
// blends as that colour at coverage c, which the picture then holds. Where two glyphs cover one
// pixel the glyphs round twice, first for the glyph drawn first, so the line takes a second
// picture holding the second glyph's coverage there, blended after the first. Three glyphs on one
// pixel and coloured (LCD) coverage keep drawing glyph by glyph.
//
// Fonts whose outlines the engine darkens (such as the fallback font of Chinese text) are blended
// with gamma correction over opaque pixels, which no picture blended over the target reproduces.
// Their lines keep the coverage all the same and are blended here, into the painted image, with
// what the engine's gamma-corrected blend makes of each coverage and channel, learnt from glyphs the
// engine draws over plain colours.
namespace platform {

struct TextSprite
{
    // Format_ARGB32_Premultiplied: the pen's colour at the coverage of each pixel's first glyph.
    QImage image;
    QPoint offset; // top-left corner, relative to the whole-pixel part of the line's origin
    // Null, or blended after image: the colour at the coverage of the second glyph on pixels that
    // two glyphs share, and only as large as those pixels need.
    QImage second;
    QPoint secondOffset;
    // Pixels of glyphs the engine blends with gamma correction are marked by a red of 1, and the
    // pictures are blended by DrawTextSprite into the painted image rather than by the painter.
    bool gamma = false;
    // For gamma-blended sprites: image blended over white paper, where most of a line's ink lies.
    QImage imageOnWhite;
    qsizetype Bytes() const
    {
        return image.sizeInBytes() + second.sizeInBytes() + imageOnWhite.sizeInBytes();
    }
};

// The glyphs of runs drawn in an opaque colour from an origin whose fractional part is fraction
// (each coordinate in [0, 1)), or nothing when the pictures could not give exactly their pixels:
// three glyphs on one pixel, coloured coverage, a font the engine blends in some other way,
// gamma-corrected glyphs in another colour than black, decorations, or a picture too large to be
// worth keeping.
std::optional<TextSprite> MakeTextSprite(const QList<QGlyphRun> &runs, QPointF fraction,
                                         QRgb colour = qRgb(0, 0, 0));

// Whether MakeTextSprite has learnt already how the engine blends this font's glyphs; learning it
// draws a sample of the font's glyphs.
bool FontBlendKnown(const QRawFont &font);

// Learns how the engine blends this font's glyphs, as MakeTextSprite would on meeting it, so that
// the cost falls where the caller chooses.
void LearnFontBlend(const QRawFont &font);
// The same a part at a time, for a caller that must not be held up long: true once the blend is
// known, false while parts remain.
bool LearnFontBlendStep(const QRawFont &font);

// Draws a sprite whose line starts at whole (the whole-pixel part of its origin, in the painter's
// units). False, having drawn nothing, where a sprite of gamma-blended glyphs cannot be blended
// into the target directly: the line is then drawn glyph by glyph.
bool DrawTextSprite(QPainter &painter, QPoint whole, const TextSprite &sprite);

struct TargetPixels;
// The same into pixels found beforehand for a painter whose state holds for many lines: device is
// the whole-pixel part of the line's origin in the image's own pixels. The pixels are those of a
// painter that draws sprites (DrawTextSprite's conditions), so every sprite lands.
void DrawTextSpriteOnto(const TargetPixels &target, QPoint device, const TextSprite &sprite);

// Whether sprites of an opaque colour blended over a target of this format reproduce the glyphs
// drawn directly on it. Found out once per format and colour by drawing a sample both ways over
// many background colours, so an engine that blends text in another way (gamma, sub-pixel) simply
// never uses sprites.
bool SpritesMatchGlyphs(QImage::Format format, QRgb colour = qRgb(0, 0, 0));

// How many lines were drawn from a sprite and how many sprites were made or refused, for tests that
// must know which way a line went.
struct TextSpriteCounters
{
    long long drawn = 0;
    long long made = 0;
    long long refused = 0;
};
TextSpriteCounters &TextSpriteStatistics();

// Paints on the GUI thread make no pictures: a line without one is drawn glyph by glyph, which
// lands on the same pixels, and waits for its picture here. The pictures are made between paints,
// by a task the event loop runs in slices of a few milliseconds while lines wait.
//
// Makes waiting pictures (and learns their fonts' blends) for about budget: one step at the least,
// and no step that, judged by the longest before it, would end past the budget. Whether any still
// wait. Tests call it to stand in for the event loop.
bool MakePendingTextPictures(std::chrono::microseconds budget);
// How many lines wait for their pictures.
std::size_t PendingTextPictures();

// Forgets the laid-out lines, their pictures and what was learnt of each font's blending, so that
// what follows meets every line and font as a freshly started program does (benchmarks of first
// paints). The caches compare the count of such calls with the one they were filled under.
void ForgetTextPictures();
unsigned TextPicturesGeneration();

} // namespace platform
