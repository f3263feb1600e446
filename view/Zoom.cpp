// Zoom commands: in and out by fixed factors within limits, and back to the default.
#include "view/QuillPCView.h"

#include "view/ViewGeometry.h"

void CQuillPCView::OnZoomIn()
{
    if (!m_bPanelMode)
        m_fZoom = view::ZoomInStep(m_fZoom);
    RepaintFrame();
    InvalidateView();
}

void CQuillPCView::OnZoomOut()
{
    if (!m_bPanelMode)
        m_fZoom = view::ZoomOutStep(m_fZoom);
    RepaintFrame();
    InvalidateView();
}

void CQuillPCView::OnZoomReset()
{
    m_fZoom = view::kZoomDefault;
    InvalidateView();
}

bool CQuillPCView::CanZoomIn() const
{
    return view::CanZoomIn(m_fZoom) && !m_bPanelMode;
}

bool CQuillPCView::CanZoomOut() const
{
    return view::CanZoomOut(m_fZoom) && !m_bPanelMode;
}
