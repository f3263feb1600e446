// The device context's text: measuring, shaping, and drawing lines from cached pictures of their
// glyphs or glyph by glyph.
#include "platform/Dc.h"
#include "platform/DcInternal.h"
#include "platform/CodePage.h"
#include "platform/TargetPixels.h"
#include "platform/TextSprites.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using platform::dc::DeviceSafe;

namespace {

QStringList SplitLines(QString text)
{
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

} // namespace

bool CDC::DrawSprite(QPoint whole, const platform::TextSprite &sprite)
{
    // The engine blends large pictures faster, with wider vector instructions than this build may
    // assume; small ones cost it more around the call than in it.
    constexpr qsizetype kMaxDirectPixels = 4096;
    const ClipFacts &clip = Clip();
    if (!clip.pixels ||
        (!sprite.gamma && qsizetype{sprite.image.width()} * sprite.image.height() > kMaxDirectPixels))
        return platform::DrawTextSprite(m_painter, whole, sprite);
    platform::DrawTextSpriteOnto(*clip.pixels, whole + clip.move, sprite);
    return true;
}

const QPen &CDC::TextPen()
{
    const QColor color = m_textColor.isValid() ? m_textColor : QColor(Qt::black);
    if (m_textPen.color() != color || m_textPen.style() != Qt::SolidLine)
        m_textPen = QPen(color);
    return m_textPen;
}

int CDC::TextWidth(const QString &text) const
{
    // Measuring lays the text out every time; a repaint measures the same names and captions in
    // the same few fonts over and over. One font is wider or narrower on devices of another
    // resolution (screen, printer), so the resolution is part of the key. The font's part of the
    // hash is found once per font.
    struct Key
    {
        std::size_t fontHash;
        QFont font;
        int dpiX;
        int dpiY;
        QString text;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &k) const { return qHashMulti(k.fontHash, k.dpiX, k.dpiY, k.text); }
    };
    thread_local std::unordered_map<Key, int, KeyHash> widths;
    thread_local unsigned generation = platform::TextPicturesGeneration();
    if (generation != platform::TextPicturesGeneration()) {
        widths.clear();
        generation = platform::TextPicturesGeneration();
    }
    const LineMetrics &metrics = Metrics();
    const QPaintDevice *device = m_painter.device();
    Key key{metrics.fontHash, metrics.font, device ? device->logicalDpiX() : 0,
            device ? device->logicalDpiY() : 0, text};
    if (const auto it = widths.find(key); it != widths.end())
        return it->second;
    if (widths.size() >= 8192)
        widths.clear();
    const int width = m_painter.fontMetrics().horizontalAdvance(text);
    widths.emplace(std::move(key), width);
    return width;
}

namespace {

// The names and comments of a diagram are drawn on every repaint; converting their bytes each time
// costs as much as drawing the short ones.
const QString &DisplayText(const std::string &text)
{
    // Found by the bytes as they stand: a key made for each look-up would copy every comment.
    struct BytesHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
    };
    using Converted = std::unordered_map<std::string, QString, BytesHash, std::equal_to<>>;
    thread_local std::unordered_map<int, Converted> byCodePage;
    const platform::CodePage codePage = platform::ProjectCodePage();
    Converted &converted = byCodePage[static_cast<int>(codePage)];
    if (const auto it = converted.find(std::string_view(text)); it != converted.end())
        return it->second;
    if (converted.size() >= 8192)
        converted.clear();
    return converted.emplace(text, platform::ToUnicode(text, codePage)).first->second;
}

} // namespace

void CDC::TextOut(int x, int y, const std::string &text)
{
    TextOut(x, y, DisplayText(text));
}

void CDC::TextOut(int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    const LineMetrics &metrics = Metrics();
    // Bounds from the widest glyph, so that text out of sight is never laid out.
    if (!RectVisible(QRectF(x, y, double(metrics.maxWidth) * static_cast<double>(text.size()) + 1,
                            metrics.height + 1)))
        return;
    x = DeviceSafe(x);
    y = DeviceSafe(y);
    if (m_bkMode == BkMode::Opaque) {
        const QRect back(x, y, TextWidth(text), metrics.height);
        Fill(back, m_bkColor);
    }
    // Only the pen changes for the line.
    const QPen pen = m_painter.pen();
    m_painter.setPen(TextPen());
    DrawTextLine(metrics, x, y, text);
    m_painter.setPen(pen);
}

