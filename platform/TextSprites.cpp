#include "platform/TextSprites.h"

#include "platform/Dc.h"
#include "platform/TargetPixels.h"
#include "platform/TextBlend.h"

#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace platform {

namespace {

// A 300-character comment at the largest zoom is some 15,000 pixels wide and mostly off the
// window: its glyphs are culled cheaply, while a picture of it would hold megabytes for nothing.
constexpr int kMaxSpriteWidth = 4096;
constexpr int kMaxSpriteHeight = 256;
constexpr qsizetype kMaxSpritePixels = qsizetype{1} << 19;
// Ink never reaches further than this beyond a glyph's box (anti-aliasing and hinting included):
// it keeps glyphs apart when they are sorted into layers, and each box's outermost ring, which
// must stay blank, proves it for the line at hand.
constexpr int kInkMargin = 2;
// Glyphs so tightly packed that more layers would be needed (the tiniest fonts) are no line for a
// picture: making it would cost more than the glyphs ever will.
constexpr int kMaxLayers = 8;
// Glyphs are told apart per pixel by their place in the line.
constexpr std::size_t kMaxGlyphs = 0xffff;

constexpr QRgb kWhite = 0xffffffffu;

// How the engine blends a font's glyphs, as far as pictures can follow it.
enum class FontBlend
{
    Plain, // as a premultiplied picture blends
    Gamma, // with gamma correction over opaque pixels, as the picture's own blend follows it
    None,  // neither: the font's lines keep their glyphs
};

struct PlacedGlyph
{
    int run;
    qsizetype glyph;
    QRect box; // pixels the glyph may ink, relative to the whole-pixel part of the origin
};

// Draws the chosen glyphs of the runs in black on the canvas.
void DrawGlyphs(QImage &canvas, const QList<QGlyphRun> &runs, const std::vector<PlacedGlyph> &glyphs,
                const std::vector<std::size_t> &chosen, QPointF origin)
{
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
    for (int r = 0; r < runs.size(); ++r) {
        const QList<quint32> runIndexes = runs[r].glyphIndexes();
        const QList<QPointF> runPositions = runs[r].positions();
        indexes.clear();
        positions.clear();
        for (const std::size_t g : chosen) {
            if (glyphs[g].run == r) {
                indexes.push_back(runIndexes[glyphs[g].glyph]);
                positions.push_back(runPositions[glyphs[g].glyph]);
            }
        }
        if (indexes.empty())
            continue;
        QGlyphRun part = runs[r];
        part.setRawData(indexes.data(), positions.data(), static_cast<int>(indexes.size()));
        painter.drawGlyphRun(origin, part);
    }
}

// The glyphs inking one pixel, in the order they are drawn: the first one's coverage goes into
// the picture, the second one's into the picture blended over it.
struct InkedPixel
{
    std::uint8_t count = 0;
    std::array<std::uint8_t, 2> coverage{};
    std::array<std::uint16_t, 2> glyph{};
    std::array<bool, 2> gamma{};

    // False for a third glyph: that would take a third picture.
    bool Add(std::uint16_t g, std::uint8_t c, bool bGamma)
    {
        if (count == 2)
            return false;
        if (count == 1 && g < glyph[0]) {
            glyph[1] = glyph[0];
            coverage[1] = coverage[0];
            gamma[1] = gamma[0];
            glyph[0] = g;
            coverage[0] = c;
            gamma[0] = bGamma;
        } else {
            glyph[count] = g;
            coverage[count] = c;
            gamma[count] = bGamma;
        }
        ++count;
        return true;
    }

