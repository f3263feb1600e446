/*
 * Draws the state of a CFrontPanel through a QPainter from back to front, so later pictures cover
 * earlier ones. RenderPanel prepares a white image and hands it to PaintPanel, which draws the
 * base picture, the live overlays and the pressed key, and ends with PaintLcd. Pictures are
 * fetched by id through the callback in CPaintSources, and a missing one leaves a gap instead of
 * stopping the painting. Painting is not read-only: PaintLcd has the panel prepare its LCD buffer
 * before the cells are read and finish the cursor afterwards, which is why the panel is passed as
 * non-const.
 */
#include "panel/PanelPainter.h"

#include "panel/FrontPanel.h"
#include "platform/Numbers.h"
#include "res/resource.h"

#include <QPainter>

namespace panel {

namespace {

// Draws a picture at its natural size with its top left corner at the given point. Ids of zero or
// less and null images draw nothing, so callers pass ids on without checking them.
void Blit(QPainter &painter, const CPaintSources &sources, int nId, CPoint at)
{
    // Calling an empty std::function would throw, so the callback is tested before use.
    if (nId <= 0 || !sources.bitmap)
        return;
    const QImage image = sources.bitmap(nId);
    if (!image.isNull())
        painter.drawImage(QPoint(at.x, at.y), image);
}

// A part of a picture, pixels copied or stretched to a rectangle.
void Stretch(QPainter &painter, const CPaintSources &sources, int nId, const QRect &target, const QRect &source)
{
    if (!sources.bitmap)
        return;
    const QImage image = sources.bitmap(nId);
    if (!image.isNull())
        painter.drawImage(target, image, source);
}

// An index past the end counts as 0, so a span shorter than the row of terminals or lamps shows
// the remaining ones as off.
int At(std::span<const int> values, std::size_t i)
{
    return i < values.size() ? values[i] : 0;
}

// A glyph has 16 rows of two bytes, the high byte first, and bit 15 is the leftmost dot. Row bytes
// 0x80 and 0x01 give 0x8001, which sets columns 0 and 15, drawn at x + 2 and x + 17 of the 20
// pixel square.
void DrawGlyph16(QPainter &painter, const Glyph16 &glyph, CPoint at)
{
    painter.fillRect(QRect(at.x, at.y, 20, 20), Qt::white);
    for (int r = 0; r < 16; ++r) {
        const unsigned bits = (static_cast<unsigned>(glyph[static_cast<std::size_t>(2 * r)]) << 8) |
                              glyph[static_cast<std::size_t>(2 * r + 1)];
        for (int c = 0; c < 16; ++c)
            if (bits & (0x8000u >> c))
                painter.fillRect(QRect(at.x + 2 + c, at.y + 2 + r, 1, 1), Qt::black);
    }
}

void DrawOverlays(QPainter &painter, const CFrontPanel &panel, const CPaintIo &io, const CPaintSources &sources)
{
    const CPoint strip = panel.m_layout.ptStrip;
    const int units = panel.m_nExpansionUnits;
    if (units >= 1) {
        // The strip picture is found by counting up from the first id, so the strip ids must stay
        // consecutive in the resource header; two units take the id right after IDB_PANEL_STRIP_1.
        Blit(painter, sources, IDB_PANEL_STRIP_1 + units - 1, strip);
        // The output pictures of the units stand 114 pixels apart: 282, 396 and 510 from the left
        // of the strip.
        Blit(painter, sources, IDB_PANEL_EXP_OUT_1, strip + CPoint(282, 0));
        if (units >= 2)
            Blit(painter, sources, IDB_PANEL_EXP_OUT_2, strip + CPoint(396, 0));
        if (units >= 3)
            Blit(painter, sources, IDB_PANEL_EXP_OUT_3, strip + CPoint(510, 0));
    }
    for (std::size_t i = 0; i < panel.m_rcInputI.size(); ++i)
        Blit(painter, sources, At(io.ioI, i) ? IDB_PANEL_TERMINAL_ON : IDB_PANEL_TERMINAL_OFF,
             panel.m_rcInputI[i].TopLeft());
    for (std::size_t i = 0; i < panel.m_rcOutputQ.size(); ++i)
        Blit(painter, sources, At(io.ioQ, i) ? IDB_PANEL_LAMP_ON : IDB_PANEL_LAMP_OFF, panel.m_rcOutputQ[i].TopLeft());
    // Each expansion unit brings four X inputs and four Y outputs, so two units draw indices 0 to
    // 7. The sizes of both rectangle arrays bound the loop as well.
    const std::size_t points = static_cast<std::size_t>(4 * units);
    for (std::size_t i = 0; i < points && i < panel.m_rcInputX.size() && i < panel.m_rcOutputY.size(); ++i) {
        Blit(painter, sources, At(io.ioX, i) ? IDB_PANEL_TERMINAL_ON : IDB_PANEL_TERMINAL_OFF,
             panel.m_rcInputX[i].TopLeft());
        Blit(painter, sources, At(io.ioY, i) ? IDB_PANEL_LAMP_ON : IDB_PANEL_LAMP_OFF, panel.m_rcOutputY[i].TopLeft());
    }
}

void DrawAnalogDisplays(QPainter &painter, const CFrontPanel &panel, const CPaintIo &io, const CPaintSources &sources)
{
    static constexpr std::array<int, 3> kPressed{IDB_PANEL_ADJ_SELECT, IDB_PANEL_ADJ_DOWN, IDB_PANEL_ADJ_UP};
    const int pressed = panel.m_nPressedAnalogButton;
    // The buttons are stored in threes per channel in the order of kPressed, so the remainder
    // picks the picture: button 4 is the down button of the second channel. A negative index means
    // that no button is pressed.
    if (pressed >= 0 && pressed < static_cast<int>(panel.m_rcAnalogButtons.size()))
        Blit(painter, sources, kPressed[static_cast<std::size_t>(pressed % 3)],
             panel.m_rcAnalogButtons[static_cast<std::size_t>(pressed)].TopLeft());
    for (int c = 0; c < panel.m_layout.nAnalogChannels; ++c) {
        const float value = static_cast<std::size_t>(c) < io.analogIn.size() ? io.analogIn[static_cast<std::size_t>(c)] : 0.0f;
        const std::string text = FormatAnalogValue(value);
        // A display has four cells and the point takes one of them, so 12.34 appears as 12.3 while
        // 1.23 fits whole.
        for (int i = 0; i < 4 && i < static_cast<int>(text.size()); ++i) {
            const CRect &cell = panel.m_rcAnalogDigits[static_cast<std::size_t>(4 * c + i)];
            Stretch(painter, sources, lcd::CharToLcdCode(text[static_cast<std::size_t>(i)]),
                    QRect(cell.left, cell.top, cell.Width(), cell.Height()), QRect(0, 0, 10, 16));
        }
        // The clamp keeps the underline within the four cells of its own channel; digit 2 of
        // channel 1 is rectangle 4 * 1 + 2 = 6.
        const int digit = std::clamp(panel.m_anAnalogDigit[static_cast<std::size_t>(c)], 0, 3);
        const CRect &under = panel.m_rcAnalogDigits[static_cast<std::size_t>(4 * c + digit)];
        Stretch(painter, sources, lcd::kUnderlineBitmap, QRect(under.left, under.bottom + 1, 10, 2), QRect(0, 0, 8, 2));
    }
}

} // namespace

std::string FormatAnalogValue(float fValue)
{
    return platform::FixedText(static_cast<double>(fValue), 2);
}

// The order of calls matters: PrepareLcdWindow yields the top visible line and must run before any
// cell is read, and FinishLcdCursor runs after the cells are drawn so that the underline lies on
// top of them.
void PaintLcd(QPainter &painter, CFrontPanel &panel, const CPaintSources &sources)
{
    const int top = panel.PrepareLcdWindow();
    const int cells = std::min<int>(lcd::kWindowCells, static_cast<int>(panel.m_rcLcdCells.size()));
    for (int i = 0; i < cells; ++i) {
        // The rectangles count from the top of the window but the codes from the start of the
        // buffer, so the scrolled lines are added as whole rows.
        const int index = lcd::kColumns * top + i;
        const LcdCode code = panel.CellCode(index);
        const CRect &cell = panel.m_rcLcdCells[static_cast<std::size_t>(i)];
        if (lcd::IsLeadCode(code)) {
            // A pair whose index cell lies past the buffer or on the next line, or whose index is
            // outside its table, shows blanks rather than memory that is no glyph.
            const bool lineEnd = index % lcd::kColumns == lcd::kColumns - 1;
            // A lead code takes the next cell as its glyph index, and -1 stands for a pair without
            // a usable index cell.
            const int glyph = !lineEnd && index + 1 < lcd::kBufferCells ? panel.CellCode(index + 1) : -1;
            if (!lcd::IsGlyphIndexValid(code, glyph)) {
                Blit(painter, sources, lcd::kBlank, cell.TopLeft());
                if (i + 1 < cells)
                    Blit(painter, sources, lcd::kBlank, panel.m_rcLcdCells[static_cast<std::size_t>(i + 1)].TopLeft());
            } else if (sources.pFixedGlyphs != nullptr) {
                // The lead code chooses between the fixed and the user table; without a user table
                // its glyphs are not drawn.
                const Glyph16 *table = code == lcd::kLeadFixed ? &(*sources.pFixedGlyphs)[static_cast<std::size_t>(glyph)]
                                       : sources.pUserGlyphs ? &(*sources.pUserGlyphs)[static_cast<std::size_t>(glyph)]
                                                             : nullptr;
                if (table)
                    DrawGlyph16(painter, *table, cell.TopLeft());
            }
            // The index cell was used up together with its lead, so it is skipped and not drawn as
            // a character of its own.
            ++i;
            continue;
        }
        // An ordinary cell code is itself the bitmap id, taken from its low 16 bits.
        Blit(painter, sources, code & 0xFFFF, cell.TopLeft());
    }
    // The result is a cell of the window, not of the buffer, and a negative one means there is no
    // underline to draw now.
    const int underline = panel.FinishLcdCursor();
    if (underline >= 0) {
        const CRect &cell = panel.m_rcLcdCells[static_cast<std::size_t>(underline)];
        Stretch(painter, sources, lcd::kUnderlineBitmap, QRect(cell.left, cell.bottom - 3, 10, 2), QRect(0, 0, 10, 2));
    }
}

void PaintPanel(QPainter &painter, CFrontPanel &panel, const CPaintIo &io, const CPaintSources &sources)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const CPoint o = panel.m_layout.ptOrigin;
    const bool live = panel.m_bLive;
    Blit(painter, sources, panel.m_layout.nPictureId, o);
    if (panel.m_nModelFlags & kFlagDisplayUnit) {
        // The unit lies to the left of the panel origin, and both it and the status lamp sit 9
        // pixels lower in the live picture (95 against 86, 161 against 152).
        Blit(painter, sources, IDB_PANEL_DISPLAY_UNIT, o + CPoint(-136, live ? 95 : 86));
        // The lamp is steadily lit while live and otherwise follows the blink flag of the LCD.
        const bool lit = live || panel.m_bLcdBlink;
        Blit(painter, sources, lit ? IDB_PANEL_STATUS_LIT : IDB_PANEL_STATUS_DARK, o + CPoint(177, live ? 161 : 152));
    }
    if (live) {
        DrawOverlays(painter, panel, io, sources);
        DrawAnalogDisplays(painter, panel, io, sources);
    }
    // The highlight lasts while the left button is down, and the range check guards the index into
    // the key positions.
    if (panel.m_bLButtonDown && panel.m_nPressedKey >= 0 && panel.m_nPressedKey < kKeys)
        Blit(painter, sources, KeyHighlightId(panel.m_nPressedKey),
             panel.m_ptKeyBitmaps[static_cast<std::size_t>(panel.m_nPressedKey)]);
    PaintLcd(painter, panel, sources);
}

QImage RenderPanel(CFrontPanel &panel, const CPaintIo &io, const CPaintSources &sources, qreal dpr)
{
    const QSize size = panel.m_sizePanel + QSize(1, 1);
    // Rounding up keeps the last, partly covered pixel: a width of 401 at a ratio of 1.25 is
    // 501.25 and gets 502 pixels.
    QImage image(QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr)), QImage::Format_RGB32);
    // Set before the painter is opened, the ratio lets all drawing go on in panel coordinates.
    image.setDevicePixelRatio(dpr);
    // A new QImage has undefined pixels, so areas that no picture covers need this fill.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPanel(painter, panel, io, sources);
    return image;
}

} // namespace panel