void CDC::ApplyFont() const
{
    if (!m_appliedFont.isCopyOf(m_font)) {
        m_painter.setFont(m_font);
        m_appliedFont = m_font;
    }
}

const CDC::LineMetrics &CDC::Metrics() const
{
    // Every use of the painter's font comes here first.
    ApplyFont();
    // The painter keeps one font object until another is set, so comparing it mostly compares one
    // pointer.
    const QFont &font = m_painter.font();
    if (!m_metrics || !(m_metrics->font == font)) {
        const QFontMetrics fm = m_painter.fontMetrics();
        m_metrics = LineMetrics{font, fm.ascent(), fm.height(), fm.maxWidth(), qHash(font)};
    }
    return *m_metrics;
}

CSize CDC::GetTextExtent(const std::string &text) const
{
    return GetTextExtent(platform::ToUnicode(text));
}

CSize CDC::GetTextExtent(const QString &text) const
{
    return {TextWidth(text), Metrics().height};
}

int CDC::DrawText(const std::string &text, CRect &rect, unsigned format)
{
    return DrawText(DisplayText(text), rect, format);
}

int CDC::DrawText(const QString &text, CRect &rect, unsigned format)
{
    // Most boxes hold one line without breaks, which needs no splitting.
    const bool plain = !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
    QStringList lines = plain                      ? QStringList{text}
                        : (format & DT_SINGLELINE) ? QStringList{QString(text).remove(QLatin1Char('\r'))}
                                                   : SplitLines(text);
    const int height = static_cast<int>(lines.size()) * Metrics().height;
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const QString &line : lines)
            width = std::max(width, TextWidth(line));
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        return height;
    }
    DrawTextLines(lines, rect, format);
    return height;
}