    QRgb Pixel(int k) const { return static_cast<QRgb>(coverage[k]) << 24 | (gamma[k] ? kGammaMark : 0); }
};

// The largest pixel size the raster engine draws from its glyph cache, one glyph after another;
// larger glyphs are filled as outlines. The engine reads the same variable.
int MaxCachedGlyphSize()
{
    static const int size = [] {
        const int set = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
        return set != 0 ? std::abs(set) : 64;
    }();
    return size;
}

GammaBlend &Gamma()
{
    thread_local GammaBlend gamma;
    return gamma;
}

// The picture blended over white paper, pixel by pixel.
QImage OnWhite(const QImage &picture)
{
    QImage onWhite(picture.size(), QImage::Format_ARGB32_Premultiplied);
    const GammaBlend &gamma = Gamma();
    for (int y = 0; y < picture.height(); ++y) {
        const auto *s = reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y));
        auto *w = reinterpret_cast<std::uint32_t *>(onWhite.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            w[x] = BlendBlack(0xffffffffu, s[x], gamma);
    }
    return onWhite;
}

void BlendIntoPixels(const TargetPixels &target, QPoint at, const QImage &picture, const QImage *onWhite)
{
    const GammaBlend &gamma = Gamma();
    ForEachTargetRow(
        target, QRect(at, picture.size()), [&](std::uint32_t *d, int row, int column, int width) {
            const auto *const s =
                reinterpret_cast<const std::uint32_t *>(picture.constScanLine(row)) + column;
            const auto *const w =
                onWhite ? reinterpret_cast<const std::uint32_t *>(onWhite->constScanLine(row)) + column
                        : nullptr;
            BlendRow(d, s, w, width, gamma);
        });
}

