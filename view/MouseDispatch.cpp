// The view's window events: mouse messages routed by mode to the diagram editor, scrolling and
// resizing that repaint the buffer.
#include "view/QuillPCView.h"

#include "res/resource.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <cmath>

namespace {

unsigned int KeyFlags(const QMouseEvent &event)
{
    unsigned int flags = 0;
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton)
        flags |= CQuillPCView::MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= CQuillPCView::MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= CQuillPCView::MK_MBUTTON;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= CQuillPCView::MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= CQuillPCView::MK_CONTROL;
    return flags;
}

CPoint ClientPoint(const QMouseEvent &event)
{
    const QPoint p = event.position().toPoint();
    return {p.x(), p.y()};
}

// The logical pixel that holds the pointer: on a screen with several device pixels per logical
// pixel the position falls between logical pixels, and rounding it would test the neighbour of
// the pixel shown under the pointer.
CPoint PanelClientPoint(const QMouseEvent &event)
{
    const QPointF p = event.position();
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

} // namespace

void CQuillPCView::mousePressEvent(QMouseEvent *event)
{
    const CPoint point = m_bPanelMode ? PanelClientPoint(*event) : ClientPoint(*event);
    if (event->button() == Qt::LeftButton) {
        m_bLButtonDown = 1;
        OnLButtonDown(KeyFlags(*event), point);
    } else if (event->button() == Qt::RightButton) {
        OnRButtonDown(KeyFlags(*event), point);
    }
    event->accept();
}

void CQuillPCView::mouseMoveEvent(QMouseEvent *event)
{
    CPoint point = m_bPanelMode ? PanelClientPoint(*event) : ClientPoint(*event);
    const unsigned int flags = KeyFlags(*event);
    if (flags == MK_LBUTTON && m_bLButtonDown) {
        // A left-button drag stays within the client area.
        point.x = std::clamp(point.x, 0, std::max(0, viewport()->width() - 1));
        point.y = std::clamp(point.y, 0, std::max(0, viewport()->height() - 1));
    }
    OnMouseMove(flags, point);
    event->accept();
}

void CQuillPCView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        OnLButtonUp(KeyFlags(*event), m_bPanelMode ? PanelClientPoint(*event) : ClientPoint(*event));
        m_bLButtonDown = 0;
        viewport()->update();
        // A press and its release may have changed the selection, the diagram or its history.
        UpdateFrameCommands();
    } else if (event->button() == Qt::RightButton) {
        OnRButtonUp(KeyFlags(*event), ClientPoint(*event));
        UpdateFrameCommands();
    }
    event->accept();
}

void CQuillPCView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(KeyFlags(*event), ClientPoint(*event));
    event->accept();
}

void CQuillPCView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_bWireStarted && !m_bPanelMode && !m_bOnline) {
        // The wire tool stays chosen: the next press on a pin starts a new wire.
        EndWireInProgress();
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CQuillPCView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
    InvalidateView();
}

void CQuillPCView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    InvalidateView();
}

void CQuillPCView::OnLButtonDown(unsigned int nFlags, CPoint point)
{
    if (m_bPanelMode) {
        OnPanelLButtonDown(nFlags, point);
        return;
    }
    if (m_bOnline)
        return;
    OnDiagramLButtonDown(nFlags, point);
}

void CQuillPCView::OnMouseMove(unsigned int nFlags, CPoint point)
{
    if (m_bPanelMode) {
        OnPanelMouseMove(nFlags, point);
        return;
    }
    if (m_bOnline)
        return;
    OnDiagramMouseMove(nFlags, point);
}

void CQuillPCView::OnRButtonUp(unsigned int /*nFlags*/, CPoint /*point*/)
{
    if (m_bPanelMode && m_panel.m_bPanelPick)
        SetViewCursor(IDCUR_PICK);
}

void CQuillPCView::OnLButtonUp(unsigned int nFlags, CPoint point)
{
    if (m_bPanelMode) {
        OnPanelLButtonUp(nFlags, point);
        return;
    }
    if (m_bOnline)
        return;
    OnDiagramLButtonUp(nFlags, point);
}
