// The diagram painter: pages, blocks, text boxes, wires, the hover caption, the pin marker, the
// junction dots and the rubber lines of wire editing, drawn into an off-screen buffer of the
// client's size at the screen's pixel ratio and copied to the window in one transfer.
#include "view/QuillPCView.h"

#include "model/DiagramSupport.h"
#include "platform/Dc.h"
#include "view/ViewGeometry.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace {

const QColor kGray(128, 128, 128);
const QColor kTitleStrip(238, 238, 238);

int Trunc(float v)
{
    return platform::Trunc(static_cast<double>(v));
}

// Every pixel of the diagram buffer is opaque, so a plain copy gives what blending would, at a
// fraction of the cost.
void CopyBuffer(QPainter &painter, const QImage &buffer)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, buffer);
    painter.restore();
}

} // namespace

view::ViewMapping CQuillPCView::Mapping() const
{
    view::ViewMapping m;
    m.clientWidth = viewport()->width();
    m.clientHeight = viewport()->height();
    m.scrollX = horizontalScrollBar()->value();
    m.scrollY = verticalScrollBar()->value();
    m.zoom = m_fZoom;
    m.pages = m_nPages;
    return m;
}

CPoint CQuillPCView::ClientToPage(CPoint client) const
{
    const view::Pt p = Mapping().ClientToPage(client.x, client.y);
    return {p.x, p.y};
}

CPoint CQuillPCView::ClientToLogical(CPoint client) const
{
    const view::Pt p = Mapping().ClientToLogical(client.x, client.y);
    return {p.x, p.y};
}

void CQuillPCView::UpdateScrollSizes()
{
    const int totalW = m_bPanelMode ? m_panel.m_sizePanel.width() : Trunc(view::kPageWidth * m_fZoom);
    const int totalH =
        m_bPanelMode ? m_panel.m_sizePanel.height() : Trunc(static_cast<float>(view::kPageHeight * m_nPages) * m_fZoom);
    const QSize client = viewport()->size();
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    const int maxX = std::max(0, totalW - client.width());
    const int maxY = std::max(0, totalH - client.height());
    if (h->maximum() != maxX || h->pageStep() != client.width()) {
        h->setRange(0, maxX);
        h->setPageStep(std::max(1, client.width()));
        h->setSingleStep(std::max(1, client.width() / 100));
    }
    if (v->maximum() != maxY || v->pageStep() != client.height()) {
        v->setRange(0, maxY);
        v->setPageStep(std::max(1, client.height()));
        v->setSingleStep(std::max(1, client.height() / 100));
    }
}

void CQuillPCView::InvalidateView()
{
    m_bBufferStale = true;
    m_rgnAsked = QRect(QPoint(0, 0), viewport()->size());
    viewport()->update();
}

void CQuillPCView::InvalidatePages()
{
    m_bBufferStale = true;
    const int cw = viewport()->width();
    const int ch = viewport()->height();
    const float zoom = m_fZoom;
    const float W = view::kPageWidth * zoom;
    const float H = static_cast<float>(view::kPageHeight * m_nPages) * zoom;
    const view::Centring off = view::ComputeCentring(cw, ch, zoom, m_nPages);
    if (cw < W && ch < view::kPageHeight * zoom) {
        InvalidateView(); // the pages fill the client
        return;
    }
    // The page frame with its outline, and the client's last pixel, which the margins drawn over
    // the rest of a drawing leave out.
    QRegion pages(QRect(QPoint(off.x - 1, off.y - 1), QPoint(Trunc(W + off.x), Trunc(H + off.y))));
    pages += QRect(cw - 1, ch - 1, 1, 1);
    pages &= QRect(0, 0, cw, ch);
    m_rgnAsked += pages;
    viewport()->update(pages);
}

void CQuillPCView::paintEvent(QPaintEvent *event)
{
    // Anyone may ask for a repaint without saying what changed (mode switches, a loaded project,
    // timer-driven steps), so every paint redraws the diagram. The one exception is a paint of
    // nothing but the area a rubber-band move dirtied: the buffer still holds the picture under
    // the band. A repaint asked for elsewhere in the meantime widens the paint beyond that area.
    const QRect overlay = std::exchange(m_rcOverlayDirty, QRect());
    const bool bufferCurrent = !m_bBufferStale && m_pMemBitmap && m_pMemBitmap->size() == BufferPixelSize();
    QPainter painter(viewport());
    CDC dc(painter);
    if (bufferCurrent && overlay.contains(event->rect())) {
        CopyBuffer(painter, *m_pMemBitmap);
    } else {
        OnDraw(&dc);
    }
    DrawRubberBand(painter);
}