// Learns what the blend makes of the coverages on the canvas (glyphs drawn on a transparent
// canvas, no two on one pixel) that are not known yet, from the same glyphs drawn by the engine over
// plain colours: 86 colours give each channel all 256 values. False where the blend proves to be no
// table of coverage and channel.
bool LearnGamma(const QImage &coverage, const QList<QGlyphRun> &runs, const std::vector<PlacedGlyph> &glyphs,
                const std::vector<std::size_t> &part, QPointF origin)
{
    GammaBlend &gamma = Gamma();
    if (gamma.broken)
        return false;
    std::array<bool, 256> wanted{};
    bool any = false;
    for (int y = 0; y < coverage.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(coverage.constScanLine(y));
        for (int x = 0; x < coverage.width(); ++x) {
            const auto c = static_cast<std::size_t>(qAlpha(row[x]));
            if (c != 0 && c != 255 && !gamma.known[c])
                any = wanted[c] = true;
        }
    }
    if (!any)
        return true;
    QImage canvas(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<bool> seen(256 * 256);
    for (int k = 0; k < 86; ++k) {
        const std::array<int, 3> under{k, k + 86, (k + 172) % 256};
        canvas.fill(qRgb(under[0], under[1], under[2]));
        DrawGlyphs(canvas, runs, glyphs, part, origin);
        for (int y = 0; y < canvas.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
            const auto *covered = reinterpret_cast<const QRgb *>(coverage.constScanLine(y));
            for (int x = 0; x < canvas.width(); ++x) {
                const auto c = static_cast<std::size_t>(qAlpha(covered[x]));
                if (!wanted[c])
                    continue;
                if (qAlpha(row[x]) != 255) {
                    gamma.broken = true;
                    return false;
                }
                const std::array<int, 3> blended{qRed(row[x]), qGreen(row[x]), qBlue(row[x])};
                for (std::size_t ch = 0; ch < 3; ++ch) {
                    const auto d = static_cast<std::size_t>(under[ch]);
                    std::uint8_t &value = gamma.value[c][d];
                    // Pixels of one coverage over one colour must agree.
                    if (seen[c * 256 + d] && value != blended[ch]) {
                        gamma.broken = true;
                        return false;
                    }
                    seen[c * 256 + d] = true;
                    value = static_cast<std::uint8_t>(blended[ch]);
                }
            }
        }
    }
    for (std::size_t c = 0; c < wanted.size(); ++c)
        gamma.known[c] = gamma.known[c] || wanted[c];
    return true;
}

// The pictures of the runs' glyphs, each run's font blended as blends says.
std::optional<TextSprite> BuildSprite(const QList<QGlyphRun> &runs, QPointF fraction,
                                      const std::vector<FontBlend> &blends)
{
    if (blends.size() != static_cast<std::size_t>(runs.size()))
        return std::nullopt;
    std::vector<PlacedGlyph> glyphs;
    QRect bounds;
    // Glyphs larger than the engine keeps in its glyph cache are filled as one outline per run, so
    // where two of them overlap the pixel gets the coverage of their union, not two blends.
    bool blendsGlyphByGlyph = true;
    for (int r = 0; r < runs.size(); ++r) {
        const QGlyphRun &run = runs[r];
        // Decorations span the whole run: they cross the glyphs they pass under.
        if (run.underline() || run.overline() || run.strikeOut())
            return std::nullopt;
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (indexes.size() != positions.size())
            return std::nullopt;
        const QRawFont font = run.rawFont();
        if (font.pixelSize() > MaxCachedGlyphSize()) {
            // Filled outlines are not gamma-corrected.
            if (blends[static_cast<std::size_t>(r)] == FontBlend::Gamma)
                return std::nullopt;
            blendsGlyphByGlyph = false;
        }
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const QRectF ink = font.boundingRect(indexes[i]).translated(fraction + positions[i]);
            if (!std::isfinite(ink.left()) || !std::isfinite(ink.top()) || std::abs(ink.left()) > 1e6 ||
                std::abs(ink.top()) > 1e6)
                return std::nullopt;
            const QRect box = ink.toAlignedRect().adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
            glyphs.push_back({r, i, box});
            bounds = bounds.united(box);
            if (bounds.width() > kMaxSpriteWidth || glyphs.size() > kMaxGlyphs)
                return std::nullopt;
        }
    }
    if (glyphs.empty())
        return std::nullopt;
    if (bounds.width() > kMaxSpriteWidth || bounds.height() > kMaxSpriteHeight ||
        qsizetype{bounds.width()} * bounds.height() > kMaxSpritePixels)
        return std::nullopt;
    const int width = bounds.width();
    const int height = bounds.height();
    const QPoint corner = bounds.topLeft();

    // Glyphs whose boxes lie apart share no pixel, so they may go onto one layer, and there each
    // inked pixel belongs to the one glyph whose box holds it. Boxes sorted by their left edge and
    // each put on the first layer free at that edge use the fewest layers.
    std::vector<std::size_t> order(glyphs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return glyphs[a].box.left() < glyphs[b].box.left();
    });
    std::vector<std::vector<std::size_t>> layers;
    std::vector<int> layerRight;
    for (const std::size_t g : order) {
        const QRect &box = glyphs[g].box;
        const auto free =
            std::find_if(layerRight.begin(), layerRight.end(), [&](int right) { return right < box.left(); });
        if (free != layerRight.end()) {
            *free = box.right();
            layers[static_cast<std::size_t>(free - layerRight.begin())].push_back(g);
        } else {
            if (static_cast<int>(layers.size()) == kMaxLayers)
                return std::nullopt;
            layerRight.push_back(box.right());
            layers.push_back({g});
        }
    }

    // Glyphs blended plainly are drawn on opaque white rather than on a transparent picture: white
    // turns into 255 - coverage exactly, and coloured coverage shows as channels that differ.
    // Gamma-corrected ones are drawn on a transparent picture, where the engine blends plainly, so
    // that the alpha is the coverage. What every glyph inks is gathered per pixel in the order the
    // glyphs are drawn, whatever their layers.
    std::vector<InkedPixel> inked(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const QPointF origin = fraction - QPointF(corner);
    QImage canvas(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<std::size_t> part;
    for (const std::vector<std::size_t> &layer : layers) {
        for (const bool gamma : {false, true}) {
            part.clear();
            for (const std::size_t g : layer) {
                if ((blends[static_cast<std::size_t>(glyphs[g].run)] == FontBlend::Gamma) == gamma)
                    part.push_back(g);
            }
            if (part.empty())
                continue;
            const QRgb blank = gamma ? 0u : kWhite;
            canvas.fill(blank);
            DrawGlyphs(canvas, runs, glyphs, part, origin);
            if (gamma && !LearnGamma(canvas, runs, glyphs, part, origin))
                return std::nullopt;
            for (const std::size_t g : part) {
                const QRect box = glyphs[g].box.translated(-corner);
                const auto glyph = static_cast<std::uint16_t>(g);
                for (int y = box.top(); y <= box.bottom(); ++y) {
                    const auto *row = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
                    const bool edgeRow = y == box.top() || y == box.bottom();
                    for (int x = box.left(); x <= box.right(); ++x) {
                        const QRgb v = row[x];
                        if (v == blank)
                            continue;
                        // Ink on the box's outermost ring may reach past it, into another glyph's box.
                        if (edgeRow || x == box.left() || x == box.right())
                            return std::nullopt;
                        int coverage = 0;
                        if (gamma) {
                            if ((v & 0xffffffu) != 0)
                                return std::nullopt;
                            coverage = qAlpha(v);
                        } else {
                            const int red = qRed(v);
                            if (red != qGreen(v) || red != qBlue(v))
                                return std::nullopt;
                            coverage = 255 - red;
                        }
                        InkedPixel &pixel = inked[static_cast<std::size_t>(y) * width + x];
                        if (!pixel.Add(glyph, static_cast<std::uint8_t>(coverage), gamma))
                            return std::nullopt;
                    }
                }
            }
        }
    }

    // The picture covers the inked pixels only: the boxes' margins are blank, and blending a blank
    // pixel costs as much as an inked one.
    QRect ink;
    for (int y = 0; y < height; ++y) {
        const InkedPixel *from = inked.data() + static_cast<std::size_t>(y) * width;
        int left = 0;
        while (left < width && from[left].count == 0)
            ++left;
        if (left == width)
            continue;
        int right = width - 1;
        while (from[right].count == 0)
            --right;
        ink |= QRect(left, y, right - left + 1, 1);
    }
    if (ink.isEmpty())
        return std::nullopt;
    TextSprite sprite;
    sprite.image = QImage(ink.size(), QImage::Format_ARGB32_Premultiplied);
    sprite.offset = corner + ink.topLeft();
    QRect shared;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        auto *to = reinterpret_cast<QRgb *>(sprite.image.scanLine(y - ink.top()));
        const InkedPixel *from = inked.data() + static_cast<std::size_t>(y) * width;
        for (int x = ink.left(); x <= ink.right(); ++x) {
            to[x - ink.left()] = from[x].Pixel(0);
            sprite.gamma = sprite.gamma || from[x].gamma[0];
            if (from[x].count == 2)
                shared |= QRect(x, y, 1, 1);
        }
    }
    if (!shared.isEmpty()) {
        if (!blendsGlyphByGlyph)
            return std::nullopt;
        sprite.second = QImage(shared.size(), QImage::Format_ARGB32_Premultiplied);
        sprite.secondOffset = corner + shared.topLeft();
        for (int y = 0; y < shared.height(); ++y) {
            auto *to = reinterpret_cast<QRgb *>(sprite.second.scanLine(y));
            const InkedPixel *from =
                inked.data() + static_cast<std::size_t>(y + shared.top()) * width + shared.left();
            for (int x = 0; x < shared.width(); ++x) {
                to[x] = from[x].count == 2 ? from[x].Pixel(1) : 0u;
                sprite.gamma = sprite.gamma || (from[x].count == 2 && from[x].gamma[1]);
            }
        }
    }
    return sprite;
}

