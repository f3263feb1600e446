/*
 * Draws one text box and, while doing so, records the page, zoom, anchor and text rectangle that
 * later hit tests and page filters read. The text is measured before it is drawn, and the
 * selection handles are placed from that measurement. Without a device context the records are
 * still updated, but the rectangle stays empty.
 */
#include <optional>
#include "model/DrawHelpers.h"
#include "model/ItemType.h"
#include "model/TextBox.h"
#include "platform/Dc.h"

void CTextBox::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    using modeldraw::Trunc;
    if (pDC)
        pDC->SetBkMode(BkMode::Transparent);
    std::optional<modeldraw::ScopedBlockFont> font;
    font.emplace(pDC, modeldraw::kCourier, zoom);
    m_fZoom = zoom;
    m_nPage = modeldraw::PageAtY(m_nY);
    // Page 3 adds two page heights, scaled by zoom, to the scroll, which brings that page's top to
    // where page 1 starts.
    if (m_bPageMode)
        scrollY += Trunc((m_nPage - 1) * static_cast<double>(g_nPageHeight) * zoom);
    m_ptScreen = {Trunc(m_nX * static_cast<double>(zoom)) + orgX, Trunc(m_nY * static_cast<double>(zoom)) + orgY};
    m_rect = {m_ptScreen.x - scrollX, m_ptScreen.y - scrollY, m_ptScreen.x - scrollX, m_ptScreen.y - scrollY};
    if (!pDC)
        return;
    // DT_CALCRECT only grows the rectangle to fit the text; the next call draws into it, so both
    // need the same font selected.
    pDC->DrawText(m_strText, m_rect, DT_LEFT | DT_CALCRECT);
    pDC->DrawText(m_strText, m_rect, DT_LEFT);
    font.reset();
    if (m_bSelected) {
        const QBrush previous = pDC->SelectBrush(platform::SolidBrush(QColor(250, 0, 0)));
        const int h = Trunc(8.0 * zoom);
        const CRect &r = m_rect;
        pDC->Rectangle(r.left - h, r.top - h, r.left, r.top);
        pDC->Rectangle(r.left - h, r.bottom, r.left, r.bottom + h);
        pDC->Rectangle(r.right, r.top - h, r.right + h, r.top);
        pDC->Rectangle(r.right, r.bottom, r.right + h, r.bottom + h);
        pDC->SelectBrush(previous);
    }
}
