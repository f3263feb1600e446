/*
 * Draws printed pages onto a device context from data prepared elsewhere: the frame with its title
 * block, a page of the block parameter list, and the grid of HMI screens. Each of the three page
 * functions takes a DcStateGuard first and then selects its own font, pen and background mode, so
 * they can run one after another on a page. The list page trusts row ranges computed beforehand
 * and only has to count rows the same way. The HMI page walks the cells of each screen and hands
 * them to DrawLcdCell, which gets its pictures through the callbacks in LcdSources.
 */
#include "view/PrintRender.h"

#include "hmi/HmiRender.h"

#include <algorithm>

namespace printing {

using platform::Trunc;

namespace {

// Restores the pen, brush and font a renderer found selected, so that renderers run one
// after another on a page do not leak their drawing objects into each other.
class DcStateGuard
{
public:
    // The pen, brush and font are kept as copies, so later selections do not change them. The
    // background mode is not among them, which is why each page function sets it itself.
    explicit DcStateGuard(CDC &dc)
        : m_dc(dc), m_pen(dc.CurrentPen()), m_brush(dc.CurrentBrush()), m_font(dc.CurrentFont())
    {
    }
    ~DcStateGuard()
    {
        m_dc.SelectPen(m_pen);
        m_dc.SelectBrush(m_brush);
        m_dc.SelectFont(m_font);
    }
    // A copy would restore the same context a second time, at the end of its own scope.
    DcStateGuard(const DcStateGuard &) = delete;
    DcStateGuard &operator=(const DcStateGuard &) = delete;

private:
    CDC &m_dc;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
};

void Line(CDC &dc, double x1, double y1, double x2, double y2)
{
    // Both ends are cut in the same way, so lines that share a coordinate meet on the same pixel.
    dc.MoveTo(Trunc(x1), Trunc(y1));
    dc.LineTo(Trunc(x2), Trunc(y2));
}

void Text(CDC &dc, double x, double y, const QString &text)
{
    if (!text.isEmpty())
        dc.TextOut(Trunc(x), Trunc(y), text);
}

void Text(CDC &dc, double x, double y, const std::string &text)
{
    // This overload passes the bytes in the project code page straight to the context; the QString
    // one is for texts already in Unicode.
    if (!text.empty())
        dc.TextOut(Trunc(x), Trunc(y), text);
}

QFont FrameFont(float scale)
{
    return platform::PointFont(kPrintFace, Trunc(scale * 80));
}

} // namespace

void DrawPageFrame(CDC &dc, const PageGeometry &g, const TitleBlockTexts &texts, int page)
{
    DcStateGuard guard(dc);
    dc.SelectFont(FrameFont(g.S));
    dc.SetBkMode(BkMode::Transparent);

    const double W = g.W, H = g.H, M = g.M, T = g.T, S = g.S, u = g.u, v = g.v;
    const double bottom = H - T;
    // The title block has four rows of 7 v each, measured up from the frame's bottom edge. With
    // bottom at 400 and v at 2, the rows start at 344, 358, 372 and 386.
    const double yt = bottom - 28 * v; // top of the title block
    const double yc = bottom - 21 * v;
    const double yb = bottom - 14 * v;
    const double ya = bottom - 7 * v;

    // Blank the margins and the title area: diagram content that reached into them is cut.
    dc.SelectPen(platform::NullPen());
    dc.SelectBrush(QBrush(Qt::white));
    dc.Rectangle(Trunc(S * -3.3333333333333335), 0, Trunc(M), Trunc(H));
    dc.Rectangle(0, Trunc(S * -1.6666666666666667), Trunc(W), Trunc(T));
    dc.Rectangle(Trunc(W - M), Trunc(-T), Trunc(W + 100), Trunc(H));
    dc.Rectangle(0, Trunc(yt), Trunc(M * S + W), Trunc(H + T));

    dc.SelectPen(platform::SolidPen(1, Qt::black));
    // The frame must not be filled, or it would wipe out the diagram inside it.
    dc.SelectBrush(platform::NullBrush());
    dc.Rectangle(Trunc(M), Trunc(T), Trunc(W - M), Trunc(bottom));

    Line(dc, M + 35 * u, yt, M + 35 * u, bottom);
    // This line and the next stop at ya, so the fourth row runs undivided from the first column
    // line to the right edge.
    Line(dc, M + 200 * u, yt, M + 200 * u, ya);
    Line(dc, M + 225 * u, yt, M + 225 * u, ya);
    for (const double y : {ya, yb, yc, yt})
        Line(dc, M, y, W - M, y);

    const double rowTop[4] = {yt, yc, yb, ya};
    for (int row = 0; row < 4; ++row) {
        const double y = rowTop[row] + g.o;
        Text(dc, M + u, y, texts.labels[row]);
        Text(dc, M + 36 * u, y, texts.info[row]);
    }
    // The right half continues the arrays at index 4. Its third row shows the page number instead
    // of a project text, hence seven labels but only six texts.
    for (int row = 0; row < 3; ++row) {
        const double y = rowTop[row] + g.o;
        Text(dc, M + 201 * u, y, texts.labels[4 + row]);
        if (row < 2)
            Text(dc, M + 226 * u, y, texts.info[4 + row]);
        else
            Text(dc, M + 226 * u, y, QString::number(page));
    }
}

void DrawParamListPage(CDC &dc, const PageGeometry &g, const ParamHeaders &headers,
                       const std::vector<ParamEntry> &entries, const ParamListPage &page)
{
    DcStateGuard guard(dc);
    dc.SelectFont(FrameFont(g.S));
    dc.SelectPen(platform::SolidPen(1, Qt::black));
    dc.SetBkMode(BkMode::Transparent);

    const double M = g.M, u = g.u, v = g.v, right = g.W - g.M;
    const double top = g.T;
    // Row 0 is the header. With T at 50 and v at 2, row 3 starts at 92.
    const auto rowY = [&](int row) { return top + 7 * row * v; };
    // Draws the line below the given number of rows and extends the column lines from the top down
    // to it, so they end at the last closed row.
    const auto closeRows = [&](int rowsAbove) {
        const double y = rowY(rowsAbove);
        Line(dc, M, y, right, y);
        Line(dc, M + 22 * u, top, M + 22 * u, y);
        Line(dc, M + 230 * u, top, M + 230 * u, y);
    };

    closeRows(1);
    Text(dc, M + 2 * u, rowY(0) + g.o, headers.name);
    Text(dc, M + 60 * u, rowY(0) + g.o, headers.kind);
    Text(dc, M + 235 * u, rowY(0) + g.o, headers.settings);

    const int count = static_cast<int>(entries.size());
    // An invalid range leaves a page with only the header.
    if (page.first < 0 || page.last >= count || page.first > page.last)
        return;
    int row = 1;
    for (int pos = page.first; pos <= page.last; ++pos) {
        const ParamEntry &entry = entries[pos];
        // Must count as ParamEntry::Rows does, with at least one row before the comment.
        const int mainRows = static_cast<int>(std::max<std::size_t>(1, entry.settings.size()));
        const int rowBegin = pos == page.first ? page.firstRow : 0;
        // lastRowEnd is exclusive, and one block may be both first and last. A PWM block with
        // eight settings and two comment rows, split at 6, prints rows 0 to 5 here; the next page
        // starts with firstRow 6 and prints the last two settings, then the comment.
        const int rowEnd = std::min(entry.Rows(), pos == page.last ? page.lastRowEnd : entry.Rows());
        for (int r = rowBegin; r < rowEnd; ++r, ++row) {
            const double y = rowY(row) + g.o;
            if (r == rowBegin)
                Text(dc, M + 2 * u, y, entry.name); // repeated on a continuation page
            if (r < mainRows) {
                if (r == 0) {
                    Text(dc, M + entry.kindColumn * u, y, entry.kind);
                    Text(dc, M + 262 * u, y, entry.settings2);
                }
                // An empty placeholder has no settings, yet still takes one main row.
                if (r < static_cast<int>(entry.settings.size()))
                    Text(dc, M + entry.settingsColumn * u, y, entry.settings[r]);
            } else if (const std::size_t line = static_cast<std::size_t>(r - mainRows); line < entry.comment.size()) {
                Text(dc, M + 24 * u, y, entry.comment[line]);
            }
        }
        // row already points past the block's last row, so the line falls directly below it.
        if (rowEnd > rowBegin)
            closeRows(row);
    }
}

void DrawLcdCell(CDC &dc, int x, int y, int lead, int code, float scale, const LcdSources &sources)
{
    if (lead == 0) {
        if (!sources.bitmap)
            return;
        const QImage image = sources.bitmap(code);
        if (image.isNull())
            return; // a code the library has no picture for prints as a blank cell
        // At most 10 by 16 pixels of the picture are used; at scale 2.5 they cover 25 by 40.
        // SrcAnd lets white pixels leave the paper as it was.
        const int sw = std::min(10, image.width());
        const int sh = std::min(16, image.height());
        dc.StretchBlt(x, y, Trunc(sw * scale), Trunc(sh * scale), image, 0, 0, sw, sh, RasterOp::SrcAnd);
        return;
    }
    if ((lead != kLeadFixedGlyph && lead != kLeadUserGlyph) || !sources.glyph)
        return;
    const unsigned char *bits = sources.glyph(lead, code);
    if (!bits)
        return;
    // The 16x16 glyph sits in a 20x20 cell with a white border of two pixels. The fill is needed
    // because a new QImage has undefined contents.
    QImage cell(20, 20, QImage::Format_RGB32);
    cell.fill(Qt::white);
    // Each row is two bytes with the leftmost pixel in the highest bit: row 3, column 10 tests
    // byte 7 with mask 0x20.
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col)
            if (bits[row * 2 + col / 8] & (0x80 >> (col % 8)))
                cell.setPixel(2 + col, 2 + row, qRgb(0, 0, 0));
    dc.StretchBlt(x, y, Trunc(20 * scale), Trunc(20 * scale), cell, 0, 0, 20, 20, RasterOp::SrcCopy);
}