// The sprite of black coverage in an opaque colour: each pixel is the colour at its coverage, as the
// engine blends a glyph of that colour. Gamma-corrected glyphs are blended for black only.
bool Tint(TextSprite &sprite, QRgb colour)
{
    colour |= 0xff000000u;
    if (colour == 0xff000000u)
        return true;
    if (sprite.gamma)
        return false;
    for (QImage *picture : {&sprite.image, &sprite.second}) {
        for (int y = 0; y < picture->height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(picture->scanLine(y));
            for (int x = 0; x < picture->width(); ++x)
                row[x] = ByteMul(colour, row[x] >> 24);
        }
    }
    return true;
}

// The sprite as it is drawn: in the pen's colour and, for gamma-blended glyphs, with its look over
// white paper.
std::optional<TextSprite> ReadySprite(const QList<QGlyphRun> &runs, QPointF fraction,
                                      const std::vector<FontBlend> &blends, QRgb colour)
{
    std::optional<TextSprite> sprite = BuildSprite(runs, fraction, blends);
    if (!sprite || !Tint(*sprite, colour))
        return std::nullopt;
    if (sprite->gamma)
        sprite->imageOnWhite = OnWhite(sprite->image);
    return sprite;
}

// Whether the runs' pictures blended over random colours give the pixels of their glyphs drawn on
// a target of this format.
bool BlendsAsGlyphs(const QList<QGlyphRun> &runs, QImage::Format format, const std::vector<FontBlend> &blends,
                    QRgb colour = qRgb(0, 0, 0), std::uint32_t seed = 12345)
{
    const QPointF fraction(0, 0.5);
    const std::optional<TextSprite> sprite = ReadySprite(runs, fraction, blends, colour);
    if (!sprite)
        return false;
    // The picture's corner at (4, 4), the line where that puts it.
    const QPoint corner(4, 4);
    const QPointF origin = QPointF(corner - sprite->offset) + fraction;

    // Random colours under all the coverages of the sample, opaque and, where the format has
    // alpha, translucent as well.
    QImage background(sprite->image.size() + QSize(8, 8), format);
    for (int y = 0; y < background.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(background.scanLine(y));
        for (int x = 0; x < background.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int alpha =
                (format == QImage::Format_RGB32 || (seed >> 31) != 0) ? 255 : int(seed >> 23 & 0xff);
            row[x] =
                qPremultiply(qRgba(int(seed >> 8 & 0xff), int(seed >> 16 & 0xff), int(seed & 0xff), alpha));
        }
    }
    QImage direct = background;
    {
        QPainter painter(&direct);
        painter.setPen(QColor::fromRgb(colour));
        for (const QGlyphRun &run : runs)
            painter.drawGlyphRun(origin, run);
    }
    QImage blended = background;
    {
        QPainter painter(&blended);
        if (!DrawTextSprite(painter, corner - sprite->offset, *sprite))
            return false;
    }
    return direct == blended;
}