namespace {

// One line of text shaped in one font on one kind of device: its glyphs with their positions, and
// the ascent of the line, which the fallback fonts of Chinese text can make taller than the font's.
// A stretch of a line's glyphs drawn from one picture: the whole line, or for a line far wider
// than any client a piece of it, so that only the pieces in sight are made and kept.
struct LinePiece
{
    QList<QGlyphRun> runs;
    qreal left = 0;  // first and last glyph position across, from the line's origin
    qreal right = 0;
    // Off the GUI thread, where no event loop makes pictures between paints, the picture is made
    // the second time the piece is drawn: a window opened once is painted without making pictures
    // of lines that may never be drawn again.
    int nDraws = 0;
    std::optional<platform::TextSprite> sprite;
    QPointF spriteFraction;
    QRgb spriteColour = 0;
    bool spriteRefused = false;
    // Waiting among the pending pictures, for the fraction and colour it was last drawn in, since
    // the paint of that device context.
    bool queued = false;
    std::uint64_t queuedIn = 0;
    std::uint64_t queuedAtSlice = 0;
    QPointF wantedFraction;
    QRgb wantedColour = 0;
};

struct ShapedLine
{
    QList<QGlyphRun> runs;
    qreal ascent = 0;
    qreal baseline = 0;  // of the first glyph, from the line's origin
    qreal pixelSize = 0; // of the largest font among the runs
    bool valid = false; // false: the text is no single line, so it is drawn as it stands
    std::vector<LinePiece> pieces;
};

// Lines wider than this are cut into pieces about a client's width apart.
constexpr qreal kWholeLineWidth = 2048;
constexpr qreal kPieceWidth = 1024;

std::vector<LinePiece> CutIntoPieces(const QList<QGlyphRun> &runs)
{
    qreal left = 0;
    qreal right = 0;
    bool any = false;
    for (const QGlyphRun &run : runs) {
        for (const QPointF &p : run.positions()) {
            left = any ? std::min(left, p.x()) : p.x();
            right = any ? std::max(right, p.x()) : p.x();
            any = true;
        }
    }
    std::vector<LinePiece> pieces;
    const auto whole = [&] {
        LinePiece piece;
        piece.runs = runs;
        piece.left = left;
        piece.right = right;
        return piece;
    };
    if (!any || right - left <= kWholeLineWidth) {
        pieces.push_back(whole());
        return pieces;
    }
    // Runs in their order, each cut where its glyphs have gone a piece's width: drawn in that
    // order the pieces lay the glyphs down in the very order the line does.
    for (const QGlyphRun &run : runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (indexes.size() != positions.size()) {
            pieces.clear();
            pieces.push_back(whole());
            return pieces;
        }
        qsizetype start = 0;
        while (start < indexes.size()) {
            qsizetype end = start + 1;
            while (end < indexes.size() && std::abs(positions[end].x() - positions[start].x()) < kPieceWidth)
                ++end;
            QGlyphRun part = run;
            part.setGlyphIndexes(indexes.mid(start, end - start));
            part.setPositions(positions.mid(start, end - start));
            LinePiece piece;
            piece.runs = {part};
            piece.left = positions[start].x();
            piece.right = positions[start].x();
            for (qsizetype i = start; i < end; ++i) {
                piece.left = std::min(piece.left, positions[i].x());
                piece.right = std::max(piece.right, positions[i].x());
            }
            pieces.push_back(std::move(piece));
            start = end;
        }
    }
    return pieces;
}

struct ShapedKey
{
    QFont font;
    int dpiX;
    int dpiY;
    QString text;
    // Hashing a font costs as much as a short line's text: the font's part is hashed once per font.
    std::size_t fontHash;
    bool operator==(const ShapedKey &other) const
    {
        return fontHash == other.fontHash && dpiX == other.dpiX && dpiY == other.dpiY && text == other.text &&
               font == other.font;
    }
};

struct ShapedKeyHash
{
    std::size_t operator()(const ShapedKey &k) const
    {
        return qHashMulti(k.fontHash, k.dpiX, k.dpiY, k.text);
    }
};

// A font whose tables hold no substitution, positioning or kerning lays a line of its own
// characters out as their glyphs side by side, each moved on by its own advance: the shaper has
// nothing else to apply. Such a line is put together from the font's character map and advances,
// some twenty times faster than a text layout does it (most of the diagram's texts are in such a
// monospaced font). What is learnt of the font is checked against a text layout of every character
// it is used for, so a font laid out in any other way keeps the text layout.
struct PlainFont
{
    bool plain = false;
    bool latin1 = false; // the characters of Latin-1 above ASCII as well
    QRawFont raw;
    qreal ascent = 0;
    qreal baseline = 0;
};

// The characters a plain font's lines may hold: printable ASCII, and printable Latin-1 but for the
// no-break space and the soft hyphen, which a text layout treats in its own way.
bool PlainCharacter(char16_t c, bool latin1)
{
    return (c >= 0x20 && c <= 0x7e) || (latin1 && c >= 0xa1 && c <= 0xff && c != 0xad);
}

QString PlainSample(bool latin1)
{
    QString sample;
    for (char16_t c = 0x20; c <= 0xff; ++c) {
        if (PlainCharacter(c, latin1))
            sample.append(QChar(c));
    }
    return sample;
}

// Whether the glyphs and positions are those of the characters side by side in the font.
bool SideBySide(const QRawFont &raw, const QList<quint32> &indexes, const QList<QPointF> &positions,
                qreal baseline)
{
    if (indexes.size() != positions.size())
        return false;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
    if (advances.size() != indexes.size())
        return false;
    qreal x = 0;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        if (positions[i] != QPointF(x, baseline) || advances[i].y() != 0)
            return false;
        x += advances[i].x();
    }
    return true;
}

PlainFont LearnPlainFont(const QFont &font, const QPaintDevice *device)
{
    PlainFont learnt;
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase ||
        font.underline() || font.overline() || font.strikeOut())
        return learnt;
    for (const bool latin1 : {true, false}) {
        const QString sample = PlainSample(latin1);
        QTextLayout layout(sample, font, device);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        const bool single = line.isValid() && !layout.createLine().isValid();
        layout.endLayout();
        if (!single)
            return learnt;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // A character the font lacks comes from another font, in a run of its own.
        if (runs.size() != 1)
            continue;
        const QGlyphRun &run = runs.front();
        const QRawFont raw = run.rawFont();
        for (const char *table : {"GSUB", "GPOS", "kern", "morx", "mort", "kerx", "trak"}) {
            if (!raw.fontTable(table).isEmpty())
                return learnt;
        }
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (indexes.size() != sample.size() || positions.isEmpty() || indexes != raw.glyphIndexesForString(sample) ||
            indexes.contains(0u) || !SideBySide(raw, indexes, positions, positions.front().y()))
            return learnt;
        learnt.plain = true;
        learnt.latin1 = latin1;
        learnt.raw = raw;
        learnt.ascent = line.ascent();
        learnt.baseline = positions.front().y();
        return learnt;
    }
    return learnt;
}