void CQuillPCView::MoveRubberBand(CPoint corner)
{
    const auto bandArea = [this] {
        // The outline reaches one pixel past the band's right and bottom; the margin holds it.
        return QRect(QPoint(m_rcRubber.left, m_rcRubber.top), QPoint(m_rcRubber.right, m_rcRubber.bottom))
            .normalized()
            .adjusted(-2, -2, 2, 2);
    };
    const QRect before = bandArea();
    m_rcRubber.right = corner.x;
    m_rcRubber.bottom = corner.y;
    const QRect dirty = before.united(bandArea());
    m_rcOverlayDirty = m_rcOverlayDirty.united(dirty);
    viewport()->update(dirty);
}

QSize CQuillPCView::BufferPixelSize() const
{
    const qreal dpr = m_fPixelRatio > 0 ? m_fPixelRatio : viewport()->devicePixelRatioF();
    return QSize(qCeil((viewport()->width() + 1) * dpr), qCeil((viewport()->height() + 1) * dpr));
}

void CQuillPCView::OnDraw(CDC *pDC)
{
    if (m_bPanelMode) {
        DrawPanel(pDC);
        return;
    }
    DrawDiagram(pDC);
}

void CQuillPCView::DrawDiagram(CDC *pDC)
{
    // Scroll sizes are refreshed on every paint, so zoom and page count changes need no more.
    UpdateScrollSizes();
    FollowPageInView();

    const int cw = viewport()->width();
    const int ch = viewport()->height();
    const float zoom = m_fZoom;
    const float W = view::kPageWidth * zoom;
    const view::Centring off = view::ComputeCentring(cw, ch, zoom, m_nPages);
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    const bool small = cw < W && ch < view::kPageHeight * zoom;
    const int offX = small ? 0 : off.x;
    const int offY = small ? 0 : off.y;

    const QSize pixels = BufferPixelSize();
    const qreal dpr = m_fPixelRatio > 0 ? m_fPixelRatio : viewport()->devicePixelRatioF();
    // Where one unit is one pixel on both sides, the diagram is drawn straight onto the target:
    // the window keeps its own off-screen picture, and a copy of a whole client costs as much as
    // drawing a good part of the diagram. A rubber band moves over the last picture without
    // drawing the diagram again, so while one is out the picture is kept here to copy from.
    QPainter &target = pDC->Painter();
    const QPaintDevice *device = target.device();
    const bool bandOut = m_bRubberBand && m_bLButtonDown;
    if (dpr == 1 && !bandOut && device && device->devicePixelRatioF() == 1 && !pDC->IsPrinting() &&
        target.paintEngine() && target.paintEngine()->type() == QPaintEngine::Raster) {
        {
            CDC direct(target);
            RenderDiagram(direct, cw, ch, x, y, offX, offY, small);
        }
        m_bBufferStale = true; // the buffer, if any, shows an older picture
        m_rgnAsked = QRegion();
        return;
    }

    if (!m_pMemBitmap || m_pMemBitmap->size() != pixels || m_pMemBitmap->devicePixelRatio() != dpr) {
        m_pMemBitmap = MakeOwned<QImage>(pixels, QImage::Format_ARGB32_Premultiplied);
        m_pMemBitmap->setDevicePixelRatio(dpr);
    }
    {
        QPainter painter(m_pMemBitmap.get());
        CDC mem(painter);
        RenderDiagram(mem, cw, ch, x, y, offX, offY, small);
    }
    m_bBufferStale = false;
    m_rgnAsked = QRegion();
    CopyBuffer(target, *m_pMemBitmap);
}