// How the engine blends the glyphs of this font: as a picture blends, or with gamma correction
// (fonts whose outlines it darkens, such as the fallback font of Chinese text), where a picture
// blended over the target differs by one in a channel here and there.
QHash<QRawFont, FontBlend> &KnownBlends()
{
    thread_local QHash<QRawFont, FontBlend> known;
    thread_local unsigned generation = TextPicturesGeneration();
    if (generation != TextPicturesGeneration()) {
        known.clear();
        generation = TextPicturesGeneration();
    }
    return known;
}

// A font is learnt from a sample of glyphs with many edge pixels, set apart so that none shares a
// pixel with another, in rows enough to meet each edge coverage over many colours. Each glyph of
// each row is tried on its own: at a large size the whole sample costs many times a picture of a
// long line, more than the event loop can spare at once, while one glyph costs little.
struct FontSample
{
    std::vector<std::pair<int, quint32>> glyphs; // place in the sample's row, glyph
    qreal step = 0;
    int rows = 0;
};

FontSample SampleOf(const QRawFont &font)
{
    FontSample sample;
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("Wg8&@MqQ"));
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] != 0)
            sample.glyphs.emplace_back(static_cast<int>(i), glyphs[i]);
    sample.step = font.averageCharWidth() * 3 + 2 * kInkMargin + 4;
    const qreal rowHeight = font.ascent() + font.descent() + 2 * kInkMargin + 4;
    // Large glyphs have edge pixels enough in one row.
    sample.rows = sample.glyphs.empty() ? 0 : std::clamp(static_cast<int>((kMaxSpriteHeight - 8) / rowHeight), 1, 8);
    return sample;
}