// The line in a plain font, or no runs where a character is not one such a line may hold.
QList<QGlyphRun> PlainRuns(const PlainFont &plain, const QString &text)
{
    for (const QChar c : text) {
        if (!PlainCharacter(c.unicode(), plain.latin1))
            return {};
    }
    const QList<quint32> indexes = plain.raw.glyphIndexesForString(text);
    if (indexes.size() != text.size() || indexes.contains(0u))
        return {};
    const QList<QPointF> advances = plain.raw.advancesForGlyphIndexes(indexes);
    if (advances.size() != indexes.size())
        return {};
    QList<QPointF> positions;
    positions.reserve(indexes.size());
    qreal x = 0;
    for (const QPointF &advance : advances) {
        positions.append(QPointF(x, plain.baseline));
        x += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(plain.raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return {run};
}

ShapedLine ShapeLine(const QFont &font, const QPaintDevice *device, const QString &text, const PlainFont &plain)
{
    ShapedLine shaped;
    if (plain.plain && !text.isEmpty()) {
        shaped.runs = PlainRuns(plain, text);
        if (!shaped.runs.isEmpty()) {
            shaped.ascent = plain.ascent;
            shaped.baseline = plain.baseline;
            shaped.pixelSize = plain.raw.pixelSize();
            shaped.valid = true;
            shaped.pieces = CutIntoPieces(shaped.runs);
            return shaped;
        }
    }
    for (const QChar c : text) {
        // Breaks and tabs are laid out differently by a text layout than by a plain draw, and a
        // text layout shows a soft hyphen that ends its line as a hyphen.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar::SoftHyphen)
            return shaped;
    }
    if (text.isRightToLeft())
        return shaped;
    QTextLayout layout(text, font, device);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    const bool single = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    if (!single || line.textLength() != text.size())
        return shaped;
    shaped.runs = layout.glyphRuns();
    shaped.ascent = line.ascent();
    if (!shaped.runs.isEmpty() && !shaped.runs.front().positions().isEmpty())
        shaped.baseline = shaped.runs.front().positions().front().y();
    for (const QGlyphRun &run : shaped.runs)
        shaped.pixelSize = std::max(shaped.pixelSize, run.rawFont().pixelSize());
    shaped.valid = true;
    shaped.pieces = CutIntoPieces(shaped.runs);
    return shaped;
}

// What making a line's picture costs, counted in glyphs of a font 11 pixels high: making draws and
// reads every glyph's cell, so a glyph at four times the zoom costs sixteen times as much, and a
// font met for the first time is learnt from a sample of its glyphs first.
std::int64_t SpriteMakingCost(const QList<QGlyphRun> &runs)
{
    constexpr std::int64_t kFontSampleGlyphs = 64;
    constexpr std::int64_t kSmallCell = 11 * 11;
    std::int64_t pixels = 0;
    for (const QGlyphRun &run : runs) {
        const QRawFont font = run.rawFont();
        const std::int64_t side = static_cast<std::int64_t>(std::ceil(font.ascent() + font.descent())) + 2;
        std::int64_t glyphs = run.glyphIndexes().size();
        if (!platform::FontBlendKnown(font))
            glyphs += kFontSampleGlyphs;
        pixels += glyphs * std::max(side * side, kSmallCell);
    }
    return (pixels + kSmallCell - 1) / kSmallCell;
}

// Hashing a comment of a few hundred characters costs more than drawing its picture, and the same
// string is drawn on every repaint: lines are found again by the address of their characters. The
// string is kept with the entry, so that those characters can neither change (a shared string
// detaches first) nor be freed and reused. Strings over characters of their caller's (no shared
// data) are found by their text.
struct SeenKey
{
    const QChar *data;
    qsizetype size;
    std::size_t fontHash;
    int dpiX, dpiY;
    bool operator==(const SeenKey &) const = default;
};

struct SeenKeyHash
{
    std::size_t operator()(const SeenKey &k) const
    {
        return qHashMulti(k.fontHash, reinterpret_cast<quintptr>(k.data), k.size, k.dpiX, k.dpiY);
    }
};

struct Seen
{
    QString text;
    QFont font;
    ShapedLine *shaped;
};

// The lines a thread has shaped, their pictures, and the pieces waiting for a picture. A waiting
// piece is held by its address, which the map keeps while the entry lives; every entry goes at
// once, and the waiting pieces with them.
struct KeptLines
{
    std::unordered_map<ShapedKey, ShapedLine, ShapedKeyHash> shapedLines;
    std::unordered_map<SeenKey, Seen, SeenKeyHash> seen;
    // By font and device, the text left empty.
    std::unordered_map<ShapedKey, PlainFont, ShapedKeyHash> plainFonts;
    qsizetype spriteBytes = 0;
    unsigned generation = platform::TextPicturesGeneration();
    std::deque<LinePiece *> pending;
    bool scheduled = false; // a slice of picture making waits in the event loop
    std::uint64_t slices = 0; // slices the event loop has run

    void Drop()
    {
        pending.clear();
        seen.clear();
        shapedLines.clear();
        plainFonts.clear();
        spriteBytes = 0;
    }
};

KeptLines &Kept()
{
    thread_local KeptLines kept;
    if (kept.generation != platform::TextPicturesGeneration()) {
        kept.Drop();
        kept.generation = platform::TextPicturesGeneration();
    }
    return kept;
}

// Keeps a picture made for the piece, or its refusal.
void KeepSprite(KeptLines &kept, LinePiece &piece, std::optional<platform::TextSprite> made, QPointF fraction,
                QRgb colour)
{
    if (!made) {
        piece.spriteRefused = true;
        ++platform::TextSpriteStatistics().refused;
        return;
    }
    // A few zoom levels of the largest diagram fit; past that the pictures of levels left behind
    // go, and the lines in view are made again as they are drawn.
    constexpr qsizetype kMaxSpriteBytes = 64 * 1024 * 1024;
    if (kept.spriteBytes + made->Bytes() > kMaxSpriteBytes) {
        for (auto &entry : kept.shapedLines) {
            for (LinePiece &other : entry.second.pieces) {
                other.sprite.reset();
                other.nDraws = 0;
            }
        }
        kept.spriteBytes = 0;
    }
    kept.spriteBytes += made->Bytes();
    piece.sprite = std::move(made);
    piece.spriteFraction = fraction;
    piece.spriteColour = colour;
    ++platform::TextSpriteStatistics().made;
}

// Paints on the thread of the event loop leave their pictures to it.
bool MakesPicturesOffThePaint()
{
    // Asked for every line: found once per thread, when there is an application to ask.
    thread_local int known = -1;
    if (known < 0) {
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return false;
        known = QThread::currentThread() == app->thread() ? 1 : 0;
    }
    return known == 1;
}

// One step of the picture making: a font's blend learnt, or one piece's picture made. False when
// nothing waits.
bool MakePendingStep(KeptLines &kept)
{
    while (!kept.pending.empty()) {
        LinePiece &piece = *kept.pending.front();
        if (piece.sprite || piece.spriteRefused) {
            piece.queued = false;
            kept.pending.pop_front();
            continue;
        }
        // A font met for the first time is learnt from a sample of its glyphs, which at a large
        // zoom costs many times a picture: a glyph of the sample is a step of its own.
        for (const QGlyphRun &run : piece.runs) {
            const QRawFont font = run.rawFont();
            if (!platform::FontBlendKnown(font)) {
                platform::LearnFontBlendStep(font);
                return true;
            }
        }
        kept.pending.pop_front();
        piece.queued = false;
        KeepSprite(kept, piece, platform::MakeTextSprite(piece.runs, piece.wantedFraction, piece.wantedColour),
                   piece.wantedFraction, piece.wantedColour);
        return true;
    }
    return false;
}

void SchedulePictures(KeptLines &kept)
{
    if (kept.scheduled)
        return;
    kept.scheduled = true;
    // A slice at a time, so that input and paints waiting in the event loop come between slices.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        constexpr std::chrono::microseconds kSlice{4000};
        KeptLines &current = Kept();
        current.scheduled = false;
        ++current.slices;
        if (platform::MakePendingTextPictures(kSlice))
            SchedulePictures(current);
    });
}

} // namespace

