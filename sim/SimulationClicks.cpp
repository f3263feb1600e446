// Diagram clicks while simulating: a click on an input or marker switches its simulated value, a
// click on a high-speed or analog input asks for its value.
#include "view/QuillPCView.h"

#include "app/QuillPCDoc.h"
#include "model/OperandTable.h"
#include "res/resource.h"
#include "sim/SimPanels.h"

namespace {

// Bit of the model flags for the large unit, whose inputs 7, 8, 11 and 12 are wired as digital
// inputs; on the others they are analog channels.
constexpr int kLargeUnitFlag = 0x10;

int PointNumber(const CItemBase &item)
{
    const std::string &name = item.m_strName;
    return name.empty() ? 0 : ParseIoNumber(name.substr(name.size() - 1));
}

} // namespace

void CQuillPCView::OnSimulationLButtonDown(CPoint page, CPoint client)
{
    const int nItem = m_items.HitTest(page.x, page.y);
    const CItemBase *pItem = m_items.GetAt(nItem);
    if (pItem == nullptr) {
        if (m_valueDialog)
            m_valueDialog(-1, client);
        return;
    }
    switch (pItem->m_nType) {
    case ITEM_AINPUT:
    case ITEM_HSINPUT:
        // An analog input's value is set as a high-speed input's is, beside the block. The
        // dialog marks the project modified when it changes the value, not the click.
        SetViewCursor(IDCUR_HSINPUT);
        if (m_valueDialog) {
            m_valueDialog(-1, client);
            m_valueDialog(nItem, client);
        }
        break;
    case ITEM_INPUT:
    case ITEM_X:
    case ITEM_MARKER:
    case ITEM_NMARKER:
        SetViewCursor(IDCUR_HAND);
        break;
    default:
        break;
    }
}

void CQuillPCView::OnSimulationLButtonUp(CPoint page)
{
    CItemBase *pItem = m_items.GetAt(m_items.HitTest(page.x, page.y));
    if (pItem == nullptr)
        return;
    const int nType = pItem->m_nType;
    if (nType == ITEM_HSINPUT || nType == ITEM_AINPUT) {
        SetViewCursor(IDCUR_HSINPUT);
        return;
    }
    if (nType != ITEM_INPUT && nType != ITEM_X && nType != ITEM_MARKER && nType != ITEM_NMARKER)
        return;
    SetViewCursor(IDCUR_HAND);
    if (pItem->m_bForced)
        return;
    const int n = PointNumber(*pItem);
    const int nFlags = m_pDocument != nullptr ? m_pDocument->m_nModelFlags : 0;
    if (nType == ITEM_INPUT && !(nFlags & kLargeUnitFlag) && (n == 7 || n == 8 || n == 11 || n == 12))
        return;
    // Names from a file can carry numbers the image has no point for (I0D..I0F, X0D..X0F).
    int *pPoint = m_sim.ImagePointOf(*pItem);
    if (pPoint == nullptr)
        return;
    pItem->m_nPrevState = pItem->m_nState;
    pItem->m_nState = pItem->m_nState == 0 ? 1 : 0;
    if (auto *pInput = dynamic_cast<CInput *>(pItem))
        pInput->m_nRunValue = 1;
    else if (auto *pX = dynamic_cast<CX *>(pItem))
        pX->m_nRunValue = 1;
    else if (auto *pMarker = dynamic_cast<CMarker *>(pItem))
        pMarker->m_nRunValue = 1;
    else if (auto *pNMarker = dynamic_cast<CNMarker *>(pItem))
        pNMarker->m_nRunValue = 1;
    *pPoint = pItem->m_nState;
    if (m_pIOSimDlg)
        m_pIOSimDlg->UpdateStates(*this);
    // Inputs 9 to 12 double as the digital side of analog channels 1 to 4.
    if (nType == ITEM_INPUT && n >= 9 && n <= 12 && m_analogEcho) {
        SetAnalogIn(n - 9, pItem->m_nState ? 9.98f : 4.99f, m_pAnalogInputDlg.get());
        m_analogEcho(n - 8, pItem->m_nState);
    }
}
