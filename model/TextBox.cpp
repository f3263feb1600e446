/*
 * Finds text boxes by point or rectangle and keeps them in an ordered list. Both hit tests go
 * through Area, which works from the rectangle and zoom stored at the last measurement, so a later
 * change of text doesn't show until Draw runs again. List order is drawing order too.
 */
#include "model/TextBox.h"
#include "model/DiagramSupport.h"

CRect CTextBox::Area() const
{
    // The extent was measured in device units at the zoom of the last drawing. Rectangle and
    // zoom may come from a file, so every step saturates instead of overflowing.
    if (!(m_fZoom > 0.0f))
        return {m_nX, m_nY, m_nX, m_nY};
    const double zoom = m_fZoom;
    // A rectangle 80 wide measured at zoom 2 gives 40 diagram units; with m_nX = 10 the right edge
    // becomes 50.
    const int width = diagram::TruncToInt((double(m_rect.right) - m_rect.left) / zoom);
    const int height = diagram::TruncToInt((double(m_rect.bottom) - m_rect.top) / zoom);
    return {m_nX, m_nY, diagram::TruncToInt(double(m_nX) + width), diagram::TruncToInt(double(m_nY) + height)};
}

bool CTextBox::HitTest(int x, int y) const
{
    return Area().PtInRect({x, y});
}

bool CTextBox::HitTestRect(CRect rc) const
{
    rc.NormalizeRect();
    return Area().Intersects(rc);
}

int CTextBoxList::Add(const CTextBox &box)
{
    m_boxes.push_back(box);
    return GetCount() - 1;
}

void CTextBoxList::InsertAt(int i, const CTextBox &box)
{
    // An index outside 0..GetCount() appends; GetCount() itself is a valid place, the end.
    if (i < 0 || i > GetCount())
        i = GetCount();
    m_boxes.insert(m_boxes.begin() + i, box);
}

void CTextBoxList::RemoveAt(int i)
{
    if (IsValidIndex(i))
        m_boxes.erase(m_boxes.begin() + i);
}

void CTextBoxList::DrawPage(CDC *pDC, int nPage, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    for (CTextBox &box : m_boxes) {
        if (nPage == -1 || box.m_nPage == nPage)
            box.Draw(pDC, orgX, orgY, scrollX, scrollY, zoom);
    }
}

int CTextBoxList::HitTest(int x, int y) const
{
    int nHit = -1;
    // No early exit: the last match was drawn latest, so it lies on top.
    for (int i = 0; i < GetCount(); ++i) {
        if (m_boxes[static_cast<std::size_t>(i)].HitTest(x, y))
            nHit = i;
    }
    return nHit;
}