bool platform::MakePendingTextPictures(std::chrono::microseconds budget)
{
    KeptLines &kept = Kept();
    QElapsedTimer elapsed;
    elapsed.start();
    // Steps in a row are alike (lines of one zoom): one that would end past the budget, judged by
    // the longest so far, waits for the next slice, so that a slice overruns by no more than
    // its first step.
    std::int64_t longestNs = 0;
    for (;;) {
        const std::int64_t before = elapsed.nsecsElapsed();
        if (!MakePendingStep(kept))
            return false;
        const std::int64_t after = elapsed.nsecsElapsed();
        longestNs = std::max(longestNs, after - before);
        if (after + longestNs > std::chrono::nanoseconds(budget).count())
            break;
    }
    return !kept.pending.empty();
}

std::size_t platform::PendingTextPictures()
{
    KeptLines &kept = Kept();
    return static_cast<std::size_t>(std::count_if(kept.pending.begin(), kept.pending.end(), [](const LinePiece *piece) {
        return !piece->sprite && !piece->spriteRefused;
    }));
}

void CDC::DrawTextLine(const LineMetrics &metrics, int x, int y, const QString &text)
{
    // Shaping a line costs far more than drawing its glyphs, and a repaint draws the same names,
    // comments and captions in the same few fonts every time: shape each once and keep the glyphs.
    // Glyphs placed so land on exactly the pixels the plain draw gives. Printers and PDF draw
    // rarely and keep the plain draw.
    if (!CanCombinePixels()) {
        m_painter.drawText(QPoint(x, y + metrics.ascent), text);
        return;
    }
    KeptLines &kept = Kept();
    auto &shapedLines = kept.shapedLines;
    auto &seen = kept.seen;
    const QPaintDevice *device = m_painter.device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    const bool shared = text.data_ptr().isMutable(); // characters held by a shared block of data
    const SeenKey seenKey{text.constData(), text.size(), metrics.fontHash, dpiX, dpiY};
    ShapedLine *found = nullptr;
    if (shared) {
        if (const auto at = seen.find(seenKey); at != seen.end() && at->second.font == metrics.font)
            found = at->second.shaped;
    }
    if (!found) {
        ShapedKey key{metrics.font, dpiX, dpiY, text, metrics.fontHash};
        auto it = shapedLines.find(key);
        if (it == shapedLines.end()) {
            // Each zoom step brings new fonts; a few thousand lines hold several zoom levels of the
            // largest diagram.
            if (shapedLines.size() >= 4096)
                kept.Drop();
            ShapedKey fontKey{metrics.font, dpiX, dpiY, QString(), metrics.fontHash};
            auto plain = kept.plainFonts.find(fontKey);
            if (plain == kept.plainFonts.end())
                plain = kept.plainFonts.emplace(std::move(fontKey), LearnPlainFont(metrics.font, device)).first;
            ShapedLine shaped = ShapeLine(metrics.font, device, text, plain->second);
            it = shapedLines.emplace(std::move(key), std::move(shaped)).first;
        }
        found = &it->second;
        if (shared) {
            // Strings made for one repaint come with new addresses each time.
            if (seen.size() >= 8192)
                seen.clear();
            seen.insert_or_assign(seenKey, Seen{text, metrics.font, found});
        }
    }
    ShapedLine &shaped = *found;
    if (!shaped.valid) {
        m_painter.drawText(QPoint(x, y + metrics.ascent), text);
        return;
    }
    const QPointF origin(x, y + metrics.ascent - shaped.ascent);
    if (DrawsTextSprites()) {
        // Glyphs are placed by the fractional part of their position, so a picture is made for
        // one fraction and moved by whole pixels only.
        const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
        const QPointF fraction = origin - whole;
        const QRgb colour = m_painter.pen().color().rgba();
        const std::optional<std::vector<QRectF>> &visible = VisibleAreas();
        // Far more than any glyph reaches from its pen position, as glyph culling reckons it.
        const qreal reach = 2 * std::max<qreal>(shaped.pixelSize, metrics.height) + 4;
        const qreal baseline = origin.y() + shaped.baseline;
        const bool offThePaint = MakesPicturesOffThePaint();
        for (LinePiece &piece : shaped.pieces) {
            if (visible) {
                const QRectF reached(origin.x() + piece.left - reach, baseline - reach,
                                     piece.right - piece.left + 2 * reach, 2 * reach);
                if (std::none_of(visible->begin(), visible->end(),
                                 [&](const QRectF &area) { return area.intersects(reached); }))
                    continue; // no glyph of it can reach a visible pixel
            }
            if (piece.sprite && (piece.spriteFraction != fraction || piece.spriteColour != colour)) {
                kept.spriteBytes -= piece.sprite->Bytes();
                piece.sprite.reset();
            }
            if (!piece.sprite && !piece.spriteRefused && offThePaint) {
                // Drawn glyph by glyph now, on the same pixels; the picture is made between paints.
                // A line met by an earlier paint whose picture the event loop has not made yet (it
                // had no turn, or is busy with others) is made here, as far as this paint's share
                // allows.
                piece.wantedFraction = fraction;
                piece.wantedColour = colour;
                if (!piece.queued) {
                    piece.queued = true;
                    piece.queuedIn = platform::dc::ContextSerial();
                    piece.queuedAtSlice = kept.slices;
                    kept.pending.push_back(&piece);
                    SchedulePictures(kept);
                } else if (piece.queuedIn != platform::dc::ContextSerial() && m_nSpriteGlyphsLeft > 0) {
                    // While the loop runs its slices, never past the share: a line of large pictures
                    // (or of a font not learnt yet) waits for the loop rather than stall the paint.
                    // Where the loop had no turn since (paints one after another), the last line
                    // may overrun the share, as off the GUI thread.
                    const std::int64_t cost = SpriteMakingCost(piece.runs);
                    if (cost <= m_nSpriteGlyphsLeft || kept.slices == piece.queuedAtSlice) {
                        m_nSpriteGlyphsLeft =
                            static_cast<int>(std::max<std::int64_t>(m_nSpriteGlyphsLeft - cost, -1));
                        KeepSprite(kept, piece, platform::MakeTextSprite(piece.runs, fraction, colour), fraction,
                                   colour);
                    }
                }
            } else if (!piece.sprite && !piece.spriteRefused) {
                piece.nDraws = std::min(piece.nDraws + 1, 2);
                if (piece.nDraws == 2 && m_nSpriteGlyphsLeft > 0) {
                    m_nSpriteGlyphsLeft = static_cast<int>(
                        std::max<std::int64_t>(m_nSpriteGlyphsLeft - SpriteMakingCost(piece.runs), -1));
                    KeepSprite(kept, piece, platform::MakeTextSprite(piece.runs, fraction, colour), fraction, colour);
                }
            }
            if (piece.sprite && DrawSprite(whole.toPoint(), *piece.sprite)) {
                ++platform::TextSpriteStatistics().drawn;
                continue;
            }
            for (const QGlyphRun &run : piece.runs) {
                if (visible)
                    DrawVisibleGlyphs(origin, run, *visible, metrics.height);
                else
                    m_painter.drawGlyphRun(origin, run);
            }
        }
        return;
    }
    const std::optional<std::vector<QRectF>> &visible = VisibleAreas();
    for (const QGlyphRun &run : shaped.runs) {
        if (visible)
            DrawVisibleGlyphs(origin, run, *visible, metrics.height);
        else
            m_painter.drawGlyphRun(origin, run);
    }
}

