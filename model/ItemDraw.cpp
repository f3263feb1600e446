#include "model/Blocks.h"
#include "model/DrawHelpers.h"
#include "model/TextBox.h"
#include "model/Wire.h"

using modeldraw::Transform;

namespace {

// The frame every captioned block shares: texts, picture, caption, selection marks.
void DrawCaptioned(CDC *pDC, CItemBase &item, Transform t, int nPictureId, const std::string *caption, bool bBlue)
{
    modeldraw::PrepareBlock(item, t);
    modeldraw::DrawBlockTexts(pDC, item, t, 60, true);
    if (nPictureId != 0)
        modeldraw::DrawBlockPicture(pDC, nPictureId, item, t, 48, 48, 60, 60);
    if (caption)
        modeldraw::DrawCaption(pDC, item, t, *caption, bBlue);
    if (item.m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, item, t, 60, 60);
}

} // namespace

void CItemBase::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    Transform t{orgX, orgY, scrollX, scrollY, zoom};
    modeldraw::PrepareBlock(*this, t);
    modeldraw::DrawBlockTexts(pDC, *this, t, Width(), true);
    if (const int id = PictureId())
        modeldraw::DrawBlockPicture(pDC, id, *this, t, 48, 48, 60, 60);
    if (m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, *this, t, Width(), Height());
}

void CItemBase::DrawPrint(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    Transform t{orgX, orgY, scrollX, scrollY, zoom};
    modeldraw::PrepareBlock(*this, t);
    modeldraw::DrawBlockTexts(pDC, *this, t, Width(), true);
    if (m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, *this, t, Width(), Height());
}

void CAinput::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    const std::string caption = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, 206, &caption, true);
}

void CHSInput::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, 517, &m_strExtra, true);
}

void CPWM::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    // While off the caption is not drawn and keeps its last text.
    if (m_nState != 0)
        m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, PictureByState(m_nState, m_bStateAlt, 230, 619, 543),
                  m_nState != 0 ? &m_strExtra : nullptr, false);
}

void CTimer::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, PictureIdFor(), &m_strExtra, true);
}

void CCounter::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, PictureIdFor(), &m_strExtra, true);
}

void CRTC::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, PictureByState(m_nState, m_bStateAlt, 202, 622, 546),
                  &m_strExtra, true);
}

void CAnalogCompare::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, PictureIdFor(), &m_strExtra, true);
}

void CSplitBlock::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    Transform t{orgX, orgY, scrollX, scrollY, zoom};
    modeldraw::PrepareBlock(*this, t);
    modeldraw::DrawBlockTexts(pDC, *this, t, 48, false);
    if (const int id = PictureIdFor())
        modeldraw::DrawBlockPicture(pDC, id, *this, t, 48, 24, 48, 24);
    if (m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, *this, t, 48, 24);
}

void CTextBox::Draw(CDC *, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_fZoom = zoom;
    m_nPage = m_nY / g_nPageHeight + 1;
    if (m_bPageMode)
        scrollY += modeldraw::Trunc((m_nPage - 1) * static_cast<double>(g_nPageHeight) * zoom);
    m_ptScreen = {modeldraw::Trunc(m_nX * static_cast<double>(zoom)) + orgX,
                  modeldraw::Trunc(m_nY * static_cast<double>(zoom)) + orgY};
    m_rect = {m_ptScreen.x - scrollX, m_ptScreen.y - scrollY, m_ptScreen.x - scrollX, m_ptScreen.y - scrollY};
}

void CWire::Draw(CDC *, int, int, const CPinList &pins, int, int, float)
{
    const CPinInfo *start = pins.FindById(m_nFromPin);
    const CPinInfo *end = pins.FindById(m_nToPin);
    if (!start || !end)
        return;
    m_nFromPage = start->m_nY / g_nPageHeight + 1;
    m_nToPage = end->m_nY / g_nPageHeight + 1;
    if (m_points.empty())
        ApplyDefaultRoute(*start, *end);
    FollowMovedPins(*start, *end);
}
