#include "model/Blocks.h"
#include "model/DrawHelpers.h"
#include "platform/Dc.h"
#include "res/resource.h"

using modeldraw::Transform;

namespace {

// The frame every captioned block shares: font, texts, picture, caption, selection marks.
void DrawCaptioned(CDC *pDC, CItemBase &item, Transform t, const char *face, int nPictureId,
                   const std::string *caption, bool bKeepColour)
{
    modeldraw::ScopedBlockFont font(pDC, face, t.zoom);
    modeldraw::PrepareBlock(item, t);
    modeldraw::DrawBlockTexts(pDC, item, t, 60, false);
    if (pDC)
        modeldraw::DrawBlockPicture(pDC, modeldraw::BlockPicture(nPictureId), item, t, 48, 48, 60, 60);
    if (caption)
        modeldraw::DrawCaption(pDC, item, t, *caption, bKeepColour);
    if (item.m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, item, t, 60, 60);
}

} // namespace

void CItemBase::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kCourier, PictureId(), nullptr, false);
}

void CItemBase::DrawPrint(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    Transform t{orgX, orgY, scrollX, scrollY, zoom};
    modeldraw::ScopedBlockFont font(pDC, modeldraw::kCourier, zoom);
    modeldraw::PrepareBlock(*this, t);
    // Printing has one drawing for every class, wire junctions included: comment and name above
    // the 60-unit square.
    modeldraw::DrawBlockTexts(pDC, *this, t, 60, false);
    // The printed picture always comes from the base library, read again at every drawing.
    if (pDC && m_dib.Load(modeldraw::PrintedBlockPicture(PictureId()))) {
        pDC->SetROP2(Rop2::NotXorPen);
        pDC->SelectBrush(platform::NullBrush());
        m_dib.SetPalette(pDC);
        m_dib.m_dest = {t.X(m_nX), t.Y(m_nY), t.Len(60), t.Len(60)};
        m_dib.m_src = {0, 0, 48, 48};
        m_dib.Draw(pDC);
    }
    if (m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, *this, t, 60, 60);
}

void CAinput::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    const std::string caption = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kCourier, IDB_AINPUT, &caption, false);
}

void CHSInput::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kCourier, IDB_HSINPUT, &m_strExtra, false);
}

void CPWM::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    // While off the caption is not drawn and keeps its last text.
    if (m_nState != 0)
        m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kCourier,
                  PictureByState(m_nState, m_bStateAlt, IDB_PWM_OFF, IDB_PWM_ON, IDB_PWM_ALT), m_nState != 0 ? &m_strExtra : nullptr, true);
}

void CTimer::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kTimes, PictureIdFor(), &m_strExtra,
                  false);
}

void CCounter::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kTimes, PictureIdFor(), &m_strExtra,
                  false);
}

void CRTC::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kTimes,
                  PictureByState(m_nState, m_bStateAlt, IDB_RTC_OFF, IDB_RTC_ON, IDB_RTC_ALT), &m_strExtra, false);
}

void CAnalogCompare::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kTimes, PictureIdFor(), &m_strExtra,
                  false);
}

void CSplitBlock::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    Transform t{orgX, orgY, scrollX, scrollY, zoom};
    modeldraw::ScopedBlockFont font(pDC, modeldraw::kCourier, zoom);
    modeldraw::PrepareBlock(*this, t);
    modeldraw::DrawBlockTexts(pDC, *this, t, 48, true);
    if (pDC)
        modeldraw::DrawBlockPicture(pDC, modeldraw::BlockPicture(PictureIdFor()), *this, t, 48, 24, 48, 24);
    if (m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, *this, t, 48, 24);
}
