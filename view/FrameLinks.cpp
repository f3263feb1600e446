// The editor's links to the project document, the main frame and the language library.
#include "view/QuillPCView.h"

#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "platform/ResourceLibrary.h"

#include <QCursor>
#include <QTimer>

COperandTable *CQuillPCView::OperandTable() const
{
    return m_pDocument ? m_pDocument->m_pOperandTable.get() : nullptr;
}

void CQuillPCView::MarkModified()
{
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(true);
}

void CQuillPCView::ChangeHighModeCounters(int delta)
{
    if (m_pDocument)
        m_pDocument->m_nHighModeCounters += delta;
}

void CQuillPCView::ShowStatusText(int nCode, const std::string &text)
{
    if (m_statusText)
        m_statusText(nCode, text);
}

namespace {

// What places the pages up and down the window; the width and a sideways scroll do not.
view::ViewMapping VerticalView(view::ViewMapping mapping)
{
    mapping.clientWidth = 0;
    mapping.scrollX = 0;
    return mapping;
}

} // namespace

void CQuillPCView::ShowStatusPage(int nPage)
{
    // The page is named for the view as it stands: it holds until the pages move in the window.
    m_pageViewSeen = VerticalView(Mapping());
    m_nStatusPage = nPage;
    WriteStatusPage();
}

void CQuillPCView::WriteStatusPage()
{
    // The pane is the frame's, shared by every project: only the active one writes it.
    if (ActiveDiagramView() == this)
        ShowStatusText(5, std::to_string(m_nStatusPage));
}

void CQuillPCView::FollowPageInView()
{
    const view::ViewMapping seen = VerticalView(Mapping());
    if (m_pageViewSeen == seen)
        return;
    m_pageViewSeen = seen;
    const int nPage = view::PageInView(seen);
    // A zoom or scroll that keeps the page leaves the pane, and the status bar, undrawn.
    if (nPage == m_nStatusPage)
        return;
    m_nStatusPage = nPage;
    // This runs inside a paint, and writing the pane repaints it at once, which would end the
    // window's paint under this one: the pane is written once the paint is through. A click
    // meanwhile has named its own page, which is what is written then.
    QTimer::singleShot(0, this, [this] { WriteStatusPage(); });
}

void CQuillPCView::SetViewCursor(int nCursorId)
{
    if (nCursorId == m_nViewCursor)
        return;
    m_nViewCursor = nCursorId;
    if (nCursorId == 0)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(platform::CurrentLibrary().LoadCursor(nCursorId));
}

bool CQuillPCView::IsPaletteVisible(Palette palette) const
{
    if (m_paletteVisible)
        return m_paletteVisible(palette);
    return m_localPalettes[static_cast<std::size_t>(palette)];
}

void CQuillPCView::SetPaletteVisible(Palette palette, bool bVisible)
{
    m_localPalettes[static_cast<std::size_t>(palette)] = bVisible;
    if (m_showPalette)
        m_showPalette(palette, bVisible);
}

void CQuillPCView::RepaintFrame()
{
    // The frame's own painting sets its bars as its flags say. The bars, the menu and the project
    // windows are windows of their own, which that painting leaves alone: drawing them all again
    // would cost a zoom step as much as its diagram does.
    if (auto *frame = qobject_cast<CMainFrame *>(window()))
        frame->OnPaint();
}
