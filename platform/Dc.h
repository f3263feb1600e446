#pragma once
#include "platform/Geometry.h"
#include "platform/TargetPixels.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QRectF>
#include <QRegion>
#include <QTransform>

class QGlyphRun;

namespace platform {
struct TextSprite;
}

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QPainter;

// Drawing with the rules the diagram code is written for, over a QPainter:
// - rectangles exclude their right and bottom edges; lines exclude their end point;
// - coordinates are device pixels, computed by the caller with Trunc;
// - fonts are sized in tenths of a point (at 96 pixels per inch), "Courier New" and the other
//   core fonts resolve to their metric-compatible Liberation fonts;
// - text is code-page bytes, drawn with its top-left corner at the given point;
// - pictures are drawn with AND on raster targets (screen, off-screen buffers) and with white
//   made transparent on printers and PDF, which cannot combine pixels.
namespace platform {

// Truncation toward zero that cannot overflow: NaN gives 0, values outside int saturate.
int Trunc(double value);

// Solid pen of the given width in pixels (width 0 or 1: one pixel).
QPen SolidPen(int width, const QColor &color);
QPen NullPen();
QBrush SolidBrush(const QColor &color);
// The 32-bit pixel the paint engine writes for a colour whose red, green, blue and alpha are whole
// 8-bit values, or nothing for a colour finer than a pixel holds (or invalid).
std::optional<QRgb> ExactPixel(const QColor &color);
QBrush NullBrush();
// A font of the given face at tenths of a point, e.g. PointFont("Courier New", 100) for 10 pt.
// How many ellipses were copied from a stamp, for tests that must know which way one went.
long long &EllipseStampsDrawn();
QFont PointFont(const QString &face, int tenthsOfPoint);
// The family that stands in for a desktop font name ("Courier New" -> "Liberation Mono").
QString ResolveFontFamily(const QString &face);

} // namespace platform

enum class BkMode
{
    Transparent,
    Opaque,
};

// Line drawing modes for rubber bands and the printed pictures' pen.
enum class Rop2
{
    CopyPen,
    Not,
    XorPen,
    NotXorPen,
};

enum class RasterOp
{
    SrcCopy,
    SrcAnd,
};

// Text layout flags for DrawText.
enum DrawTextFlags : unsigned
{
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_SINGLELINE = 0x0020,
    DT_NOCLIP = 0x0100,
    DT_CALCRECT = 0x0400,
};

class QFontMetrics;

class CDC
{
public:
    // printing: the target is a printer or PDF even if its engine could combine pixels.
    explicit CDC(QPainter &painter, bool printing = false);
    ~CDC();
    CDC(const CDC &) = delete;
    CDC &operator=(const CDC &) = delete;

    // The painter, for what the CDC has no call of its own, with the selected font given to it. The
    // CDC keeps what it has found of the painter's transform and clip until it changes them itself
    // or hands the painter out here, so whatever is changed through the painter is changed before
    // the next drawing call, never with a reference kept from an earlier call.
    QPainter &Painter();
    bool IsPrinting() const { return m_printing; }

    // The clip of later drawing, in logical units, as the painter's own clip calls take it.
    void SelectClipRgn(const QRegion &region, Qt::ClipOperation op = Qt::ReplaceClip);
    void SelectNoClip();
    // False, leaving region alone, when nothing is clipped.
    bool GetClipRgn(QRegion &region) const;

    // Select returns what was selected before, for restoring.
    QPen SelectPen(const QPen &pen);
    QBrush SelectBrush(const QBrush &brush);
    QFont SelectFont(const QFont &font);
    QPen CurrentPen() const { return m_pen; }
    QBrush CurrentBrush() const { return m_brush; }
    QFont CurrentFont() const { return m_font; }

    QColor SetTextColor(const QColor &color);
    QColor GetTextColor() const { return m_textColor; }
    QColor SetBkColor(const QColor &color);
    BkMode SetBkMode(BkMode mode);
    Rop2 SetROP2(Rop2 mode);

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    // Draws from the current position up to, not including, (x, y), which becomes the current position.
    void LineTo(int x, int y);
    void LineTo(CPoint p) { LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_pos; }

    // Outline with the pen, inside with the brush, all within (left, top)..(right - 1, bottom - 1).
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const CRect &r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const CRect &r) { Ellipse(r.left, r.top, r.right, r.bottom); }
    void FillSolidRect(const CRect &r, const QColor &color);
    void FillSolidRect(int x, int y, int cx, int cy, const QColor &color);
    void FillRect(const CRect &r, const QBrush &brush);

    // Text of code-page bytes (project code page), top-left corner at (x, y).
    void TextOut(int x, int y, const std::string &text);
    void TextOut(int x, int y, const QString &text);
    // Size of one line of text in the current font.
    CSize GetTextExtent(const std::string &text) const;
    CSize GetTextExtent(const QString &text) const;
    // Lines broken at "\n" (no wrapping). DT_CALCRECT grows rect to the right and down to fit the
    // text and draws nothing; otherwise the text is drawn in rect with the given alignment.
    // Returns the height of the text.
    int DrawText(const std::string &text, CRect &rect, unsigned format);
    int DrawText(const QString &text, CRect &rect, unsigned format);

    // Stretches the source rectangle of the picture over the destination (nearest pixel).
    void StretchBlt(int x, int y, int cx, int cy, const QImage &image, int sx, int sy, int scx, int scy,
                    RasterOp rop);
    void BitBlt(int x, int y, int cx, int cy, const QImage &image, int sx, int sy, RasterOp rop);

