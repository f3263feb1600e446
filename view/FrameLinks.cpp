// The editor's links to the project document, the main frame and the language library.
#include "view/QuillPCView.h"

#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "platform/ResourceLibrary.h"

#include <QCursor>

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