// Whether one glyph of the sample blended as tried gives its own pixels. Glyphs stand where they
// stand in the sample's row, each row a pixel further right than the one above, so that together
// they meet many fractions of a pixel and coverages.
bool SampleGlyphBlendsAsGlyph(const QRawFont &font, const FontSample &sample, int row, std::size_t glyph,
                              FontBlend tried)
{
    const auto [place, index] = sample.glyphs[glyph];
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({index});
    run.setPositions({QPointF(place * sample.step + row, font.ascent())});
    // Each glyph over colours of its own.
    const auto seed = static_cast<std::uint32_t>(12345 + 7919 * row + 104729 * place);
    return BlendsAsGlyphs({run}, QImage::Format_ARGB32_Premultiplied, {tried}, qRgb(0, 0, 0), seed);
}

// A font being learnt a glyph at a time: the blend tried and the glyph that comes next.
struct Learning
{
    FontSample sample;
    std::array<FontBlend, 2> order{FontBlend::Plain, FontBlend::Gamma};
    std::size_t tried = 0;
    int row = 0;
    std::size_t glyph = 0;
};

// Fonts of one family blend alike at every size as a rule: the way that held at the last size is
// tried first at the next one, so that a zoom step does not pay for the way that fails.
QHash<QString, FontBlend> &BlendOfFamily()
{
    thread_local QHash<QString, FontBlend> last;
    thread_local unsigned generation = TextPicturesGeneration();
    if (generation != TextPicturesGeneration()) {
        last.clear();
        generation = TextPicturesGeneration();
    }
    return last;
}

QString FamilyKey(const QRawFont &font)
{
    return font.familyName() + QLatin1Char('\n') + font.styleName();
}

QHash<QRawFont, Learning> &FontsBeingLearnt()
{
    thread_local QHash<QRawFont, Learning> learning;
    thread_local unsigned generation = TextPicturesGeneration();
    if (generation != TextPicturesGeneration()) {
        learning.clear();
        generation = TextPicturesGeneration();
    }
    return learning;
}

// One glyph of the font's sample tried one way; true once the font's blend is known.
bool LearnStep(const QRawFont &font)
{
    QHash<QRawFont, FontBlend> &known = KnownBlends();
    if (known.contains(font))
        return true;
    QHash<QRawFont, Learning> &learning = FontsBeingLearnt();
    auto it = learning.find(font);
    if (it == learning.end()) {
        // Each zoom step brings new sizes; the answers and the fonts being learnt keep their fonts
        // loaded.
        if (learning.size() >= 64)
            learning.clear();
        Learning started;
        started.sample = SampleOf(font);
        if (BlendOfFamily().value(FamilyKey(font), FontBlend::Plain) == FontBlend::Gamma)
            started.order = {FontBlend::Gamma, FontBlend::Plain};
        it = learning.insert(font, started);
    }
    Learning &state = *it;
    FontBlend answer = FontBlend::None;
    bool done = state.sample.rows == 0;
    if (!done) {
        if (SampleGlyphBlendsAsGlyph(font, state.sample, state.row, state.glyph, state.order[state.tried])) {
            if (++state.glyph == state.sample.glyphs.size()) {
                state.glyph = 0;
                if (++state.row == state.sample.rows) {
                    answer = state.order[state.tried];
                    done = true;
                }
            }
        } else {
            state.row = 0;
            state.glyph = 0;
            done = ++state.tried == state.order.size();
        }
    }
    if (!done)
        return false;
    learning.erase(it);
    if (known.size() >= 256)
        known.clear();
    known.insert(font, answer);
    if (answer != FontBlend::None)
        BlendOfFamily().insert(FamilyKey(font), answer);
    return true;
}