private:
    // False only when nothing drawn inside the rectangle (logical units, edges included) can
    // reach the target; printers and PDF always answer true.
    bool RectVisible(const QRectF &rect) const;
    bool CanCombinePixels() const;
    bool FillsHairlines() const;
    // The rectangle (logical units) lies wholly on the target.
    bool InsideDevice(const QRect &rect) const;
    // Advance of one line in the painter's font.
    int TextWidth(const QString &text) const;
    void ApplyRop2();
    void ResetRop2();
    void DrawTextLines(const QStringList &lines, const CRect &rect, unsigned format);
    // The painter's font's metrics that every line asks for, found once per font: the metrics look
    // up the font's engine for each question, and a repaint draws a few hundred lines.
    struct LineMetrics
    {
        QFont font;
        int ascent = 0;
        int height = 0;
        int maxWidth = 0;
        std::size_t fontHash = 0;
    };
    const LineMetrics &Metrics() const;
    // Gives the painter the selected font, if it has another.
    void ApplyFont() const;
    // One line with its top-left corner at (x, y), in the painter's font and pen.
    void DrawTextLine(const LineMetrics &metrics, int x, int y, const QString &text);
    // Where drawing can still reach the target (logical units), or nothing when that cannot be told
    // by rectangles.
    const std::optional<std::vector<QRectF>> &VisibleAreas() const;
    void DrawVisibleGlyphs(const QPointF &origin, const QGlyphRun &run, const std::vector<QRectF> &visible,
                           int lineHeight);
    QPen DevicePen(const QPen &pen) const;
    // What every culling test asks of the target, found once per painter transform: a repaint
    // makes thousands of such tests, most of them for shapes out of sight.
    struct DeviceFacts
    {
        bool valid = false;
        QTransform world;          // the painter's transform these facts hold for
        QTransform device;         // logical units to device pixels
        bool combines = false;     // the raster engine draws pixels (not a printer or PDF)
        bool hasDevice = false;
        qreal dpr = 1;
        QRect pixels;              // the device, in its own pixels
        QRect target;              // where the device lies in the pixels the painter writes
        bool moveOnly = false;     // device is a translation at most
        bool wholePixelMoves = false; // device is a translation by whole pixels at most
        QRectF reach;                 // what culling takes for the device's area, in device pixels
    };
    const DeviceFacts &Device() const;
    // Where the pixels of the painted image can be written straight, and what of the painter's clip
    // culling needs: found once per clip, not once per shape.
    struct ClipFacts
    {
        bool valid = false;
        std::optional<QRegion> painterClip;         // nothing where the painter does not clip
        std::optional<std::vector<QRectF>> visible; // as VisibleAreas
        std::optional<platform::TargetPixels> pixels;
        QPoint move;               // logical units to the image's pixels
        bool spriteTarget = false; // text pictures land on exactly the pixels of their glyphs
        int format = 0;            // the image's QImage::Format
    };
    const ClipFacts &Clip() const;
    // What holds once the painter's clip is intersected with a rectangle (logical units).
    ClipFacts Narrowed(const ClipFacts &outer, const QRect &rect) const;
    // Forgets what was found of the painter's state, after the CDC or a caller changed it.
    void ForgetPainterState();
    // Fills a rectangle (logical units) with an opaque colour straight into the image; false where
    // the painter has to, having drawn nothing.
    bool FillDirect(const QRect &rect, const QColor &color);
    // Fills as the painter's fillRect does, straight into the image where that gives its pixels.
    void Fill(const QRect &rect, const QColor &color);
    void Fill(const QRect &rect, const QBrush &brush);
    // A pen of the text colour, swapped in for a line of text without making a pen each time.
    const QPen &TextPen();
    // A line's picture, drawn where its line starts at whole (logical units); false where its glyphs
    // must be drawn instead.
    bool DrawSprite(QPoint whole, const platform::TextSprite &sprite);
    // Text drawn now would land on exactly the pixels of a cached picture of its glyphs.
    bool DrawsTextSprites() const;

    QPainter &m_painter;
    bool m_printing;
    // Hairline width in device dots on paper: one dot of a 1200 dpi printer is too faint to read.
    qreal m_fPrintHairline = 0;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    mutable QFont m_appliedFont; // the font the painter was last given
    QColor m_textColor{Qt::black};
    QColor m_bkColor{Qt::white};
    BkMode m_bkMode = BkMode::Opaque;
    Rop2 m_rop2 = Rop2::CopyPen;
    CPoint m_pos;
    // Glyphs this paint may still spend on making pictures of lines: after a zoom step every line
    // in view wants a new picture, and making them all at once would stall one paint.
    int m_nSpriteGlyphsLeft = 2000;
    mutable DeviceFacts m_device;
    mutable ClipFacts m_clip;
    QPen m_textPen;
    mutable std::optional<LineMetrics> m_metrics;
};
