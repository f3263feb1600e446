/*
 * Writes pictures and solid fills word by word into the image a raster painter paints.
 * WritableTargetPixels first settles whether that image may be written directly and yields its
 * buffer with the region the painter's clips leave; the AND, draw-over and fill functions then
 * touch just the pixels in that region. A target found this way holds for one painter state, so a
 * changed clip, transform or opacity calls for a new one. The row loops take four pixels at a time
 * with SSE2 and finish the remainder singly with the same arithmetic.
 */
#include "platform/TargetPixels.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

bool IsWholePixelMove(const QTransform &t)
{
    // Transform types are ordered by complexity, so the comparison turns away scaling, rotation
    // and shear. A move by 3.0 passes; 2.5 fails because its floor is 2.
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
           t.dy() == std::floor(t.dy());
}

// Both formats keep a pixel as one 32-bit word the engine combines as it stands; others are
// converted on the way in and out, which a word-wise loop would not reproduce.
// Each pixel ANDed with the picture's and made opaque, four at a time.
void AndRow(std::uint32_t *d, const std::uint32_t *s, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i picture = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i),
                         _mm_or_si128(_mm_and_si128(picture, under), opaque));
    }
#endif
    // Takes what the blocks of four leave, or the whole row without SSE2: of 10 pixels, the last
    // 2.
    for (; i < n; ++i)
        d[i] = (s[i] & d[i]) | 0xff000000u;
}

bool IsWordFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

std::optional<TargetPixels> WritableTargetPixels(QPainter &painter, const QRect &rect)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.opacity() != 1.0)
        return std::nullopt;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    const auto *target = static_cast<const QImage *>(device);
    if (!IsWordFormat(target->format()) || target->devicePixelRatio() != 1.0)
        return std::nullopt;
    // The clip is kept in logical units: only a move by whole pixels maps it without rounding.
    const QTransform &toDevice = painter.deviceTransform();
    if (!IsWholePixelMove(toDevice))
        return std::nullopt;

    // Bounding by the image's rectangle keeps later writes through Row() inside the buffer.
    QRegion area = QRegion(rect).intersected(target->rect());
    // Already in device pixels, so it needs no mapping. An empty region means that no system clip
    // is set, not that nothing may be drawn.
    const QRegion system = engine->systemClip();
    if (!system.isEmpty())
        area &= system;
    else if (painter.device() != device)
        return std::nullopt;
    if (painter.hasClipping())
        area &= toDevice.map(painter.clipRegion());
    return TargetPixels{target, area, const_cast<uchar *>(target->constBits()), target->bytesPerLine()};
}

long long &PicturesAndedInPlace()
{
    static long long count = 0;
    return count;
}

bool AndPictureOntoTarget(QPainter &painter, QPoint at, const QImage &picture)
{
    if (picture.isNull())
        return false;
    const std::optional<TargetPixels> target = WritableTargetPixels(painter, QRect(at, picture.size()));
    return target && AndPictureOntoPixels(*target, at, picture);
}

bool AndPictureOntoPixels(const TargetPixels &target, QPoint at, const QImage &picture)
{
    if (picture.isNull() || picture.format() != QImage::Format_RGB32 || picture.devicePixelRatio() != 1.0)
        return false;
    ForEachTargetRow(
        target, QRect(at, picture.size()), [&](std::uint32_t *d, int row, int column, int width) {
            AndRow(d, reinterpret_cast<const std::uint32_t *>(picture.constScanLine(row)) + column, width);
        });
    // A picture clipped away entirely also counts and returns true: there is nothing left for the
    // engine to draw.
    ++PicturesAndedInPlace();
    return true;
}

void DrawOverRow(std::uint32_t *d, const std::uint32_t *s, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, skipping blank ones.
    const __m128i none = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    for (; i + 4 <= n; i += 4) {
        const __m128i ink = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(ink, none)) == 0xffff)
            continue;
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        // What the source leaves, in both 16-bit halves of each pixel.
        __m128i left = _mm_sub_epi32(full, _mm_srli_epi32(ink, 24));
        // Repeats the factor for both 16-bit lanes: a source alpha of 0x40 leaves 0xbf, which
        // becomes 0x00bf00bf.
        left = _mm_or_si128(left, _mm_slli_epi32(left, 16));
        // ByteMul on 16-bit lanes. Channel 200 times 128 is 25600; adding its high byte, 100, and
        // the half, 128, gives 25828, which shifts down to 100. Even 255 times 255 stays below
        // 65536 with both additions, so no lane overflows.
        const auto byteMul = [&](__m128i channels) {
            __m128i t = _mm_mullo_epi16(channels, left);
            t = _mm_add_epi16(t, _mm_srli_epi16(t, 8));
            return _mm_srli_epi16(_mm_add_epi16(t, half), 8);
        };
        const __m128i redBlue = byteMul(_mm_and_si128(under, lowBytes));
        const __m128i alphaGreen = byteMul(_mm_srli_epi16(under, 8));
        const __m128i kept = _mm_or_si128(redBlue, _mm_slli_epi16(alphaGreen, 8));
        // One 32-bit addition serves all four channels because a premultiplied channel is at most
        // its alpha and the kept part at most 255 minus that alpha, so no sum carries into its
        // neighbour.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_add_epi32(ink, kept));
    }
#endif
    for (; i < n; ++i) {
        if (s[i] != 0)
            d[i] = s[i] + ByteMul(d[i], 255 - (s[i] >> 24));
    }
}

void DrawImageOntoPixels(const TargetPixels &target, QPoint at, const QImage &picture)
{
    ForEachTargetRow(
        target, QRect(at, picture.size()), [&](std::uint32_t *d, int row, int column, int width) {
            DrawOverRow(d, reinterpret_cast<const std::uint32_t *>(picture.constScanLine(row)) + column,
                        width);
        });
}

long long &FillsInPlace()
{
    static long long count = 0;
    return count;
}

void FillTargetPixels(const TargetPixels &target, const QRect &rect, std::uint32_t pixel)
{
    // Counts calls, including those whose rectangle is empty or clipped away.
    ++FillsInPlace();
    if (rect.isEmpty())
        return;
    // Plain arithmetic on the edges: the fills are a few pixels each, and the rectangle calls cost
    // as much as the fill.
    for (const QRect &area : target.area) {
        const int left = std::max(area.left(), rect.left());
        // QRect's right and bottom edges are inclusive: columns 0 to 9 against 8 to 12 leave 8 to
        // 9, hence the + 1 in the width below.
        const int right = std::min(area.right(), rect.right());
        const int top = std::max(area.top(), rect.top());
        const int bottom = std::min(area.bottom(), rect.bottom());
        for (int y = top; y <= bottom && left <= right; ++y)
            std::fill_n(target.Row(y) + left, right - left + 1, pixel);
    }
}

} // namespace platform