void CQuillPCView::RenderDiagram(CDC &mem, int cw, int ch, int x, int y, int offX, int offY, bool small)
{
    // A caller's clip stays: the drawing's own clips are taken within it.
    QRegion callerClip;
    const bool callerClips = mem.GetClipRgn(callerClip);
    const float zoom = m_fZoom;
    const float W = view::kPageWidth * zoom;
    const float H = static_cast<float>(view::kPageHeight * m_nPages) * zoom;

    if (small) {
        mem.FillSolidRect(CRect{-1, -1, cw + 2, ch + 2}, Qt::white);
    } else {
        // The frame covers all of its own rectangle, so gray goes only around it. The margins are
        // filled again once everything is drawn, all but the client's last column and row; where
        // a unit is one pixel those fills and a clip cover the very same pixels, so the first fill
        // and all drawing are kept to the frame, that column and that row: long comments reach
        // far into the margins, and a client-sized fill costs as much as a good part of the diagram.
        const CRect frame{offX - 1, offY - 1, Trunc(W + offX), Trunc(H + offY)};
        const CRect all{-1, -1, cw + 2, ch + 2};
        const bool framed = frame.Width() > 0 && frame.Height() > 0;
        const bool clipToFrame = framed && mem.Painter().deviceTransform().isIdentity();
        if (clipToFrame) {
            mem.FillSolidRect(CRect{cw - 1, all.top, all.right, all.bottom}, kGray);
            mem.FillSolidRect(CRect{all.left, ch - 1, all.right, all.bottom}, kGray);
        } else if (framed) {
            mem.FillSolidRect(CRect{all.left, all.top, all.right, frame.top}, kGray);
            mem.FillSolidRect(CRect{all.left, frame.bottom, all.right, all.bottom}, kGray);
            mem.FillSolidRect(CRect{all.left, frame.top, frame.left, frame.bottom}, kGray);
            mem.FillSolidRect(CRect{frame.right, frame.top, all.right, frame.bottom}, kGray);
        } else {
            mem.FillSolidRect(all, kGray);
        }
        const QPen oldPen = mem.SelectPen(platform::SolidPen(1, Qt::black));
        const QBrush oldBrush = mem.SelectBrush(platform::SolidBrush(Qt::white));
        mem.Rectangle(frame);
        mem.SelectBrush(oldBrush);
        mem.SelectPen(oldPen);
        if (clipToFrame) {
            QRegion kept(frame.ToQRect());
            kept += QRect(cw - 1, -1, 3, ch + 3);
            kept += QRect(-1, ch - 1, cw + 3, 3);
            mem.SelectClipRgn(kept, callerClips ? Qt::IntersectClip : Qt::ReplaceClip);
        }
    }
    mem.SelectBrush(platform::NullBrush());
    mem.SelectPen(platform::SolidPen(1, Qt::black));

    DrawTitleStrips(&mem, offX, offY, x, y, zoom);
    DrawPageSeparators(&mem, offX, offY, x, y, zoom);

    const bool hover = m_items.IsValidIndex(m_nHoverItem);
    if (small) {
        if (!m_items.IsEmpty())
            m_items.DrawPage(&mem, -1, offX, offY, x, y, zoom);
        if (!m_texts.IsEmpty())
            m_texts.DrawPage(&mem, -1, offX, offY, x, y, zoom);
        if (!m_wires.IsEmpty())
            m_wires.DrawPage(&mem, -1, offX, offY, m_pins, x, y, zoom);
        if (hover)
            DrawItemCaption(&mem, m_nHoverItem, x, y, offX, offY, zoom);
    } else {
        if (!m_texts.IsEmpty())
            m_texts.DrawPage(&mem, -1, offX, offY, x, y, zoom);
        if (!m_items.IsEmpty())
            m_items.DrawPage(&mem, -1, offX, offY, x, y, zoom);
        if (hover)
            DrawItemCaption(&mem, m_nHoverItem, x, y, offX, offY, zoom);
        if (!m_wires.IsEmpty())
            m_wires.DrawPage(&mem, -1, offX, offY, m_pins, x, y, zoom);
    }

    if (m_nTool == 35 && m_nHoverPinId > 0)
        DrawPinMarker(&mem, m_nHoverPinId, x, y, zoom);
    if (m_bDraggingWireEnd && m_nHoverPinId > 0)
        DrawPinMarker(&mem, m_nHoverPinId, x, y, zoom);

    DrawJunctionDots(&mem, offX, offY, x, y, zoom);

    if (m_bWireStarted) {
        mem.MoveTo(m_ptWireStart.x - x, m_ptWireStart.y - y);
        mem.LineTo(m_ptWireEnd.x - x, m_ptWireEnd.y - y);
    }
    if (m_bDraggingWireEnd) {
        mem.MoveTo(Trunc(m_ptWireStart.x * zoom - x + offX), Trunc(m_ptWireStart.y * zoom - y + offY));
        mem.LineTo(m_ptWireEnd.x - x, m_ptWireEnd.y - y);
        const float h = 4 * zoom;
        const float ex = static_cast<float>(m_ptWireEnd.x);
        const float ey = static_cast<float>(m_ptWireEnd.y);
        const QBrush old = mem.SelectBrush(platform::NullBrush());
        mem.Rectangle(Trunc(ex - h - x), Trunc(ey - h - y), Trunc(ex + h - x), Trunc(ey + h - y));
        mem.SelectBrush(old);
    }

    if (!small) {
        if (callerClips)
            mem.SelectClipRgn(callerClip);
        else
            mem.SelectNoClip();
        // Margins cover whatever a block, text or wire drew outside the pages.
        const int right = Trunc(W + offX);
        const int bottom = Trunc(H + offY);
        // Filled without an outline, so each rectangle loses its last column and row and the
        // page frame at (offX - 1, offY - 1) stays.
        const auto fill = [&](int l, int t, int r, int b) { mem.FillSolidRect(CRect{l, t, r - 1, b - 1}, kGray); };
        fill(0, 0, offX, ch);
        fill(right, 0, cw + 1, ch);
        fill(0, 0, cw, offY);
        fill(0, bottom, cw, ch + 1);
        mem.SelectBrush(platform::NullBrush());
    }
}

