/*
 * Draws a wire as straight runs from its start pin through its bends to its end pin, with handles
 * when selected. DrawBetween first refreshes the wire's page numbers and bends, which page
 * filtering and hit tests read later, and only then needs a device context. A null context thus
 * still brings the wire up to date.
 */
#include "model/DrawHelpers.h"
#include "model/ItemType.h"
#include "model/Wire.h"
#include "platform/Dc.h"

void CWire::Draw(CDC *pDC, int orgX, int orgY, const CPinList &pins, int scrollX, int scrollY, float zoom)
{
    DrawBetween(pDC, orgX, orgY, pins.FindById(m_nFromPin), pins.FindById(m_nToPin), scrollX, scrollY, zoom);
}

void CWire::DrawBetween(CDC *pDC, int orgX, int orgY, const CPinInfo *start, const CPinInfo *end, int scrollX,
                        int scrollY, float zoom)
{
    // A wire whose pins are gone (a damaged file, a half-deleted junction) is not drawn.
    if (!start || !end)
        return;
    // Pages count from 1: with non-negative heights, y below one page height gives page 1.
    m_nFromPage = start->m_nY / g_nPageHeight + 1;
    m_nToPage = end->m_nY / g_nPageHeight + 1;
    if (m_bPageMode) {
        // A wire across two pages is shifted for the page being drawn: the start's page if that
        // matches, otherwise the end's.
        const int page = m_nDrawPage == m_nFromPage ? m_nFromPage : m_nToPage;
        scrollY = modeldraw::Trunc((page - 1) * static_cast<double>(g_nPageHeight) * zoom + scrollY);
    }
    // The route must exist before FollowMovedPins, which does nothing with fewer than two bends.
    if (m_points.empty())
        ApplyDefaultRoute(*start, *end);
    FollowMovedPins(*start, *end);
    if (!pDC)
        return;

    const modeldraw::Transform t{orgX, orgY, scrollX, scrollY, zoom};
    const unsigned int rgb = PenColor();
    const QPen previousPen =
        pDC->SelectPen(platform::SolidPen(1, QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)));
    CPoint from{start->m_nX, start->m_nY};
    for (const CPoint &bend : m_points) {
        pDC->MoveTo(t.X(from.x), t.Y(from.y));
        pDC->LineTo(t.X(bend.x), t.Y(bend.y));
        from = bend;
    }
    pDC->MoveTo(t.X(from.x), t.Y(from.y));
    pDC->LineTo(t.X(end->m_nX), t.Y(end->m_nY));
    pDC->SelectPen(previousPen);

    if (m_bSelected) {
        // Select All marks every wire: each brush is chosen once per wire, not once per handle.
        const auto handle = [&](const CPoint &p) {
            pDC->Rectangle(t.Rect(p.x - 4, p.y - 4, p.x + 4, p.y + 4));
        };
        const QBrush previous = pDC->SelectBrush(platform::SolidBrush(QColor(0, 0, 255)));
        handle({start->m_nX, start->m_nY});
        handle({end->m_nX, end->m_nY});
        if (!m_points.empty()) {
            pDC->SelectBrush(platform::SolidBrush(QColor(255, 0, 0)));
            for (const CPoint &bend : m_points)
                handle(bend);
        }
        // The brush saved before the blue one goes back, whether or not red was selected for the
        // bends.
        pDC->SelectBrush(previous);
    }
}
