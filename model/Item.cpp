/*
 * Picks a block's picture from its type and run-time state, and gives its size and hit areas.
 * PictureId finds the type's row in a fixed table and leaves the choice of column to
 * PictureByState. Sizes and hit tests depend on type and position alone, in diagram units.
 */
#include "model/Item.h"
#include "res/resource.h"

namespace {

// Initialisers rely on this field order. Rows are found by nType, so their order is free and types
// may be absent.
struct PictureRow
{
    int nType;
    int nOff;
    int nOn;
    int nOnAlt;
};

// Pictures of the blocks drawn by the base drawing, by state.
constexpr PictureRow kPictures[] = {
    {2, IDB_I_OFF, IDB_I_ON, IDB_I_ALT},
    {5, IDB_Q_OFF, IDB_Q_ON, IDB_Q_ALT},
    {6, IDB_X_OFF, IDB_X_ON, IDB_X_ALT},
    {7, IDB_Y_OFF, IDB_Y_ON, IDB_Y_ALT},
    {8, IDB_M_OFF, IDB_M_ON, IDB_M_ALT},
    {9, IDB_N_OFF, IDB_N_ON, IDB_N_ALT},
    {10, IDB_HMI_OFF, IDB_HMI_ON, IDB_HMI_ALT},
    {12, IDB_SHIFT_OFF, IDB_SHIFT_ON, IDB_SHIFT_ALT},
    {13, IDB_LINK_OFF, IDB_LINK_ON, IDB_LINK_ALT},
    {14, IDB_HIGH_OFF, IDB_HIGH_ON, IDB_HIGH_ALT},
    {15, IDB_LOW, IDB_LOW, IDB_LOW},
    {16, IDB_PULSE_OFF, IDB_PULSE_ON, IDB_PULSE_ALT},
    {17, IDB_RS_OFF, IDB_RS_ON, IDB_RS_ALT},
    {18, IDB_D_OFF, IDB_D_ON, IDB_D_ALT},
    {19, IDB_DL_OFF, IDB_DL_ON, IDB_DL_ALT},
    {24, IDB_AND_OFF, IDB_AND_ON, IDB_AND_ALT},
    {25, IDB_ANDE_OFF, IDB_ANDE_ON, IDB_ANDE_ALT},
    {26, IDB_NAND_OFF, IDB_NAND_ON, IDB_NAND_ALT},
    {27, IDB_NANDE_OFF, IDB_NANDE_ON, IDB_NANDE_ALT},
    {28, IDB_OR_OFF, IDB_OR_ON, IDB_OR_ALT},
    {29, IDB_NOR_OFF, IDB_NOR_ON, IDB_NOR_ALT},
    {30, IDB_XOR_OFF, IDB_XOR_ON, IDB_XOR_ALT},
    {31, IDB_NOT_OFF, IDB_NOT_ON, IDB_NOT_ALT},
};

} // namespace

int PictureByState(int nState, int bStateAlt, int nOff, int nOn, int nOnAlt)
{
    // State 0 wins over bStateAlt; any other value, negative ones included, counts as on.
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
    // BlockPicture turns this 0 into a null image.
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
    // Narrower than the block by 6 units on each side: at m_nX = 100 it accepts x from 106 to 153,
    // the right edge being outside.
    const CRect area = m_nType == ITEM_SPLIT ? CRect{m_nX, m_nY, m_nX + 48, m_nY + 24}
                                             : CRect{m_nX + 6, m_nY, m_nX + 54, m_nY + 60};
    return area.PtInRect({x, y});
}

bool CItemBase::HitTestRect(CRect rc) const
{
    const CRect area{m_nX, m_nY, m_nX + Width(), m_nY + Height()};
    // The caller's rectangle may have its corners swapped, so it is put in order before the
    // comparison.
    rc.NormalizeRect();
    return area.Intersects(rc);
}
