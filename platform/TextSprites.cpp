#include "platform/TextSprites.h"

#include "platform/Dc.h"

#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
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
// it keeps glyphs apart when they are sorted into layers, and the picture's outermost ring, which
// must stay blank, proves it for the line at hand.
constexpr int kInkMargin = 2;
// Glyphs so tightly packed that more layers would be needed (the tiniest fonts) are no line for a
// picture: making it would cost more than the glyphs ever will.
constexpr int kMaxLayers = 8;

constexpr QRgb kWhite = 0xffffffffu;

struct PlacedGlyph
{
    int run;
    qsizetype glyph;
    QRect box; // pixels the glyph may ink, relative to the whole-pixel part of the origin
};

// Draws the chosen glyphs of the runs in black on an opaque white canvas.
void DrawGlyphs(QImage &canvas, const QList<QGlyphRun> &runs, const std::vector<PlacedGlyph> &glyphs,
                const std::vector<qsizetype> &chosen, QPointF origin)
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
        for (const qsizetype g : chosen) {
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

} // namespace

std::optional<TextSprite> MakeTextSprite(const QList<QGlyphRun> &runs, QPointF fraction)
{
    std::vector<PlacedGlyph> glyphs;
    QRect bounds;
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
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const QRectF ink = font.boundingRect(indexes[i]).translated(fraction + positions[i]);
            if (!std::isfinite(ink.left()) || !std::isfinite(ink.top()) || std::abs(ink.left()) > 1e6 ||
                std::abs(ink.top()) > 1e6)
                return std::nullopt;
            const QRect box = ink.toAlignedRect().adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
            glyphs.push_back({r, i, box});
            bounds = bounds.united(box);
            if (bounds.width() > kMaxSpriteWidth)
                return std::nullopt;
        }
    }
    if (glyphs.empty())
        return std::nullopt;
    // One blank pixel all round: any ink found there may have been cut off.
    bounds.adjust(-1, -1, 1, 1);
    if (bounds.width() > kMaxSpriteWidth || bounds.height() > kMaxSpriteHeight ||
        qsizetype{bounds.width()} * bounds.height() > kMaxSpritePixels)
        return std::nullopt;

    // Glyphs whose boxes lie apart share no pixel, so they may go onto one layer; the glyphs of
    // different layers are compared pixel by pixel. Boxes sorted by their left edge and each put
    // on the first layer free at that edge use the fewest layers.
    std::vector<qsizetype> order(glyphs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return glyphs[a].box.left() < glyphs[b].box.left(); });
    std::vector<std::vector<qsizetype>> layers;
    std::vector<int> layerRight;
    for (const qsizetype g : order) {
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

    // The glyphs are drawn on opaque white rather than on a transparent picture: white turns into
    // 255 - coverage exactly, and coloured coverage shows as channels that differ.
    const QPointF origin = fraction - QPointF(bounds.topLeft());
    QImage canvas(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kWhite);
    DrawGlyphs(canvas, runs, glyphs, layers.front(), origin);
    QImage layer;
    for (std::size_t k = 1; k < layers.size(); ++k) {
        if (layer.isNull())
            layer = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(kWhite);
        DrawGlyphs(layer, runs, glyphs, layers[k], origin);
        for (int y = 0; y < bounds.height(); ++y) {
            auto *to = reinterpret_cast<QRgb *>(canvas.scanLine(y));
            const auto *from = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
            for (int x = 0; x < bounds.width(); ++x) {
                if (from[x] == kWhite)
                    continue;
                if (to[x] != kWhite)
                    return std::nullopt;
                to[x] = from[x];
            }
        }
    }

    TextSprite sprite{QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied), bounds.topLeft()};
    const int last = bounds.height() - 1;
    for (int y = 0; y <= last; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(sprite.image.scanLine(y));
        const bool edgeRow = y == 0 || y == last;
        for (int x = 0; x < bounds.width(); ++x) {
            const QRgb v = from[x];
            if (v == kWhite) {
                to[x] = 0;
                continue;
            }
            if (edgeRow || x == 0 || x == bounds.width() - 1)
                return std::nullopt;
            const int red = qRed(v);
            if (red != qGreen(v) || red != qBlue(v))
                return std::nullopt;
            to[x] = static_cast<QRgb>(255 - red) << 24;
        }
    }
    return sprite;
}

bool SpritesMatchGlyphs(QImage::Format format)
{
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        return false;
    thread_local std::array<int, QImage::NImageFormats> known{}; // 0 unknown, 1 yes, 2 no
    int &answer = known[static_cast<std::size_t>(format)];
    if (answer != 0)
        return answer == 1;
    answer = 2;

    const QString sample = QStringLiteral("Quill 8g {Wm}");
    QTextLayout layout(sample, PointFont(QStringLiteral("Courier New"), 100));
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return false;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    const QPointF fraction(0, 0.5);
    const std::optional<TextSprite> sprite = MakeTextSprite(runs, fraction);
    if (!sprite)
        return false;
    // The picture's corner at (4, 4), the line where that puts it.
    const QPoint corner(4, 4);
    const QPointF origin = QPointF(corner - sprite->offset) + fraction;

    // Random colours under all the coverages of the sample, opaque and, where the format has
    // alpha, translucent as well.
    QImage background(sprite->image.size() + QSize(8, 8), format);
    std::uint32_t seed = 12345;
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
        painter.setPen(Qt::black);
        for (const QGlyphRun &run : runs)
            painter.drawGlyphRun(origin, run);
    }
    QImage blended = background;
    {
        QPainter painter(&blended);
        painter.drawImage(corner, sprite->image);
    }
    answer = direct == blended ? 1 : 2;
    return answer == 1;
}

TextSpriteCounters &TextSpriteStatistics()
{
    thread_local TextSpriteCounters counters;
    return counters;
}

} // namespace platform