void DrawHmiScreens(CDC &dc, int rightMargin, int leftMargin, int topMargin, int textTop, const CRect &rect,
                    float scale, const std::array<LcdScreen, kHmiScreens> &screens, const LcdSources &sources)
{
    DcStateGuard guard(dc);
    dc.SelectFont(platform::PointFont(kPrintFace, Trunc(scale * 100)));
    dc.SelectPen(platform::SolidPen(1, Qt::black));
    dc.SetBkMode(BkMode::Transparent);

    const double U = rect.right / 288;
    const double V = rect.bottom / 201;
    const int column = (rect.right - rect.left - rightMargin - leftMargin) / 4;
    const double y0 = textTop;

    for (int r = 0; r < 4; ++r) {
        double x = leftMargin;
        // The fourth row holds only screens 13 to 15, so the end is capped at kHmiScreens.
        for (int n = 4 * r + 1; n <= std::min(4 * r + 4, kHmiScreens); ++n, x += column) {
            // Captioned with the screen's block name, as the editor and the user guide name it.
            const QString caption = QString::fromStdString(hmi::HmiBlockName(n));
            Text(dc, x + 15 * U, (40 * r + 3) * V + y0, caption);
            const LcdScreen &cells = screens[n - 1];
            for (int i = 0; i < 48; ++i) {
                const int line = i / 12;
                const int col = i % 12;
                const int px = Trunc(x + (4 * col + 15) * U);
                const int py = Trunc((7 * line + 40 * r + 10) * V + y0);
                const int code = cells[i];
                if (code == kLeadFixedGlyph || code == kLeadUserGlyph) {
                    // The index is the next cell; a lead code in the last cell has none and
                    // prints blank.
                    if (i + 1 < 48)
                        DrawLcdCell(dc, px, py, code, cells[i + 1], scale, sources);
                    // Skips the index cell, which would otherwise be drawn as a character code.
                    // The glyph itself stands at the lead cell's position.
                    ++i;
                } else {
                    DrawLcdCell(dc, px, py, 0, code, scale, sources);
                }
            }
        }
    }

    // The grid starts from the rectangle's top and margin, while the screens start from textTop;
    // the caller has to pass values that fit together.
    const double top = rect.top + topMargin;
    for (int k = 1; k <= 4; ++k)
        Line(dc, leftMargin, 40 * k * V + top, rect.right - rightMargin, 40 * k * V + top);
    for (int k = 1; k <= 3; ++k)
        Line(dc, leftMargin + k * column, top, leftMargin + k * column, 160 * V + top);
}

} // namespace printing