FontBlend BlendOfFont(const QRawFont &font)
{
    while (!LearnStep(font)) {
    }
    return KnownBlends().value(font, FontBlend::None);
}

} // namespace

std::optional<TextSprite> MakeTextSprite(const QList<QGlyphRun> &runs, QPointF fraction, QRgb colour)
{
    std::vector<FontBlend> blends;
    for (const QGlyphRun &run : runs) {
        blends.push_back(BlendOfFont(run.rawFont()));
        if (blends.back() == FontBlend::None)
            return std::nullopt;
    }
    return ReadySprite(runs, fraction, blends, colour);
}

bool FontBlendKnown(const QRawFont &font)
{
    return KnownBlends().contains(font);
}

void LearnFontBlend(const QRawFont &font)
{
    BlendOfFont(font);
}

bool LearnFontBlendStep(const QRawFont &font)
{
    return LearnStep(font);
}

bool DrawTextSprite(QPainter &painter, QPoint whole, const TextSprite &sprite)
{
    if (!sprite.gamma) {
        painter.drawImage(whole + sprite.offset, sprite.image);
        if (!sprite.second.isNull())
            painter.drawImage(whole + sprite.secondOffset, sprite.second);
        return true;
    }
    // Pixels are written in the image's own pixels: the painter's move must be whole pixels
    // (which the caller's use of sprites already requires) and is added here.
    const QPoint device = painter.deviceTransform().map(whole);
    const QRect placed = QRect(device + sprite.offset, sprite.image.size())
                             .united(QRect(device + sprite.secondOffset, sprite.second.size()));
    const std::optional<TargetPixels> target = WritableTargetPixels(painter, placed);
    if (!target)
        return false;
    DrawTextSpriteOnto(*target, device, sprite);
    return true;
}

void DrawTextSpriteOnto(const TargetPixels &target, QPoint device, const TextSprite &sprite)
{
    if (!sprite.gamma) {
        DrawImageOntoPixels(target, device + sprite.offset, sprite.image);
        if (!sprite.second.isNull())
            DrawImageOntoPixels(target, device + sprite.secondOffset, sprite.second);
        return;
    }
    BlendIntoPixels(target, device + sprite.offset, sprite.image,
                    sprite.imageOnWhite.isNull() ? nullptr : &sprite.imageOnWhite);
    // Under the second picture lies the first one's ink.
    if (!sprite.second.isNull())
        BlendIntoPixels(target, device + sprite.secondOffset, sprite.second, nullptr);
}

bool SpritesMatchGlyphs(QImage::Format format, QRgb colour)
{
    if ((format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) ||
        qAlpha(colour) != 255)
        return false;
    // A diagram draws its texts in a handful of colours.
    thread_local QHash<std::pair<int, QRgb>, bool> known;
    const std::pair<int, QRgb> key{static_cast<int>(format), colour};
    if (const auto it = known.constFind(key); it != known.cend())
        return *it;
    if (known.size() >= 64)
        known.clear();
    bool &answer = known[key];
    answer = false;

    const QString sample = QStringLiteral("Quill 8g {Wm}");
    QTextLayout layout(sample, PointFont(QStringLiteral("Courier New"), 100));
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return false;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    answer = BlendsAsGlyphs(runs, format,
                            std::vector<FontBlend>(static_cast<std::size_t>(runs.size()), FontBlend::Plain),
                            colour);
    return answer;
}

TextSpriteCounters &TextSpriteStatistics()
{
    thread_local TextSpriteCounters counters;
    return counters;
}

namespace {

std::atomic<unsigned> g_textPicturesGeneration{0};

} // namespace

void ForgetTextPictures()
{
    ++g_textPicturesGeneration;
}

unsigned TextPicturesGeneration()
{
    return g_textPicturesGeneration.load(std::memory_order_relaxed);
}

} // namespace platform