void CQuillPCView::DrawRubberBand(QPainter &painter)
{
    if (!m_bRubberBand || !m_bLButtonDown)
        return;
    const QRect band = QRect(QPoint(m_rcRubber.left, m_rcRubber.top), QPoint(m_rcRubber.right, m_rcRubber.bottom))
                           .normalized();
    if (band.width() == 0 && band.height() == 0)
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen pen(Qt::black, 1, Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawRect(band);
    painter.restore();
}

void CQuillPCView::DrawTitleStrips(CDC *pDC, int offX, int offY, int scrollX, int scrollY, float zoom)
{
    // Where the title block covers the foot of a printed page: shown, so that a user sees why a
    // block put there goes up, and which blocks of an older project it would hide.
    // The last column and row of the pages are the frame's.
    const int left = view::PageToDevice(0, zoom, scrollX, offX);
    const int right = view::PageToDevice(view::kPageWidth, zoom, scrollX, offX) - 1;
    for (int i = 1; i <= m_nPages; ++i) {
        const int foot = view::kPageHeight * i;
        pDC->FillSolidRect(CRect{left, view::PageToDevice(foot - diagram::kTitleStripHeight, zoom, scrollY, offY),
                                 right, view::PageToDevice(foot, zoom, scrollY, offY) - 1},
                           kTitleStrip);
    }
}

void CQuillPCView::DrawPageSeparators(CDC *pDC, int offX, int offY, int scrollX, int scrollY, float zoom)
{
    if (m_nPages <= 1)
        return;
    const QPen old = pDC->SelectPen(platform::SolidPen(2, Qt::black));
    const int x1 = offX - scrollX;
    const int x2 = Trunc(view::kPageWidth * zoom + offX - scrollX);
    for (int i = 1; i <= m_nPages; ++i) {
        const int yy = Trunc(static_cast<float>(view::kPageHeight * i) * zoom - scrollY + offY);
        pDC->MoveTo(x1, yy);
        pDC->LineTo(x2, yy);
    }
    pDC->SelectPen(old);
}

void CQuillPCView::DrawPinMarker(CDC *pDC, int pinId, int scrollX, int scrollY, float zoom)
{
    const view::Centring off =
        view::ComputeCentring(viewport()->width(), viewport()->height(), zoom, m_nPages);
    const int index = m_pins.FindIndexById(pinId);
    if (index < 0)
        return; // no pin of that id: nothing to mark
    const CPinInfo pin = m_pins[index];
    const QPen old = pDC->SelectPen(platform::SolidPen(1, QColor(0, 0, 255)));
    if (pin.m_nDirection == 0)
        DrawPinHint(pDC, index, pin.m_nX, pin.m_nY, scrollX, scrollY, off.x, off.y, zoom);
    else
        DrawTimerPinCaption(pDC, index, pin.m_nX, pin.m_nY, scrollX, scrollY, off.x, off.y, zoom);
    pDC->Rectangle(view::PageToDevice(pin.m_nX - 8, zoom, scrollX, off.x),
                   view::PageToDevice(pin.m_nY - 8, zoom, scrollY, off.y),
                   view::PageToDevice(pin.m_nX + 8, zoom, scrollX, off.x),
                   view::PageToDevice(pin.m_nY + 8, zoom, scrollY, off.y));
    pDC->SelectPen(old);
}

bool CQuillPCView::IsPointOnSegment(int x, int y, int x1, int y1, int x2, int y2)
{
    return view::IsPointOnSegment(x, y, x1, y1, x2, y2);
}

bool CQuillPCView::IsPointNearPoint(int x, int y, int px, int py)
{
    return view::IsPointNearPoint(x, y, px, py);
}

void CQuillPCView::DrawJunctionDots(CDC *pDC, int offX, int offY, int scrollX, int scrollY, float zoom)
{
    for (auto &page : m_junctionDots)
        page.clear();

    // The pins at the wires' ends and the wires leaving each output pin in wire-list order, kept
    // by the wire list for as long as no id changes: a drag step only moves them.
    const CWireEnds &ends = m_wires.Ends(m_pins);
    const auto endOf = [&](int nWire, CPoint &out) {
        const int i = ends.ToPin(nWire);
        if (i < 0)
            return false;
        out = {m_pins[i].m_nX, m_pins[i].m_nY};
        return true;
    };
    const auto corner = [](int v, int d) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{v} + d, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    };

    const QBrush oldBrush = pDC->SelectBrush(platform::SolidBrush(Qt::black));
    int nPin = -1;
    for (const CPinInfo &pin : m_pins) {
        ++nPin;
        if (pin.m_nDirection != 1 || pin.m_nLinkCount <= 1)
            continue;
        // Read where the index keeps it: a copy into the scratch deque allocated on every repaint.
        const std::span<const int> leaving = ends.WiresFrom(nPin);
        const int nBranchWires = static_cast<int>(leaving.size());
        if (nBranchWires < 2)
            continue;
        const view::Pt F{pin.m_nX, pin.m_nY};
        // A dot marks only the point where two wires that ran together part: there they join.
        // Wires that part at the pin itself need none, and a point where one only crosses or
        // touches the other must not look joined.
        const auto path = [&](int nWire, const CWire &wire, std::vector<view::Pt> &out) {
            CPoint end;
            if (wire.m_points.size() < 2 || !endOf(nWire, end))
                return false; // a wire without both pins or a route has no branch to mark
            out.assign({F});
            for (const CPoint &p : wire.m_points)
                out.push_back({p.x, p.y});
            out.push_back({end.x, end.y});
            return true;
        };
        std::vector<view::Pt> pj;
        std::vector<view::Pt> pk;
        for (int j = 1; j < nBranchWires; ++j) {
            const int nj = leaving[static_cast<std::size_t>(j)];
            if (!path(nj, m_wires[nj], pj))
                continue;
            for (int k = 0; k < j; ++k) {
                const int nk = leaving[static_cast<std::size_t>(k)];
                if (!path(nk, m_wires[nk], pk))
                    continue;
                const std::optional<view::Pt> parting = view::PartingPoint(pj, pk);
                if (!parting || *parting == F)
                    continue;
                const CPoint dot{parting->x, parting->y};
                pDC->Ellipse(view::PageToDevice(corner(dot.x, -3), zoom, scrollX, offX),
                             view::PageToDevice(corner(dot.y, -3), zoom, scrollY, offY),
                             view::PageToDevice(corner(dot.x, 3), zoom, scrollX, offX),
                             view::PageToDevice(corner(dot.y, 3), zoom, scrollY, offY));
                const int page = dot.y / view::kPageHeight + 1;
                if (page >= 1 && page <= 8)
                    m_junctionDots[static_cast<std::size_t>(page - 1)].push_back(dot);
            }
        }
    }
    pDC->SelectBrush(oldBrush);
}