bool CDC::DrawsTextSprites() const
{
    // A picture blended over the target matches the glyphs only for an opaque pen blended
    // normally, on an image the engine blends as it blends text, with one logical unit one device
    // pixel and whole-pixel moves, so that the picture needs no resampling.
    const ClipFacts &clip = Clip();
    if (!clip.spriteTarget)
        return false;
    const QPen &pen = m_painter.pen();
    if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)
        return false;
    if (m_painter.compositionMode() != QPainter::CompositionMode_SourceOver || m_painter.opacity() != 1.0 ||
        !m_painter.testRenderHint(QPainter::TextAntialiasing))
        return false;
    const QFont &font = m_painter.font();
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    return platform::SpritesMatchGlyphs(static_cast<QImage::Format>(clip.format), pen.color().rgba());
}

const std::optional<std::vector<QRectF>> &CDC::VisibleAreas() const
{
    return Clip().visible;
}

void CDC::DrawVisibleGlyphs(const QPointF &origin, const QGlyphRun &run, const std::vector<QRectF> &visible,
                            int lineHeight)
{
    // A comment of a few hundred characters mostly lies outside the pages or the client, and the
    // paint engine costs as much for a glyph it clips away as for one it draws. Glyphs are drawn
    // each on its own, so leaving out those that cannot touch a visible pixel changes no pixel.
    // Decorations span the whole run and would be drawn shorter, so such runs are drawn whole.
    if (run.underline() || run.overline() || run.strikeOut()) {
        m_painter.drawGlyphRun(origin, run);
        return;
    }
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (indexes.isEmpty() || indexes.size() != positions.size()) {
        m_painter.drawGlyphRun(origin, run);
        return;
    }
    // Far more than any glyph reaches from its pen position, overhangs and hinting included.
    const qreal reach = 2 * std::max<qreal>(run.rawFont().pixelSize(), lineHeight) + 4;
    // A line's glyphs share its baseline, so only the spans across of the areas beside it matter.
    thread_local std::vector<std::pair<qreal, qreal>> spans;
    spans.clear();
    const qreal baseline = origin.y() + positions.front().y();
    for (const QRectF &area : visible) {
        if (area.bottom() >= baseline - reach && area.top() <= baseline + reach)
            spans.emplace_back(area.left() - reach, area.right() + reach);
    }
    thread_local std::vector<quint32> keptIndexes;
    thread_local std::vector<QPointF> keptPositions;
    keptIndexes.clear();
    keptPositions.clear();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const QPointF at = origin + positions[i];
        const bool near = std::abs(at.y() - baseline) < 1 &&
                          std::any_of(spans.begin(), spans.end(), [&](const auto &span) {
                              return at.x() >= span.first && at.x() <= span.second;
                          });
        // A glyph off the baseline (rare marks) is judged by its full reach.
        const bool reached =
            near || (std::abs(at.y() - baseline) >= 1 &&
                     std::any_of(visible.begin(), visible.end(), [&](const QRectF &area) {
                         return area.intersects(QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach));
                     }));
        if (reached) {
            keptIndexes.push_back(indexes[i]);
            keptPositions.push_back(positions[i]);
        }
    }
    if (keptIndexes.empty())
        return;
    if (static_cast<qsizetype>(keptIndexes.size()) == indexes.size()) {
        m_painter.drawGlyphRun(origin, run);
        return;
    }
    QGlyphRun kept = run;
    kept.setRawData(keptIndexes.data(), keptPositions.data(), static_cast<int>(keptIndexes.size()));
    m_painter.drawGlyphRun(origin, kept);
}

void CDC::DrawTextLines(const QStringList &lines, const CRect &rect, unsigned format)
{
    const int lineHeight = Metrics().height;
    if (!(format & DT_NOCLIP) && !RectVisible(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom))))
        return;
    m_painter.save();
    // The rectangle's clip narrows what is known of the painter's: the same answers, found from
    // the rectangle instead of from the painter.
    std::optional<ClipFacts> outer;
    if (!(format & DT_NOCLIP)) {
        Clip();
        outer = m_clip;
        m_painter.setClipRect(rect.ToQRect(), Qt::IntersectClip);
        m_clip = Narrowed(*outer, rect.ToQRect());
    }
    int y = rect.top;
    for (const QString &line : lines) {
        int x = rect.left;
        const int w = TextWidth(line);
        if (format & DT_CENTER)
            x = rect.left + (rect.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - w;
        if (m_bkMode == BkMode::Opaque)
            Fill(QRect(x, y, w, lineHeight), m_bkColor);
        m_painter.setPen(TextPen());
        DrawTextLine(Metrics(), x, y, line);
        y += lineHeight;
    }
    m_painter.restore();
    if (outer)
        m_clip = std::move(*outer);
}
