#include "model/Item.h"

namespace {

struct PictureRow
{
    int nType;
    int nOff;
    int nOn;
    int nOnAlt;
};

// Pictures of the blocks drawn by the base drawing, by state.
constexpr PictureRow kPictures[] = {
    {2, 205, 601, 534},  {5, 207, 618, 210},  {6, 219, 628, 552},  {7, 221, 629, 222},
    {8, 212, 612, 214},  {9, 743, 744, 745},  {10, 225, 610, 532}, {12, 781, 783, 782},
    {13, 577, 611, 535}, {14, 630, 632, 631}, {15, 633, 633, 633}, {16, 195, 620, 544},
    {17, 597, 621, 598}, {18, 198, 609, 531}, {19, 199, 608, 530}, {24, 231, 604, 526},
    {25, 188, 605, 527}, {26, 189, 614, 537}, {27, 190, 613, 538}, {28, 191, 617, 541},
    {29, 192, 615, 539}, {30, 193, 627, 553}, {31, 194, 616, 540},
};

} // namespace

int PictureByState(int nState, int bStateAlt, int nOff, int nOn, int nOnAlt)
{
    if (nState == 0)
        return nOff;
    return bStateAlt == 0 ? nOn : nOnAlt;
}

int CItemBase::PictureId() const
{
    for (const PictureRow &row : kPictures) {
        if (row.nType == m_nType)
            return PictureByState(m_nState, m_bStateAlt, row.nOff, row.nOn, row.nOnAlt);
    }
    return 0;
}

int CItemBase::Width() const
{
    return m_nType == ITEM_SPLIT ? 48 : 60;
}

int CItemBase::Height() const
{
    return m_nType == ITEM_SPLIT ? 24 : 60;
}

bool CItemBase::HitTest(int x, int y) const
{
    const CRect area = m_nType == ITEM_SPLIT ? CRect{m_nX, m_nY, m_nX + 48, m_nY + 24}
                                             : CRect{m_nX + 6, m_nY, m_nX + 54, m_nY + 60};
    return area.PtInRect({x, y});
}

bool CItemBase::HitTestRect(CRect rc) const
{
    const CRect area{m_nX, m_nY, m_nX + Width(), m_nY + Height()};
    rc.NormalizeRect();
    return area.Intersects(rc);
}
